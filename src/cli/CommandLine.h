#pragma once

// zmrpack's command line: which command to run and its checked arguments.

#include "OptionValues.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>

// `zmrpack build`: the package properties that were given; the others keep the values of a
// new package.
struct BuildRequest
{
    QString output;
    std::optional<TAuthorBlock> author;
    std::optional<PackageVersion> version;
    std::optional<std::uint16_t> activity;
    QStringList patches;
};

// `zmrpack list`.
struct ListRequest
{
    QString package;
};

// --help or --version: the text to print on standard output.
struct InfoRequest
{
    QString text;
};

using Request = std::variant<BuildRequest, ListRequest, InfoRequest>;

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
Request parseCommandLine(const QStringList &arguments);
