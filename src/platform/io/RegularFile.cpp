#include "platform/io/RegularFile.h"

#include "platform/core/Exceptions.h"

#include <QFile>
#include <QFileInfo>

#include "platform/io/Streams.h"
#include "platform/io/SystemIo.h"

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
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
// `status`. The flag stays: it changes nothing for a regular file. Returns -1 with errno
// telling the system's reason, EISDIR for a directory, 0 for another kind of file.
int openRegularDescriptor(const QByteArray &name, struct stat &status)
{
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    int error = 0;
    if (::fstat(fd, &status) != 0)
        error = errno;
    else if (S_ISREG(status.st_mode))
        return fd;
    else
        error = S_ISDIR(status.st_mode) ? EISDIR : 0;
    ::close(fd);
    errno = error;
    return -1;
}

[[noreturn]] void failOpen(const QString &fileName)
{
    throw EFOpenError(fileName, errno != 0 ? SystemErrorText(errno) : NotRegularFileReason());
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
    const int fd = openRegularDescriptor(QFile::encodeName(fileName), status);
    if (fd < 0)
        failOpen(fileName);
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

#ifdef Q_OS_UNIX
RegularFileHandle::RegularFileHandle(const QString &fileName) : FName(fileName)
{
    struct stat status = {};
    FHandle = openRegularDescriptor(QFile::encodeName(fileName), status);
    if (FHandle < 0)
        failOpen(fileName);
    FStatus = {qint64(status.st_size), identityOf(status)};
}

RegularFileHandle::~RegularFileHandle()
{
    // Nothing was written: a failed close loses nothing, and closing again could close a
    // descriptor opened since.
    ::close(FHandle);
}

void RegularFileHandle::readAt(qint64 offset, void *target, qint64 length) const
{
    char *next = static_cast<char *>(target);
    while (length > 0) {
        const qint64 got = ReadSomeAt(FHandle, offset, next, length);
        if (got < 0)
            throw EReadError(FName, SystemErrorText(errno));
        if (got == 0)
            throw EReadError(FName);
        next += got;
        offset += got;
        length -= got;
    }
}

void RegularFileHandle::readFromStart(void *head, qint64 headLength, void *target,
                                      qint64 length) const
{
    iovec parts[2] = {{head, std::size_t(headLength)}, {target, std::size_t(length)}};
    ssize_t got;
    do {
        got = ::preadv(FHandle, parts, 2, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        throw EReadError(FName, SystemErrorText(errno));
    // What one call did not bring, whatever the reason, is read part by part.
    const qint64 inHead = std::min<qint64>(got, headLength);
    readAt(inHead, static_cast<char *>(head) + inHead, headLength - inHead);
    const qint64 inTarget = qint64(got) - inHead;
    readAt(headLength + inTarget, static_cast<char *>(target) + inTarget, length - inTarget);
}
#else
RegularFileHandle::RegularFileHandle(const QString &fileName)
    : FName(fileName), FFile(std::make_unique<QFile>())
{
    FStatus = OpenRegularFile(*FFile, fileName);
}

RegularFileHandle::~RegularFileHandle() = default;

void RegularFileHandle::readAt(qint64 offset, void *target, qint64 length) const
{
    ReadBufferAt(*FFile, offset, target, length);
}

void RegularFileHandle::readFromStart(void *head, qint64 headLength, void *target,
                                      qint64 length) const
{
    readAt(0, head, headLength);
    readAt(headLength, target, length);
}
#endif
