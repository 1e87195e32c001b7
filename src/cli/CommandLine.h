#pragma once

// zmrpack's command line: which command to run and its checked arguments.

#include "cli/Failure.h"
#include "cli/PackageDescription.h"

#include <QByteArray>
#include <QList>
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
    // The list of more patches' names to read after those of `package` ("-": standard
    // input); empty for none.
    QString patchesFrom = {};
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

// What the command line asks for, ready to run: a subcommand with its checked arguments, or
// printing the help or the version.
using ZmrpackCommand = std::function<void()>;

// Parses the whole command line as the system hands it over, program name first, through the
// table of subcommands; reads no file. A wrong command line, an option's value among them,
// raises a Failure of wrong input (ExitWrongInput) that carries the usage of the command
// concerned. An argument that is no valid text in the system's file name encoding (UTF-8) is
// refused: a file of another name must not be written or read instead.
ZmrpackCommand ParseCommandLine(const QList<QByteArray> &arguments);
