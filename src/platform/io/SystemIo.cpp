#include "platform/io/SystemIo.h"

#include <algorithm>

#ifdef Q_OS_UNIX
#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX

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

namespace {

constexpr std::size_t MostOpenFiles = 4096;
// Descriptors left for everything else, as a share of the limit.
constexpr std::size_t LimitShare = 2;

} // namespace

std::size_t OpenFilesAtOnce()
{
#ifdef Q_OS_UNIX
    rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1;
    const rlim_t wanted = MostOpenFiles * LimitShare;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted
                                                          : std::min(wanted, limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY)
        return MostOpenFiles;
    return std::clamp<std::size_t>(std::size_t(limit.rlim_cur) / LimitShare, 1, MostOpenFiles);
#else
    return MostOpenFiles;
#endif
}
