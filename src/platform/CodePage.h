#pragma once

#include <QString>

// The first character of `text` that the code page (a name QStringEncoder knows, such as
// "windows-1251") does not assign, or an empty string when the code page holds them all. Qt's
// converter passes a byte that a Windows code page leaves unassigned (0x98 in code page 1251)
// as the C1 control of the same number (U+0098), and back; the system's converter (iconv)
// refuses such a character, and so does this, since no Windows code page assigns a C1
// control (U+0080 to U+009F).
QString firstCharacterNotIn(const char *codePage, const QString &text);
