// What the installed tree holds, and running the tools that check it.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace InstallSupport {

// Comes from the ZMR_APP_ID macro set at build time; the desktop entry, icon and metainfo file are
// named after it.
const QString AppId = QStringLiteral(ZMR_APP_ID);

// Every file an install puts under its prefix, as the project lays it out.
inline QStringList installedFiles()
{
    const QString bin = QStringLiteral(ZMR_INSTALL_BINDIR);
    const QString data = QStringLiteral(ZMR_INSTALL_DATADIR);
    // ZMR_PACKAGE_NAME is pasted next to a string literal, so it must itself be one.
    const QString doc = data + QStringLiteral("/doc/" ZMR_PACKAGE_NAME);
    return {bin + QStringLiteral("/ZMRcreator"),
            bin + QStringLiteral("/zmrpack"),
            data + QStringLiteral("/applications/") + AppId + QStringLiteral(".desktop"),
            data + QStringLiteral("/icons/hicolor/scalable/apps/") + AppId + QStringLiteral(".svg"),
            data + QStringLiteral("/metainfo/") + AppId + QStringLiteral(".metainfo.xml"),
            data + QStringLiteral("/bash-completion/completions/zmrpack"),
            doc + QStringLiteral("/copyright"),
            doc + QStringLiteral("/changelog.gz"),
            QStringLiteral(ZMR_INSTALL_MANDIR "/man1/ZMRcreator.1.gz"),
            QStringLiteral(ZMR_INSTALL_MANDIR "/man1/zmrpack.1.gz")};
}

// What one run gave; the defaults stand for a run that has not finished.
struct Run
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline Run run(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
               int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    // True only when the program ended within timeoutMs (two minutes unless given) and did not
    // crash; a program that never started gives false.
    result.finished = process.waitForFinished(timeoutMs)
                      && process.exitStatus() == QProcess::NormalExit;
    // Exit code and output are read even after a failed wait, so a failure message still shows
    // what was printed.
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// The command line and everything it printed, for a failure message.
inline QByteArray described(const QString &program, const QStringList &arguments, const Run &result)
{
    // Arguments are joined with plain spaces, unquoted, and standard output comes before standard
    // error rather than interleaved.
    return (program + u' ' + arguments.join(u' ')).toLocal8Bit() + "\nexit "
           + QByteArray::number(result.exitCode) + (result.finished ? "" : " (did not finish)")
           + "\n" + result.out + result.err;
}

} // namespace InstallSupport
