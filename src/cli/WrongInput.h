#pragma once

// What zmrpack refuses as wrong input rather than as a failure: a command line it cannot
// understand, a malformed manifest. It exits with status 2 (ExitWrongCommand) for these, with
// 1 for every other failure.

#include "platform/core/Exceptions.h"

#include <QString>

class WrongInput : public Exception
{
public:
    explicit WrongInput(const QString &message, QString usage = {});

    // The usage printed after the message; empty when there is none to show.
    const QString &Usage() const { return FUsage; }

private:
    QString FUsage;
};
