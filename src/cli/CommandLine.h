#pragma once

// zmrpack's command line: which command to run and its checked arguments.

#include "cli/PackageDescription.h"
#include "cli/WrongInput.h"

#include <QString>
#include <QStringList>

#include <functional>

// `zmrpack build`: the package as the arguments describe it, or the manifest to read it from
// and the properties given on the command line that override the manifest's.
struct BuildRequest
{
    QString output;
    QString manifest; // empty when the patches are given as arguments
    PackageDescription package;
};

// `zmrpack list`.
struct ListRequest
{
    QString package;
    bool json = false;
};

// `zmrpack extract`.
struct ExtractRequest
{
    QString package;
    QString folder;
    bool force = false;
};

// A command line that cannot be understood; carries the usage of the command concerned.
class UsageError : public WrongInput
{
public:
    using WrongInput::WrongInput;
};

// What the command line asks for, ready to run: a subcommand with its checked arguments, or
// printing the help or the version.
using ZmrpackCommand = std::function<void()>;

// Parses the whole command line, program name first, through the table of subcommands.
// Raises UsageError for a wrong command line and a plain Exception for an author text that
// cannot be stored.
ZmrpackCommand ParseCommandLine(const QStringList &arguments);
