#pragma once

#include <QString>

// How a byte that a Windows code page leaves unassigned (0x98 in code page 1251) is taken:
// Qt's converter passes it as the C1 control of the same number (U+0098), and back.
enum class UnassignedBytes {
    Refused,      // as the system's converter (iconv) refuses them: text a person types
    AsC1Controls, // as Qt passes them: text that must name every byte a file may hold
};

// The first character of `text` that the code page (a name QStringEncoder knows, such as
// "windows-1251") does not hold, or an empty string when it holds them all. No Windows code
// page assigns a C1 control (U+0080 to U+009F): such a character is refused unless it stands
// for an unassigned byte and `unassigned` lets it.
QString FirstCharacterNotIn(const char *codePage, const QString &text,
                            UnassignedBytes unassigned = UnassignedBytes::Refused);
