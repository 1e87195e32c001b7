#include "platform/io/FileOutput.h"

#include "platform/core/Exceptions.h"
#include "platform/io/RegularFile.h"
#include "platform/io/Streams.h"
#include "platform/io/SystemIo.h"

#include <QFileDevice>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/sendfile.h>
#include <unistd.h>
#endif
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr qint64 CopyChunk = qint64(1) << 30; // the most one system call is asked to move

#ifdef Q_OS_UNIX
// Errors that come from the output's side of a copy rather than from the source.
bool isWriteSideError(int error)
{
    return error == ENOSPC || error == EFBIG || error == EDQUOT || error == EPIPE;
}
#endif

} // namespace

FileOutput::FileOutput(QFileDevice &file, QString name, std::size_t bufferSize)
    : FFile(file), FName(std::move(name)), FBufferSize(bufferSize)
{}

char *FileOutput::buffer()
{
    // Not zero-filled: a writer per small file must not cost a buffer's clearing.
    if (!FBuffer)
        FBuffer = std::make_unique_for_overwrite<char[]>(FBufferSize);
    return FBuffer.get();
}

void FileOutput::write(const char *data, qint64 length)
{
    if (length <= 0)
        return;
    if (std::size_t(length) > FBufferSize - FBuffered) {
        flush();
        if (std::size_t(length) >= FBufferSize) {
            writeThrough(data, length);
            return;
        }
    }
    std::memcpy(buffer() + FBuffered, data, std::size_t(length));
    FBuffered += std::size_t(length);
}

void FileOutput::flush()
{
    const std::size_t buffered = std::exchange(FBuffered, 0);
    if (buffered > 0)
        writeThrough(FBuffer.get(), qint64(buffered));
}

void FileOutput::finish()
{
    flush();
    FBuffer.reset();
}

void FileOutput::writeThrough(const char *data, qint64 length)
{
#ifdef Q_OS_UNIX
    if (!WriteFully(FFile.handle(), data, length))
        failWrite(SystemErrorText(errno));
#else
    if (FFile.write(data, length) != length)
        failWrite(FFile.errorString());
#endif
}

void FileOutput::failWrite(const QString &reason) const
{
    throw EWriteError(FName, reason);
}

void FileOutput::copyFrom(QFileDevice &source, qint64 offset, qint64 length)
{
    copy(source.handle(), [&](qint64 at, char *target, qint64 part) {
        ReadBufferAt(source, at, target, part);
    }, offset, length);
}

void FileOutput::copyFrom(const RegularFileHandle &source, qint64 offset, qint64 length)
{
    copy(source.handle(), [&](qint64 at, char *target, qint64 part) {
        source.readAt(at, target, part);
    }, offset, length);
}

void FileOutput::seek(qint64 position)
{
    flush();
#ifdef Q_OS_UNIX
    if (::lseek(FFile.handle(), off_t(position), SEEK_SET) < 0)
        failWrite(SystemErrorText(errno));
#else
    if (!FFile.seek(position))
        failWrite(FFile.errorString());
#endif
}

void FileOutput::copy(int source, const SourceReader &read, qint64 offset, qint64 length)
{
    flush();
    const qint64 copied = source >= 0 ? copyByKernel(source, offset, length) : 0;
    copyByReading(read, offset + copied, length - copied);
}

// Copies as much as the kernel will copy file to file and returns how much that was; what is
// left, if anything, is for copyByReading, which also tells a source that ended early.
qint64 FileOutput::copyByKernel(int source, qint64 offset, qint64 length)
{
#ifdef Q_OS_LINUX
    const int in = source;
    const int out = FFile.handle();
    off_t position = offset;
    while (position < offset + length) {
        const std::size_t chunk = std::size_t(std::min(offset + length - position, CopyChunk));
        ssize_t copied = ::copy_file_range(in, &position, out, nullptr, chunk, 0);
        if (copied < 0 && errno != EINTR && !isWriteSideError(errno))
            copied = ::sendfile(out, in, &position, chunk);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && isWriteSideError(errno))
            failWrite(SystemErrorText(errno));
        if (copied <= 0)
            break; // the source's end, or neither call works between these two files
    }
    return position - offset;
#else
    Q_UNUSED(source);
    Q_UNUSED(offset);
    Q_UNUSED(length);
    return 0;
#endif
}

void FileOutput::copyByReading(const SourceReader &read, qint64 offset, qint64 length)
{
    while (length > 0) {
        const qint64 part = std::min<qint64>(length, qint64(FBufferSize));
        read(offset, buffer(), part);
        writeThrough(FBuffer.get(), part);
        offset += part;
        length -= part;
    }
}
