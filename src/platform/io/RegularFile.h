#pragma once

#include <QtGlobal>

#include <optional>

class QFile;
class QString;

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

// Opens a file for reading only when it is a regular file (or a symbolic link to one), and
// never blocks on one that is not: a FIFO without a writer, a device, a socket or a directory
// raises EFOpenError with the file's name, as a file that cannot be opened does, and the
// system's reason ("Is a directory" for a directory) or "Not a regular file". An interactive
// program must not hang on such a name, which a script may mean as its input.
//
// Returns what it learnt of the opened file, so that the caller need not ask again.
struct RegularFileStatus
{
    qint64 size = 0;
    std::optional<FileIdentity> identity; // empty where the system cannot tell
};
RegularFileStatus OpenRegularFile(QFile &file, const QString &fileName);

// The reason given for a name that is no regular file where one is needed: "Not a regular
// file".
QString NotRegularFileReason();
