/*
 * Turns picture patches into package entries. A patch is a PatchHeaderSize-byte header, whose
 * picture number and PIT data word go into the entry, followed by picture data whose length
 * becomes Size. Sources of known length are checked by checkPatchLength before any byte is read;
 * streams are read to their end under a cap. ReadPatchFile reads into a PictureMemory block and
 * gives it back when the read fails.
 */
#include "package/PatchFile.h"

#include "package/PackageError.h"
#include "package/PackageLayout.h"
#include "package/PictureMemory.h"
#include "platform/io/RegularFile.h"
#include "platform/io/Streams.h"

#include <cstring>

namespace {

const char *const PatchTooLarge =
    "Файл-патч слишком велик: %1 байт данных картинки больше предельных %2 байт";

// memcpy reads unaligned bytes in native order, which PackageRecords.h asserts is little-endian.
template <typename T>
T readLittleEndian(const char *bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

template <typename T>
void writeLittleEndian(char *bytes, T value)
{
    std::memcpy(bytes, &value, sizeof value);
}

[[noreturn]] void refuseTooLarge(qint64 dataLength)
{
    RaiseGraphPackError(QString::fromUtf8(PatchTooLarge).arg(dataLength).arg(MaxPictureSize));
}

TPictureEntry entryFromHeader(const char *header, qint64 dataLength)
{
    // Offset stays 0 here; the package writer fills it in.
    TPictureEntry entry{};
    entry.PicNo = readLittleEndian<std::uint16_t>(header + PatchNumberPosition);
    entry.Activity = ImportedPictureActivity;
    entry.PitData = readLittleEndian<std::uint32_t>(header + PatchPitDataPosition);
    // Callers check dataLength against MaxPictureSize first, so it fits the 32-bit Size.
    entry.Size = std::uint32_t(dataLength);
    return entry;
}

// Refuses a patch of `length` bytes that is shorter than its header or holds more data than an
// entry can describe.
void checkPatchLength(const QString &fileName, qint64 length)
{
    if (length < PatchHeaderSize)
        throw EReadError(fileName);
    if (length - PatchHeaderSize > MaxPictureSize)
        refuseTooLarge(length - PatchHeaderSize);
}

} // namespace

TPictureEntry ReadPatchHeader(QIODevice &stream, qint64 length)
{
    checkPatchLength(StreamFileName(stream), length);
    char header[PatchHeaderSize];
    ReadBuffer(stream, header, PatchHeaderSize);
    return entryFromHeader(header, length - PatchHeaderSize);
}

TPatchHeader PatchHeader(const TPictureEntry &entry)
{
    TPatchHeader header{};
    writeLittleEndian(header.data() + PatchNumberPosition, entry.PicNo);
    writeLittleEndian(header.data() + PatchPitDataPosition, entry.PitData);
    return header;
}

StreamedPatch ReadStreamedPatch(QIODevice &stream)
{
    char header[PatchHeaderSize];
    ReadBuffer(stream, header, PatchHeaderSize);
    StreamedPatch patch{};
    // The true length is unknown once the cap is passed, so one byte more than the cap is
    // reported.
    if (!ReadToEnd(stream, patch.Data, MaxPictureSize))
        refuseTooLarge(MaxPictureSize + 1);
    patch.Entry = entryFromHeader(header, patch.Data.size());
    return patch;
}

TPictureEntry ReadPatchHeader(const RegularFileHandle &patch)
{
    checkPatchLength(patch.fileName(), patch.size());
    char header[PatchHeaderSize];
    patch.readAt(0, header, PatchHeaderSize);
    return entryFromHeader(header, patch.size() - PatchHeaderSize);
}

StreamedPatch ReadPatchFile(const QString &fileName, PictureMemory &memory)
{
    const RegularFileHandle patch(fileName);
    checkPatchLength(fileName, patch.size());
    const qint64 dataLength = patch.size() - PatchHeaderSize;
    char header[PatchHeaderSize];
    // Taken before the read so the data goes straight into the block.
    PictureMemory::Block block = memory.take(dataLength);
    try {
        patch.readFromStart(header, PatchHeaderSize, block.target, dataLength);
    } catch (...) {
        // Given back before rethrowing, so the next block reuses its place.
        memory.giveBack(block.data);
        throw;
    }
    return {entryFromHeader(header, dataLength), std::move(block.data)};
}
