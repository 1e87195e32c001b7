#pragma once

#include <QString>

// zmrpack's output: UTF-8 text on standard output and standard error.
void writeOut(const QString &text);
void writeError(const QString &text);

// A message as a terminal shows it: the package's errors separate their prefix from the
// text with a bare carriage return, which would make the terminal overwrite the prefix.
QString messageForConsole(const QString &message);
