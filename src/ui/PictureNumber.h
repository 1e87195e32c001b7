#pragma once

#include <QString>

#include <cstdint>

// The picture number as the user types it into the properties panel: decimal, or hexadecimal
// after "$" (the integer conversion's other prefixes too), from 0 to 65535. A text that is not
// a number raises EConvertError; a number outside the range raises an Exception that names
// the range, so that no typed number is ever stored as another one.
std::uint16_t PictureNumberFromText(const QString &text);
