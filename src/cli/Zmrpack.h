#pragma once

#include "cli/Failure.h"

#include <QByteArray>
#include <QList>

// Runs zmrpack with its command line as the system hands it over, program name first, and
// returns its exit status (ExitStatus). Every failure is reported here, once: its message on
// standard error after "zmrpack: ", then the usage of a wrong command line, if any.
int RunZmrpack(const QList<QByteArray> &arguments);
