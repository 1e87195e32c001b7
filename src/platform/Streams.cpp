#include "Streams.h"

#include "Exceptions.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>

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

bool ReadToEnd(QIODevice &stream, QByteArray &target, qint64 limit)
{
    constexpr qint64 FirstCapacity = 64 * 1024;
    target.clear();
    qint64 length = 0;
    for (;;) {
        if (length == target.size()) {
            if (length == limit) {
                char probe;
                const qint64 got = stream.read(&probe, 1);
                if (got < 0)
                    throw EReadError();
                return got == 0;
            }
            // reserve() allocates exactly what is asked; growing by resize() alone would
            // round the allocation up, past the limit.
            const qint64 capacity = std::min(limit, std::max(FirstCapacity, 2 * length));
            target.reserve(capacity);
            target.resize(capacity);
        }
        const qint64 got = stream.read(target.data() + length, target.size() - length);
        if (got < 0)
            throw EReadError();
        if (got == 0)
            break;
        length += got;
    }
    target.resize(length);
    target.squeeze();
    return true;
}
