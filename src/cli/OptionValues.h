#pragma once

// The values of zmrpack's build options: the package version, the activity word and the
// author text.

#include "package/PackageRecords.h"
#include "platform/core/CodePage.h"

#include <QString>

#include <cstdint>

struct PackageVersion
{
    std::uint8_t major;
    std::uint8_t minor;

    bool operator==(const PackageVersion &) const = default;
};

// A value that is not in its form, not in its range or that does not fit raises a Failure of
// wrong input (ExitWrongInput), whether an option or a manifest gave it. The messages name the
// value as `subject` followed by the text in quotes, as in
// version "1.2.3" is not of the form MAJOR.MINOR; with an empty subject, by the quoted text
// alone, for a caller that names the value by its own context (a manifest's key).

// "MAJOR.MINOR", both decimal, each 0 to 255.
PackageVersion ParsePackageVersion(const QString &text,
                                   const QString &subject = QStringLiteral("version"));

// Decimal, or hexadecimal after "0x" or "$"; at most 16 bits, bits 8 to 14 zero.
std::uint16_t ParseActivityWord(const QString &text);

// What is wrong with a value as an activity word, or an empty text when it is one.
QString ActivityWordFault(qulonglong value);

// The author block for a text of at most 16 characters of code page 1251, zero-padded. Typed text
// (--author) may not hold U+0098, the byte the code page leaves unassigned; a manifest may,
// as extract and list --json write it, so that every author block comes back byte for byte.
TAuthorBlock EncodeAuthor(const QString &text, const QString &subject = QStringLiteral("author"),
                          UnassignedBytes unassigned = UnassignedBytes::Refused);
