#pragma once

#include <QtGlobal>

class QIODevice;

// Reads exactly `length` bytes into `target`; a stream that delivers fewer raises the stream
// read error (EReadError).
void ReadBuffer(QIODevice &stream, void *target, qint64 length);
// Writes exactly `length` bytes from `source`; a stream that takes fewer raises the stream
// write error (EWriteError).
void WriteBuffer(QIODevice &stream, const void *source, qint64 length);
