#include "platform/io/SafeFileWriter.h"

#include "platform/core/Exceptions.h"
#include "platform/io/RegularFile.h"
#include "platform/io/SystemIo.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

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

} // namespace

EFolderSyncError::EFolderSyncError(const QString &fileName, const QString &folder,
                                   const QString &reason)
    : EStreamError(QStringLiteral("the new file is in place, but syncing its folder %1 to the "
                                  "disk failed")
                       .arg(folder),
                   fileName, reason)
{}

SafeFileWriter::SafeFileWriter(const QString &fileName)
    : FName(fileName), FFolder(replacedFolder(fileName)), FFile(fileName), FOutput(FFile, fileName)
{
#ifdef Q_OS_UNIX
    struct stat target = {};
    if (::stat(QFile::encodeName(fileName).constData(), &target) == 0) {
        if (!S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode))
            throw EFCreateError(fileName, NotRegularFileReason());
        if (S_ISREG(target.st_mode))
            FReplaced = Ownership{target.st_uid, target.st_gid, target.st_mode & 07777u};
    }
#else
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile() && !target.isDir())
        throw EFCreateError(fileName, NotRegularFileReason());
#endif
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(fileName, FFile.errorString());
}

// QSaveFile discards a file that was not committed when it goes.
SafeFileWriter::~SafeFileWriter() = default;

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
        FOutput.failWrite(SystemErrorText(errno));
#endif
}

void SafeFileWriter::commit(FolderSync folderSync)
{
    FOutput.finish();
    keepOwnership();
#ifdef Q_OS_UNIX
    // QSaveFile syncs too but does not report a failed sync; a file the disk did not take
    // must not replace the target.
    if (!SyncData(FFile.handle()))
        FOutput.failWrite(SystemErrorText(errno));
#endif
    if (!FFile.commit())
        FOutput.failWrite(FFile.errorString());
    // The new name is on the disk only once its folder is: until then a power cut may bring
    // back the old file, or no file, although the save was reported done.
    if (folderSync == FolderSync::Now && !folderSynced(FFolder)) {
        const QString reason = SystemErrorText(errno);
        throw EFolderSyncError(FName, FFolder, reason);
    }
}

void SafeFileWriter::syncFolder(const QString &folder)
{
    if (!folderSynced(folder))
        throw EWriteError(folder, SystemErrorText(errno));
}

void SafeFileWriter::cancel()
{
    if (!FFile.isOpen())
        return;
    // A commit after cancelWriting() removes the temporary file at once instead of at the end.
    FFile.cancelWriting();
    (void)FFile.commit();
}
