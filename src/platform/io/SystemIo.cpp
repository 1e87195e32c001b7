#include "platform/io/SystemIo.h"

#ifdef Q_OS_UNIX

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The most one call is asked to move; Linux moves at most a little under 2 GiB anyway.
constexpr qint64 MaxChunk = qint64(1) << 30;

std::size_t chunk(qint64 length)
{
    return std::size_t(std::min(length, MaxChunk));
}

} // namespace

bool WriteFully(int fd, const char *data, qint64 length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, chunk(length));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            // Never seen for a file with room left; counted as an input/output error rather
            // than tried again without end.
            errno = EIO;
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

qint64 ReadSome(int fd, char *data, qint64 length)
{
    for (;;) {
        const ssize_t got = ::read(fd, data, chunk(length));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

qint64 ReadSomeAt(int fd, qint64 offset, char *data, qint64 length)
{
    for (;;) {
        const ssize_t got = ::pread(fd, data, chunk(length), off_t(offset));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool SyncData(int fd)
{
    int result;
    do {
        result = ::fdatasync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0 || errno == EINVAL;
}

bool SyncFolder(const QByteArray &path)
{
    int fd;
    do {
        fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EACCES) {
        ::sync();
        return true;
    }
    if (fd < 0)
        return false;
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    const int error = errno;
    // Closing again after an interrupted close could close a descriptor opened since.
    ::close(fd);
    errno = error;
    return result == 0 || error == EINVAL;
}

#endif
