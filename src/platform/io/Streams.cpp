#include "platform/io/Streams.h"

#include "platform/core/Exceptions.h"
#include "platform/io/SystemIo.h"

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The system handle of a file, or -1 for a stream without one (a buffer, a resource).
int systemHandle(QIODevice &stream)
{
#ifdef Q_OS_UNIX
    if (const auto *file = qobject_cast<const QFileDevice *>(&stream))
        return file->handle();
#endif
    Q_UNUSED(stream);
    return -1;
}

[[noreturn]] void failRead(const QIODevice &stream, const QString &reason)
{
    throw EReadError(StreamFileName(stream), reason);
}

// The reason Qt recorded for a failed file operation; other streams tell none.
QString qtReason(const QIODevice &stream)
{
    return qobject_cast<const QFileDevice *>(&stream) ? stream.errorString() : QString();
}

} // namespace

qint64 ReadNext(QIODevice &stream, char *target, qint64 length)
{
#ifdef Q_OS_UNIX
    if (const int fd = systemHandle(stream); fd >= 0 && !stream.isSequential()) {
        const qint64 position = stream.pos();
        const qint64 got = ReadSomeAt(fd, position, target, length);
        if (got < 0)
            failRead(stream, SystemErrorText(errno));
        if (got > 0)
            SeekStream(stream, position + got);
        return got;
    }
    if (const int fd = systemHandle(stream); fd >= 0) {
        const qint64 got = ReadSome(fd, target, length);
        if (got < 0)
            failRead(stream, SystemErrorText(errno));
        return got;
    }
#endif
    const qint64 got = stream.read(target, length);
    if (got < 0)
        failRead(stream, qtReason(stream));
    return got;
}

QString StreamFileName(const QIODevice &stream)
{
    const auto *file = qobject_cast<const QFileDevice *>(&stream);
    return file ? file->fileName() : QString();
}

void ReadBuffer(QIODevice &stream, void *target, qint64 length)
{
    // A device may deliver less than asked at a time without being at its end.
    auto *bytes = static_cast<char *>(target);
    while (length > 0) {
        const qint64 got = ReadNext(stream, bytes, length);
        if (got == 0)
            failRead(stream, QString());
        bytes += got;
        length -= got;
    }
}

void ReadBufferAt(QIODevice &stream, qint64 offset, void *target, qint64 length)
{
#ifdef Q_OS_UNIX
    if (const int fd = systemHandle(stream); fd >= 0) {
        auto *bytes = static_cast<char *>(target);
        while (length > 0) {
            const qint64 got = ReadSomeAt(fd, offset, bytes, length);
            if (got <= 0)
                failRead(stream, got < 0 ? SystemErrorText(errno) : QString());
            bytes += got;
            offset += got;
            length -= got;
        }
        return;
    }
#endif
    const qint64 position = stream.pos();
    SeekStream(stream, offset);
    ReadBuffer(stream, target, length);
    SeekStream(stream, position);
}

void SeekStream(QIODevice &stream, qint64 position)
{
    if (stream.seek(position))
        return;
#ifdef Q_OS_UNIX
    // Qt warns of a failed seek before it words it, and the warning may change errno: the
    // handle is moved here to learn the system's reason. Should that work, Qt is asked again.
    if (const int fd = systemHandle(stream); fd >= 0) {
        if (::lseek(fd, off_t(position), SEEK_SET) < 0)
            failRead(stream, SystemErrorText(errno));
        if (stream.seek(position))
            return;
    }
#endif
    failRead(stream, qtReason(stream));
}

qint64 StreamSize(QIODevice &stream)
{
#ifdef Q_OS_UNIX
    if (const int fd = systemHandle(stream); fd >= 0) {
        struct stat status = {};
        if (::fstat(fd, &status) != 0)
            failRead(stream, SystemErrorText(errno));
        return status.st_size;
    }
#endif
    return stream.size();
}

bool ReadToEnd(QIODevice &stream, QByteArray &target, qint64 limit)
{
    constexpr qint64 FirstCapacity = 64 * 1024;
    target.clear();
    qint64 length = 0;
    for (;;) {
        if (length == target.size()) {
            if (length == limit) {
                char probe;
                return ReadNext(stream, &probe, 1) == 0;
            }
            // reserve() allocates exactly what is asked; growing by resize() alone would
            // round the allocation up, past the limit.
            const qint64 capacity = std::min(limit, std::max(FirstCapacity, 2 * length));
            target.reserve(capacity);
            target.resize(capacity);
        }
        const qint64 got = ReadNext(stream, target.data() + length, target.size() - length);
        if (got == 0)
            break;
        length += got;
    }
    target.resize(length);
    target.squeeze();
    return true;
}
