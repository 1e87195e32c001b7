#pragma once

// Writes a file through a temporary file beside it that takes the target's place only once
// the whole file has been written and synced to the disk: a failed or cancelled write leaves
// the target exactly as it was. A commit returns once the new file and its name in the
// folder are on the disk.
//
// A target that exists and is not a regular file (a FIFO, a device node, a socket) is refused
// before anything is written ("Not a regular file"); a symbolic link is written through to the file
// it names. A replaced file keeps its permission bits (set-user-id and set-group-id included) and,
// where the process may set them, its owner and group; a new file gets the mode the umask gives.

#include "platform/core/Exceptions.h"
#include "platform/io/FileOutput.h"

#include <QSaveFile>
#include <QString>
#include <QtGlobal>

#include <optional>

// The new file took the target's name, but its folder could not be synced: the file is in
// place and may yet not survive a power cut.
class EFolderSyncError : public EStreamError
{
public:
    EFolderSyncError(const QString &fileName, const QString &folder, const QString &reason);
};

class SafeFileWriter
{
public:
    // Opens the temporary file; raises EFCreateError when the target cannot be created or
    // must not be replaced. Errors name the target as given here and, where the system
    // gave one, its reason.
    explicit SafeFileWriter(const QString &fileName);
    // Discards the temporary file unless it was committed.
    ~SafeFileWriter();

    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    // Appends `length` bytes; raises EWriteError.
    void write(const char *data, qint64 length) { FOutput.write(data, length); }
    // Appends `length` bytes of `source` from its byte `offset` on, letting the kernel copy
    // them file to file where it can. A source that ends early raises EReadError, a failed
    // write EWriteError.
    void copyFrom(QFileDevice &source, qint64 offset, qint64 length)
    {
        FOutput.copyFrom(source, offset, length);
    }
    void copyFrom(const RegularFileHandle &source, qint64 offset, qint64 length)
    {
        FOutput.copyFrom(source, offset, length);
    }
    // Goes on writing at byte `position` of the new file; raises EWriteError.
    void seek(qint64 position) { FOutput.seek(position); }
    // Puts the written file in place of the target and syncs its folder; raises EWriteError,
    // or EFolderSyncError when only the folder's sync fails: the target then holds the new
    // file, but it is not known to survive a power cut. A caller that commits many files may leave
    // their folder to one syncFolder() of its own after the last (FolderSync::ByCaller).
    enum class FolderSync { Now, ByCaller };
    void commit(FolderSync folderSync = FolderSync::Now);
    // The folder whose entry the commit changes: the target's, or that of the file a symbolic
    // link leads to.
    const QString &folder() const { return FFolder; }
    // Waits until the folder's entries are on the disk; raises EWriteError naming the folder.
    static void syncFolder(const QString &folder);
    // Discards the temporary file; the target stays as it was.
    void cancel();

private:
    struct Ownership
    {
        unsigned owner;
        unsigned group;
        unsigned mode;
    };

    void keepOwnership();

    QString FName;
    QString FFolder;
    QSaveFile FFile;
    FileOutput FOutput;
    std::optional<Ownership> FReplaced;
};
