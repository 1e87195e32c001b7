/*
 * Parses a typed picture number and refuses any value that a 16-bit entry cannot hold.
 */
#include "ui/PictureNumber.h"

#include "platform/core/Exceptions.h"
#include "platform/core/StrToInt.h"

#include <limits>

std::uint16_t PictureNumberFromText(const QString &text)
{
    const int number = StrToInt(text);
    // Checked before the cast, since 65536 would otherwise be stored as 0 and -1 as 65535.
    if (number < 0 || number > std::numeric_limits<std::uint16_t>::max())
        throw Exception(QStringLiteral("Номер картинки должен быть от 0 до 65535 ($0–$FFFF)"));
    return std::uint16_t(number);
}
