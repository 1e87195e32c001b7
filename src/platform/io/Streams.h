#pragma once

#include <QString>
#include <QtGlobal>

class QByteArray;

class QIODevice;

// A file (a QFileDevice with a system handle) is read through its handle, with reads that a
// signal interrupts made again, rather than through QIODevice::read, which gives up on them.
// A file that can seek is read at its position (pread) and then moved on through Qt, so the
// stream's position stays right; a pipe or a device read here must be read with nothing
// else. A failure raises EReadError with the file's name and the system's reason.

// Reads at most `length` bytes from the stream's position on and moves past them; returns
// how many, 0 at the end of the stream only. A file that can seek is read at its position, and
// then moved through Qt, so that Qt's idea of the position stays right whatever was read
// before.
qint64 ReadNext(QIODevice &stream, char *target, qint64 length);
// Reads exactly `length` bytes into `target`; a stream that delivers fewer raises the stream
// read error (EReadError).
void ReadBuffer(QIODevice &stream, void *target, qint64 length);
// Reads exactly `length` bytes from the stream's byte `offset` on, leaving its position as
// it was.
void ReadBufferAt(QIODevice &stream, qint64 offset, void *target, qint64 length);
// Moves the stream to its byte `position`; raises EReadError when it cannot.
void SeekStream(QIODevice &stream, qint64 position);
// Reads the stream to its end into `target`, at most `limit` bytes, and returns true. When the
// stream holds more, reading stops at the first byte past the limit and the result is false:
// a source that never ends costs `limit` bytes of memory and no more. A failed read raises
// EReadError.
bool ReadToEnd(QIODevice &stream, QByteArray &target, qint64 limit);

// The stream's length; raises EReadError when the system cannot tell it (QIODevice::size()
// would say 0).
qint64 StreamSize(QIODevice &stream);

// The name of the file behind the stream; empty for a stream that is not a file.
QString StreamFileName(const QIODevice &stream);
