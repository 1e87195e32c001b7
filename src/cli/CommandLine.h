#pragma once

// zmrpack's command line: which command to run and its checked arguments.

#include "cli/PackageDescription.h"

#include <QString>
#include <QStringList>

#include <variant>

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

// --help or --version: the text to print on standard output.
struct InfoRequest
{
    QString text;
};

using Request = std::variant<BuildRequest, ListRequest, ExtractRequest, InfoRequest>;

// A command line that cannot be understood; carries the usage of the command concerned.
class UsageError : public Exception
{
public:
    UsageError(const QString &message, QString usage);

    const QString &Usage() const { return FUsage; }

private:
    QString FUsage;
};

// Parses the whole command line, program name first. Raises UsageError for a wrong command
// line and a plain Exception for an author text that cannot be stored.
Request ParseCommandLine(const QStringList &arguments);
