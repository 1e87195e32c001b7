#pragma once

// The values of zmrpack's build options: the package version, the activity word and the
// author text.

#include "ZMR.h"

#include <QString>

#include <cstdint>

// An option value that is not in its form or not in its range: a wrong command line.
class BadOptionValue : public Exception
{
public:
    using Exception::Exception;
};

struct PackageVersion
{
    std::uint8_t major;
    std::uint8_t minor;
};

// "MAJOR.MINOR", both decimal, each 0 to 255.
PackageVersion parsePackageVersion(const QString &text);

// Decimal, or hexadecimal after "0x" or "$"; at most 16 bits, bits 8 to 14 zero.
std::uint16_t parseActivityWord(const QString &text);

// The author block for a text of at most 16 characters of code page 1251, zero-padded.
// A text that does not fit raises a plain Exception: the text is data, not syntax.
TAuthorBlock encodeAuthor(const QString &text);
