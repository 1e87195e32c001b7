#include "platform/io/SafeFileWriter.h"

#include "platform/core/Exceptions.h"
#include "platform/io/Streams.h"
#include "platform/io/SystemIo.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/sendfile.h>
#endif

namespace {

constexpr std::size_t BufferSize = 1 << 20;
constexpr qint64 CopyChunk = qint64(1) << 30; // the most one system call is asked to move

// The folder whose entry a commit changes: that of the file a symbolic link leads to, found
// the way QSaveFile finds it.
QString replacedFolder(const QString &fileName)
{
    QFileInfo file(fileName);
    int depthLeft = 127;
    for (; depthLeft > 0 && file.isSymLink(); --depthLeft)
        file.setFile(file.symLinkTarget());
    return (depthLeft > 0 ? file : QFileInfo(fileName)).absolutePath();
}

// Syncs the folder's entries to the disk; false, errno set, when that fails. Folders are
// synced on Unix only.
bool folderSynced(const QString &folder)
{
#ifdef Q_OS_UNIX
    return SyncFolder(QFile::encodeName(folder));
#else
    Q_UNUSED(folder);
    return true;
#endif
}

#ifdef Q_OS_UNIX
// Errors that come from the output's side of a copy rather than from the source.
bool isWriteSideError(int error)
{
    return error == ENOSPC || error == EFBIG || error == EDQUOT || error == EPIPE;
}
#endif

} // namespace

SafeFileWriter::SafeFileWriter(const QString &fileName)
    : FName(fileName), FFolder(replacedFolder(fileName)), FFile(fileName)
{
#ifdef Q_OS_UNIX
    struct stat target = {};
    if (::stat(QFile::encodeName(fileName).constData(), &target) == 0) {
        if (!S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode))
            throw EFCreateError(fileName);
        if (S_ISREG(target.st_mode))
            FReplaced = Ownership{target.st_uid, target.st_gid, target.st_mode & 07777u};
    }
#else
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile() && !target.isDir())
        throw EFCreateError(fileName);
#endif
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(fileName, FFile.errorString());
    // Not zero-filled: a writer per small file must not cost a megabyte of clearing.
    FBuffer = std::make_unique_for_overwrite<char[]>(BufferSize);
}

// QSaveFile discards a file that was not committed when it goes.
SafeFileWriter::~SafeFileWriter() = default;

void SafeFileWriter::write(const char *data, qint64 length)
{
    if (length <= 0)
        return;
    if (std::size_t(length) > BufferSize - FBuffered) {
        flushBuffer();
        if (std::size_t(length) >= BufferSize) {
            writeThrough(data, length);
            return;
        }
    }
    std::memcpy(FBuffer.get() + FBuffered, data, std::size_t(length));
    FBuffered += std::size_t(length);
}

void SafeFileWriter::flushBuffer()
{
    const std::size_t buffered = std::exchange(FBuffered, 0);
    writeThrough(FBuffer.get(), qint64(buffered));
}

void SafeFileWriter::writeThrough(const char *data, qint64 length)
{
#ifdef Q_OS_UNIX
    if (!WriteFully(FFile.handle(), data, length))
        failWrite(SystemErrorText(errno));
#else
    if (FFile.write(data, length) != length)
        failWrite(FFile.errorString());
#endif
}

void SafeFileWriter::failWrite(const QString &reason) const
{
    throw EWriteError(FName, reason);
}

void SafeFileWriter::copyFrom(QFileDevice &source, qint64 offset, qint64 length)
{
    flushBuffer();
    const qint64 copied = copyByKernel(source, offset, length);
    copyByReading(source, offset + copied, length - copied);
}

// Copies as much as the kernel will copy file to file (copy_file_range, then sendfile) and
// returns how much that was; what is left, if anything, is for copyByReading, which also
// tells a source that ended early.
qint64 SafeFileWriter::copyByKernel(QFileDevice &source, qint64 offset, qint64 length)
{
#ifdef Q_OS_LINUX
    const int in = source.handle();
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

void SafeFileWriter::copyByReading(QFileDevice &source, qint64 offset, qint64 length)
{
    while (length > 0) {
        const qint64 part = std::min<qint64>(length, qint64(BufferSize));
        ReadBufferAt(source, offset, FBuffer.get(), part);
        writeThrough(FBuffer.get(), part);
        offset += part;
        length -= part;
    }
}

// The new file takes the replaced one's owner and group where the process may give them
// (a change of owner clears the set-id bits, so it comes first), then its permission bits.
void SafeFileWriter::keepOwnership()
{
#ifdef Q_OS_UNIX
    if (!FReplaced)
        return;
    const int fd = FFile.handle();
    if (::fchown(fd, FReplaced->owner, FReplaced->group) != 0)
        (void)::fchown(fd, uid_t(-1), FReplaced->group);
    if (::fchmod(fd, FReplaced->mode) != 0)
        failWrite(SystemErrorText(errno));
#endif
}

void SafeFileWriter::commit(FolderSync folderSync)
{
    flushBuffer();
    keepOwnership();
#ifdef Q_OS_UNIX
    // QSaveFile syncs too but does not report a failed sync; a file the disk did not take
    // must not replace the target.
    if (!SyncData(FFile.handle()))
        failWrite(SystemErrorText(errno));
#endif
    if (!FFile.commit())
        failWrite(FFile.errorString());
    // The new name is on the disk only once its folder is: until then a power cut may bring
    // back the old file, or no file, although the save was reported done.
    if (folderSync == FolderSync::Now && !folderSynced(FFolder))
        failWrite(SystemErrorText(errno));
}

void SafeFileWriter::syncFolder(const QString &folder)
{
    if (!folderSynced(folder))
        throw EWriteError(folder, SystemErrorText(errno));
}

void SafeFileWriter::cancel()
{
    FBuffered = 0;
    if (!FFile.isOpen())
        return;
    // A commit after cancelWriting() removes the temporary file at once instead of at the end.
    FFile.cancelWriting();
    (void)FFile.commit();
}
