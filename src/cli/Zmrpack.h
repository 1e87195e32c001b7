#pragma once

#include <QByteArray>
#include <QList>

// Exit statuses of zmrpack.
enum ExitStatus : int {
    ExitDone = 0,
    ExitFailed = 1,       // the reason on standard error
    ExitWrongCommand = 2, // wrong input (WrongInput): the reason, and the usage if any, on
                          // standard error
};

// Runs zmrpack with its command line as the system hands it over, program name first;
// reports every failure itself. An argument that is no valid text in the system's file name
// encoding (UTF-8) is refused: a file of another name must not be written or read instead.
int RunZmrpack(const QList<QByteArray> &arguments);
