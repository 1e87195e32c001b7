#pragma once

#include <QString>

// Upper-case hexadecimal digits with leading zeros and no prefix, as the program shows its
// picture numbers, PIT data and activity words.
QString HexDigits(quint32 value, int width);
