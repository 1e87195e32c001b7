#pragma once

class QFile;
class QString;

// Opens a file for reading only when it is a regular file (or a symbolic link to one), and
// never blocks on one that is not: a FIFO without a writer, a device, a socket or a directory
// raises EFOpenError with the file's name, as a file that cannot be opened does, and the
// system's reason where it gave one ("Is a directory" for a directory). An interactive
// program must not hang on such a name, which a script may mean as its input.
void OpenRegularFile(QFile &file, const QString &fileName);
