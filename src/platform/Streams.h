#pragma once

#include <QtGlobal>

class QByteArray;

class QIODevice;

// Reads exactly `length` bytes into `target`; a stream that delivers fewer raises the stream
// read error (EReadError).
void ReadBuffer(QIODevice &stream, void *target, qint64 length);
// Writes exactly `length` bytes from `source`; a stream that takes fewer raises the stream
// write error (EWriteError).
void WriteBuffer(QIODevice &stream, const void *source, qint64 length);
// Reads the stream to its end into `target`, at most `limit` bytes, and returns true. When the
// stream holds more, reading stops at the first byte past the limit and the result is false:
// a source that never ends costs `limit` bytes of memory and no more. A failed read raises
// EReadError.
bool ReadToEnd(QIODevice &stream, QByteArray &target, qint64 limit);
