#pragma once

// zmrpack run as a child process in a folder of the test's, with its standard output captured
// or sent to a file, and limits on its address space and on the size of the files it writes.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace ZmrpackProcess {

struct Limits
{
    QString outputFile;          // standard output goes here when not empty
    qint64 addressSpaceCap = 0;  // bytes; 0 for none
    qint64 fileSizeCap = 0;      // bytes a written file may reach, as on a full disk; 0 for none
};

struct Run
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline Run run(const QString &folder, const QStringList &arguments, const Limits &limits = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
#ifdef Q_OS_UNIX
    const QByteArray outputName = QFile::encodeName(limits.outputFile);
    // Runs in the child between fork and exec: system calls only.
    process.setChildProcessModifier([outputName, limits] {
        if (!outputName.isEmpty()) {
            const int fd = open(outputName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
                dup2(fd, STDOUT_FILENO);
        }
        if (limits.fileSizeCap > 0) {
            signal(SIGXFSZ, SIG_IGN);  // a write past the cap fails with EFBIG instead
            const rlimit cap{rlim_t(limits.fileSizeCap), rlim_t(limits.fileSizeCap)};
            setrlimit(RLIMIT_FSIZE, &cap);
        }
        if (limits.addressSpaceCap > 0) {
            const rlimit cap{rlim_t(limits.addressSpaceCap), rlim_t(limits.addressSpaceCap)};
            setrlimit(RLIMIT_AS, &cap);
        }
    });
#endif
    process.start(QStringLiteral(ZMRPACK_PATH), arguments);
    Run result;
    result.finished =
        process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace ZmrpackProcess
