#include "platform/io/RegularFile.h"

#include "platform/core/Exceptions.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
FileIdentity identityOf(const struct stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

// Opening with O_NONBLOCK returns at once even for a FIFO that nothing writes to; what was
// opened is then looked at, not what the name pointed to a moment before, and told in
// `status`. Returns -1 with errno telling the system's reason, EISDIR for a directory, 0 for
// another kind of file.
int openRegularDescriptor(const QString &fileName, struct stat &status)
{
    const QByteArray name = QFile::encodeName(fileName);
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    int flags = -1;
    int error = 0;
    if (::fstat(fd, &status) != 0 || (flags = ::fcntl(fd, F_GETFL)) < 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = S_ISDIR(status.st_mode) ? EISDIR : 0;
    else if (::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        return fd;
    else
        error = errno;
    ::close(fd);
    errno = error;
    return -1;
}
#endif

} // namespace

void OpenForReading(QFile &file, const QString &fileName)
{
    file.setFileName(fileName);
    if (QFileInfo(fileName).isDir())
        throw EFOpenError(fileName, SystemErrorText(EISDIR));
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(fileName, file.errorString());
}

QString NotRegularFileReason()
{
    return QStringLiteral("Not a regular file");
}

RegularFileStatus OpenRegularFile(QFile &file, const QString &fileName)
{
    file.setFileName(fileName);
#ifdef Q_OS_UNIX
    struct stat status = {};
    const int fd = openRegularDescriptor(fileName, status);
    if (fd < 0)
        throw EFOpenError(fileName, errno != 0 ? SystemErrorText(errno) : NotRegularFileReason());
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw EFOpenError(fileName, file.errorString());
    return {qint64(status.st_size), identityOf(status)};
#else
    if (QFileInfo::exists(fileName) && !QFileInfo(fileName).isFile())
        throw EFOpenError(fileName, NotRegularFileReason());
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(fileName, file.errorString());
    return {file.size(), std::nullopt};
#endif
}

#ifdef Q_OS_UNIX
std::optional<FileIdentity> FileIdentity::of(const QString &fileName)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}
#else
// Elsewhere identities are not told, and no two names count as one file.
std::optional<FileIdentity> FileIdentity::of(const QString &)
{
    return std::nullopt;
}
#endif
