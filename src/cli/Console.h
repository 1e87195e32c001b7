#pragma once

#include <QByteArrayView>
#include <QString>

// zmrpack's output: UTF-8 text on standard output and standard error.

// Writes to standard output; output that cannot be written (a full disk, a closed pipe)
// raises a Failure that says so (ExitFailed).
void WriteOut(const QString &text);
void WriteOutBytes(QByteArrayView bytes);
void WriteError(const QString &text);

// Text read from a file, made safe to print: control characters (below U+0020, U+007F and the
// C1 controls U+0080 to U+009F) become \xHH, so that a file cannot fake lines of output or
// send terminal commands. Text decoded from code page 1251 meets a C1 control only for the
// byte 0x98, which the code page leaves unassigned and which decodes to U+0098: HH is then
// the stored byte.
QString EscapeControls(const QString &text);
// Bytes that are to be shown as they are: printable ASCII as it stands, every other byte as
// \xHH, as EscapeControls writes them.
QString EscapeBytes(const QByteArray &bytes);

// A value as a message quotes it: in double quotes, with its control characters escaped as
// EscapeControls does and a lone surrogate (half of a pair, which no text may hold) as \uHHHH;
// of a value longer than QuotedLength characters only the first are shown, followed by "…",
// so that a message stays a line whatever the value.
constexpr qsizetype QuotedLength = 40;
QString QuotedForMessage(const QString &text);

// Where the text holds the first lone surrogate, or -1 when it holds none.
qsizetype LoneSurrogateAt(const QString &text);
