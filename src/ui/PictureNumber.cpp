#include "PictureNumber.h"

#include "Exceptions.h"
#include "StrToInt.h"

#include <limits>

std::uint16_t PictureNumberFromText(const QString &text)
{
    const int number = StrToInt(text);
    if (number < 0 || number > std::numeric_limits<std::uint16_t>::max())
        throw Exception(QStringLiteral("Номер картинки должен быть от 0 до 65535 ($0–$FFFF)"));
    return std::uint16_t(number);
}
