#pragma once

#include <QStringList>

// Exit statuses of zmrpack.
enum ExitStatus : int {
    ExitDone = 0,
    ExitFailed = 1,        // the reason on standard error
    ExitWrongCommand = 2,  // the reason and the usage on standard error
};

// Runs zmrpack with its command line, program name first; reports every failure itself.
int runZmrpack(const QStringList &arguments);
