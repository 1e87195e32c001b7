#include "Streams.h"

#include "Exceptions.h"

#include <QIODevice>

void ReadBuffer(QIODevice &stream, void *target, qint64 length)
{
    // A device may deliver less than asked at a time without being at its end.
    auto *bytes = static_cast<char *>(target);
    while (length > 0) {
        const qint64 got = stream.read(bytes, length);
        if (got <= 0)
            throw EReadError();
        bytes += got;
        length -= got;
    }
}

void WriteBuffer(QIODevice &stream, const void *source, qint64 length)
{
    if (length > 0 && stream.write(static_cast<const char *>(source), length) != length)
        throw EWriteError();
}
