#pragma once

#include <QByteArrayView>
#include <QString>

// zmrpack's output: UTF-8 text on standard output and standard error.

// Writes to standard output; output that cannot be written (a full disk, a closed pipe)
// raises an Exception that says so.
void writeOut(const QString &text);
void writeOutBytes(QByteArrayView bytes);
void writeError(const QString &text);

// A message as a terminal shows it: the package's errors separate their prefix from the
// text with a bare carriage return, which would make the terminal overwrite the prefix.
QString messageForConsole(const QString &message);

// Text read from a file, made safe to print: control characters (below U+0020, and U+007F)
// become \xHH, so that a file cannot fake lines of output or send terminal commands.
QString escapeControls(const QString &text);
