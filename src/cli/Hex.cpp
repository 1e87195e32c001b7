/*
 * Zero-padded upper-case hexadecimal: (0x1B, 4) gives "001B".
 */
#include "cli/Hex.h"

QString HexDigits(quint32 value, int width)
{
    return QString::number(value, 16).rightJustified(width, QLatin1Char('0')).toUpper();
}
