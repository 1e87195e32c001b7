#pragma once

// zmrpack run as a child process in a folder of the test's, with its standard output captured,
// sent to a file or device, or into a pipe nobody reads, and limits on its address space and
// on the size of the files it writes.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace ZmrpackProcess {

struct ChildSetup
{
    QString outputFile;         // standard output goes here when not empty
    bool closedOutput = false;  // standard output is a pipe without a reader: every write fails
    qint64 addressSpaceCap = 0; // bytes; 0 for none
    qint64 fileSizeCap = 0;     // bytes a written file may reach, as on a full disk; 0 for none
    QHash<QString, QString> environment; // set on top of the test's own environment
};

struct Run
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The free memory the system reports, in bytes: whether a run under a large address-space cap
// can succeed on this machine at all.
inline qint64 availableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:"))
            return line.simplified().split(' ').value(1).toLongLong() * 1024;
    }
    return 0;
}

// Starts zmrpack; the caller feeds it or changes its files while it runs, then calls finish().
inline void start(QProcess &process, const QString &folder, const QStringList &arguments,
                  const ChildSetup &setup = {})
{
    process.setWorkingDirectory(folder);
    if (!setup.environment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto variable = setup.environment.cbegin(); variable != setup.environment.cend();
             ++variable)
            environment.insert(variable.key(), variable.value());
        process.setProcessEnvironment(environment);
    }
#ifdef Q_OS_UNIX
    int closedPipe[2] = {-1, -1};
    if (setup.closedOutput && pipe(closedPipe) == 0)
        close(closedPipe[0]);
    const QByteArray outputName = QFile::encodeName(setup.outputFile);
    // Runs in the child between fork and exec: system calls only.
    process.setChildProcessModifier([closedPipe, outputName, setup] {
        if (closedPipe[1] >= 0)
            dup2(closedPipe[1], STDOUT_FILENO);
        if (!outputName.isEmpty()) {
            const int fd = open(outputName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
                dup2(fd, STDOUT_FILENO);
        }
        if (setup.fileSizeCap > 0) {
            signal(SIGXFSZ, SIG_IGN); // a write past the cap fails with EFBIG instead
            const rlimit cap{rlim_t(setup.fileSizeCap), rlim_t(setup.fileSizeCap)};
            setrlimit(RLIMIT_FSIZE, &cap);
        }
        if (setup.addressSpaceCap > 0) {
            const rlimit cap{rlim_t(setup.addressSpaceCap), rlim_t(setup.addressSpaceCap)};
            setrlimit(RLIMIT_AS, &cap);
        }
    });
    process.start(QStringLiteral(ZMRPACK_PATH), arguments);
    if (closedPipe[1] >= 0)
        close(closedPipe[1]);
#else
    Q_UNUSED(setup);
    process.start(QStringLiteral(ZMRPACK_PATH), arguments);
#endif
}

// Waits for the end, ten minutes at most; `finished` is false when zmrpack did not exit by
// itself in that time.
inline Run finish(QProcess &process)
{
    Run result;
    result.finished = process.waitForFinished(600000)
                      && process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

inline Run run(const QString &folder, const QStringList &arguments, const ChildSetup &setup = {})
{
    QProcess process;
    start(process, folder, arguments, setup);
    return finish(process);
}

} // namespace ZmrpackProcess
