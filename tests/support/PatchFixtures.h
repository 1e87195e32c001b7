#pragma once

// Fixtures shared by the package tests: patches (laid out by PackageBytes) imported into a
// package, a snapshot of a package's whole state, the raised-exception probe, and devices that
// stand in for streams a real file cannot easily give (huge, short, sequential).

#include "package/ZMR.h"
#include "support/PackageBytes.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <cstring>
#include <new>
#include <typeinfo>
#include <utility>

namespace PatchFixtures {

using PackageBytes::patchBytes;
using PackageBytes::patternData;
using PackageBytes::readFile;
using PackageBytes::writeFile;
using PackageBytes::writePatch;

inline void importPatch(TGraphicPack &pack, QByteArray patch)
{
    QBuffer buffer(&patch);
    buffer.open(QIODevice::ReadOnly);
    pack.AddFromStream(buffer);
}

// A picture of `size` data bytes imported straight into the package, as if from a patch file.
inline void addPicture(TGraphicPack &pack, quint16 picNo, quint32 pitData, int size)
{
    importPatch(pack, patchBytes(picNo, pitData, QByteArray(size, '\x5A')));
}

template <typename Record>
QByteArray bytesOf(const Record &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), qsizetype(sizeof record));
}

// A package's records and the lengths of its blocks, in one byte string; cheap also for
// packages of gigabytes.
inline QByteArray recordsOf(const TGraphicPack &pack)
{
    QByteArray state = bytesOf(pack.Header) + bytesOf(pack.Author);
    state += QByteArray::number(qulonglong(pack.Entries().size())) + '/'
             + QByteArray::number(qulonglong(pack.Blocks().size())) + '/';
    for (const TPictureEntry &entry : pack.Entries())
        state += bytesOf(entry);
    for (const QByteArray &block : pack.Blocks())
        state += QByteArray::number(block.size()) + ';';
    return state;
}

// Everything a package holds, in one byte string, for "the package did not change" checks.
inline QByteArray snapshot(const TGraphicPack &pack)
{
    QByteArray state = recordsOf(pack);
    for (const QByteArray &block : pack.Blocks())
        state += block;
    return state;
}

// What an operation raised: the exception's dynamic type and its message.
struct Raised
{
    QByteArray type;
    QString message;
};

template <typename Operation>
Raised raisedBy(Operation &&operation)
{
    try {
        std::forward<Operation>(operation)();
    } catch (const Exception &error) {
        return {typeid(error).name(), error.Message()};
    }
    return {"nothing raised", {}};
}

template <typename E>
QByteArray typeName()
{
    return typeid(E).name();
}

inline QString packageMessage(const QString &text)
{
    return QStringLiteral("TGraphicPack:") + QChar(0x0D) + text;
}

// A random-access patch of any claimed length that costs no memory: it delivers the given
// 32-byte header for real and, for the picture data, only reports the bytes as delivered,
// leaving the reader's buffer as it was. A reader's fresh multi-gigabyte buffer therefore
// never gets its pages touched. `deliverable` below `claimedSize` makes a stream that runs
// dry early, as a truncated file does.
class VirtualPatchDevice : public QIODevice
{
public:
    VirtualPatchDevice(QByteArray header, qint64 claimedSize, qint64 deliverable = -1)
        : FHeader(std::move(header)), FClaimedSize(claimedSize),
          FDeliverable(deliverable < 0 ? claimedSize : deliverable)
    {}

    bool isSequential() const override { return false; }
    qint64 size() const override { return FClaimedSize; }
    bool seek(qint64 position) override
    {
        FPosition = position;
        return QIODevice::seek(position);
    }
    qint64 bytesDelivered() const { return FDelivered; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 position = FPosition;
        const qint64 length = std::min(maxSize, std::max<qint64>(0, FDeliverable - position));
        if (position < FHeader.size()) {
            const qint64 headerPart = std::min<qint64>(length, FHeader.size() - position);
            std::memcpy(data, FHeader.constData() + position, size_t(headerPart));
        }
        FDelivered += length;
        FPosition += length;
        return length;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray FHeader;
    qint64 FClaimedSize;
    qint64 FDeliverable;
    qint64 FPosition = 0;
    qint64 FDelivered = 0;
};

// A stream that cannot seek, as a pipe or a socket.
class SequentialBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    bool isSequential() const override { return true; }
};

// Imports a virtual patch of `patchLength` bytes; raises what the import raises. Throws
// std::bad_alloc when the machine will not even reserve the address space.
inline void importVirtualPatch(TGraphicPack &pack, qint64 patchLength, quint16 picNo = 1)
{
    VirtualPatchDevice device(patchBytes(picNo, 0, {}), patchLength);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    pack.AddFromStream(device);
}

} // namespace PatchFixtures
