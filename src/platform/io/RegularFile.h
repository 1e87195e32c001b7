#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class QFile;

// Which file a name leads to, symbolic links followed: its device and inode. Two names of the
// same file, through links or hard links, have the same identity.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const FileIdentity &) const = default;

    // Empty when nothing is there or the system cannot tell.
    static std::optional<FileIdentity> of(const QString &fileName);
};

// Two ways to open a file for reading; both refuse a directory and a file that cannot be opened
// with EFOpenError, the file's name and the system's reason where it gave one ("Is a
// directory" for a directory).
//
// OpenRegularFile, where only a regular file will do and waiting must not happen (the window,
// which must not hang; zmrpack's packages and build's patches, whose length counts): a regular
// file (or a symbolic link to one) is opened, and a FIFO without a writer, a device or a socket
// is refused at once with "Not a regular file".
// Returns what it learnt of the opened file, so that the caller need not ask again.
struct RegularFileStatus
{
    qint64 size = 0;
    std::optional<FileIdentity> identity; // empty where the system cannot tell
};
RegularFileStatus OpenRegularFile(QFile &file, const QString &fileName);

// A regular file opened for reading as OpenRegularFile opens it, held by its system handle
// alone: for the many small files of a build or an add, where a QFile's own calls (its status,
// its position) would cost more than the reading. Opening makes two system calls (open and
// fstat); reads go to a position of their own; the handle is closed when the object goes.
class RegularFileHandle
{
public:
    // Raises EFOpenError as OpenRegularFile does.
    explicit RegularFileHandle(const QString &fileName);
    ~RegularFileHandle();

    RegularFileHandle(const RegularFileHandle &) = delete;
    RegularFileHandle &operator=(const RegularFileHandle &) = delete;

    const QString &fileName() const { return FName; }
    // The system's descriptor; -1 where there is none (then `file()` reads).
    int handle() const { return FHandle; }
    const RegularFileStatus &status() const { return FStatus; }
    qint64 size() const { return FStatus.size; }

    // Reads exactly `length` bytes from byte `offset` on; a file that ends before raises
    // EReadError naming the file, a failed read the same with the system's reason.
    void readAt(qint64 offset, void *target, qint64 length) const;
    // Reads `headLength` bytes into `head`, then `length` bytes into `target`, from the file's
    // start on, in one call where the system allows: the same errors as readAt.
    void readFromStart(void *head, qint64 headLength, void *target, qint64 length) const;

private:
    QString FName;
    int FHandle = -1;
    RegularFileStatus FStatus;
#ifndef Q_OS_UNIX
    std::unique_ptr<QFile> FFile;
#endif
};

// OpenForReading, where the user may mean a pipe or a device as the input (a manifest, the
// model's AddFromFile, which reads a stream to its end): whatever is not a directory is
// opened, and a FIFO waits for its writer.
void OpenForReading(QFile &file, const QString &fileName);

// The reason given for a name that is no regular file where one is needed: "Not a regular
// file".
QString NotRegularFileReason();
