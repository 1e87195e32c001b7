#pragma once

#include <QString>

// The integer conversion of the class library the program was written for. Accepted: leading
// blanks, then either a decimal number with an optional "+" or "-", or a hexadecimal number
// without sign after "$", "x", "X", "0x" or "0X", its digits in either case. Nothing may
// follow the number, and the value must fit a signed 32-bit integer. Any other text raises
// EConvertError ("'%s' is not a valid integer value", with the text as given).
int StrToInt(const QString &text);
