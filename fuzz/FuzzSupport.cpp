/*
 * Implements the helpers the fuzz targets share: a finding prints a report to stderr and aborts,
 * and a scratch folder is made on the first call to ScratchFolder and then used by
 * WriteScratchFile. A failure to make the folder, or to write or read a scratch file, is itself
 * reported as a finding. Making the folder also installs a message handler that keeps only Qt's
 * critical and fatal messages.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Qt's warnings about a file it could not handle tell of what the targets provoke on purpose.
void dropQtWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug, info and warning messages are dropped silently.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "Qt: %s\n", qPrintable(message));
}

std::unique_ptr<QTemporaryDir> makeScratch()
{
    qInstallMessageHandler(dropQtWarnings);
    // /dev/shm is used only when it exists.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                   : QDir::tempPath();
    auto folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/zmr-fuzz-XXXXXX"));
    if (!folder->isValid())
        FuzzFail("scratch folder", folder->errorString());
    return folder;
}

} // namespace

void FuzzFail(const char *check, const QString &detail)
{
    std::fprintf(stderr, "\n==== fuzz finding: %s\n%s\n", check, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

const QString &ScratchFolder()
{
    // Function-local statics, so the folder is made once, on the first call; the unique_ptr lives
    // until the process ends, when QTemporaryDir removes the folder.
    static const std::unique_ptr<QTemporaryDir> folder = makeScratch();
    static const QString path = folder->path();
    return path;
}

QString WriteScratchFile(const QString &name, QByteArrayView bytes)
{
    const QString path = ScratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    // A short write counts as a failure, as a failed open does.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes.data(), bytes.size()) != bytes.size()) {
        FuzzFail("writing a scratch file", path + QLatin1String(": ") + file.errorString());
    }
    return path;
}

QByteArray ReadWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        FuzzFail("reading a scratch file", path + QLatin1String(": ") + file.errorString());
    return file.readAll();
}
