#pragma once

// Reading, writing and syncing through the system's file descriptors as the C library's
// conventions expect: a call that a signal interrupts (EINTR) is made again, and a read or a
// write that moves fewer bytes than asked goes on with the rest. A failure returns -1 or
// false with errno set, as the system calls do, so that the caller words it. Unix only.

#include <QtGlobal>

#include <cstddef>

// How many files this process may hold open at once beside its other work, at most 4096: on
// Unix, the soft limit on descriptors is raised towards the hard one first where it is lower.
std::size_t OpenFilesAtOnce();

#ifdef Q_OS_UNIX

class QByteArray;

// Writes all `length` bytes.
bool WriteFully(int fd, const char *data, qint64 length);

// Reads at most `length` bytes from the descriptor's position, or from `offset` without
// moving it; returns how many, 0 at the end of the file.
qint64 ReadSome(int fd, char *data, qint64 length);
qint64 ReadSomeAt(int fd, qint64 offset, char *data, qint64 length);

// Waits until the file's data is on the disk. A file that cannot be synced at all (a pipe, a
// device; EINVAL) counts as synced.
bool SyncData(int fd);

// Waits until the folder's entries (a file just renamed or linked into it) are on the disk.
// A folder that may be written but not read is synced with the whole system instead.
bool SyncFolder(const QByteArray &path);

#endif
