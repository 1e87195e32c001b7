/*
 * Opens a package and checks its header against the file's length, then walks the entry table a
 * chunk at a time. A BlockPositions tracks where each block must start, so offsets, sizes and
 * trailing bytes are checked in one pass. Every fault goes through fail with the file name and a
 * byte position. Read errors from the file are given the package's name by throwNamed.
 */
#include "package/PackageReader.h"

#include "package/PackageLayout.h"
#include "platform/io/FileOutput.h"
#include "platform/io/RegularFile.h"
#include "platform/io/Streams.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t EntriesPerChunk = 65536; // 1 MiB of the table at a time

QString spacedHex(const std::array<char, 4> &bytes)
{
    return QByteArray(bytes.data(), bytes.size()).toHex(' ').toUpper();
}

} // namespace

PackageReader::PackageReader(const QString &fileName) : FName(fileName)
{
    // A FIFO or a device tells no length: it is refused at once, without waiting for a writer.
    FLength = OpenRegularFile(FFile, fileName).size;
    // The length must cover the header and the author block before anything is read, so the header
    // read below cannot run short.
    if (FLength < EmptyPackageSize) {
        fail(QStringLiteral("%1 bytes long, shorter than the %2 bytes of a package without "
                            "pictures")
                 .arg(FLength)
                 .arg(EmptyPackageSize));
    }
    readAt(0, &FHeader, sizeof FHeader);
    checkHeader();
    // The count has been checked against the file's length: the author block is in the file.
    readAt(AuthorPosition(FHeader.Count), FAuthor.data(), qint64(FAuthor.size()));
}

void PackageReader::fail(const QString &fault) const
{
    throw PackageLayoutError(FName + QLatin1String(": ") + fault);
}

void PackageReader::checkHeader() const
{
    if (FHeader.Signature != PackageSignature) {
        fail(QStringLiteral("bytes 0 to 3: signature %1, expected %2 (\"%3\")")
                 .arg(spacedHex(FHeader.Signature), spacedHex(PackageSignature),
                      QLatin1String(PackageSignature.data(), PackageSignature.size())));
    }
    // With count 3 this is 16 + 3 × 16 + 16 = 80 bytes.
    const qint64 withTable = PackageDataStart(FHeader.Count);
    if (withTable > FLength) {
        fail(QStringLiteral("header at byte %1: count %2 needs %3 bytes for the header, the "
                            "entry table and the author block, but the file is %4 bytes long")
                 .arg(PackageCountPosition)
                 .arg(FHeader.Count)
                 .arg(withTable)
                 .arg(FLength));
    }
}

// The blocks follow the author block back to back, in table order, up to the file's end.
void PackageReader::checkEntry(std::size_t index, const TPictureEntry &entry,
                               BlockPositions &blocks) const
{
    const qint64 position = EntryPosition(qint64(index));
    const qint64 expectedOffset = blocks.end();
    // Each offset must equal the end of the blocks before it; the first one must equal
    // PackageDataStart(count).
    if (entry.Offset != expectedOffset) {
        fail(QStringLiteral("entry %1 at byte %2: offset %3, expected %4")
                 .arg(index)
                 .arg(position)
                 .arg(entry.Offset)
                 .arg(expectedOffset));
    }
    // Summed in qint64, so a size near the uint32 limit cannot wrap past the check.
    const qint64 end = expectedOffset + entry.Size;
    if (end > FLength) {
        fail(QStringLiteral("entry %1 at byte %2: size %3 runs past the end of the file: the "
                            "block would end at byte %4, the file is %5 bytes long")
                 .arg(index)
                 .arg(position)
                 .arg(entry.Size)
                 .arg(end)
                 .arg(FLength));
    }
    // Only a checked entry advances the positions, so the next entry is compared with this block's
    // end.
    blocks.place(entry.Size);
}

void PackageReader::readEntries(const std::function<void(std::span<const TPictureEntry>)> &visit)
{
    const std::size_t count = FHeader.Count;
    // One buffer of at most a chunk, reused for every chunk; a count of zero gives an empty buffer
    // and no pass of the loop.
    std::vector<TPictureEntry> chunk(std::min(count, EntriesPerChunk));
    BlockPositions blocks{qint64(count)};
    for (std::size_t first = 0; first < count; first += chunk.size()) {
        // The last chunk may be short: with 70000 entries the second part holds 4464.
        const std::span<TPictureEntry> part(chunk.data(), std::min(chunk.size(), count - first));
        readAt(EntryPosition(qint64(first)), part.data(), qint64(part.size_bytes()));
        for (std::size_t i = 0; i < part.size(); ++i)
            checkEntry(first + i, part[i], blocks);
        // The span points into the reused buffer, so its contents hold only until the next chunk
        // is read.
        visit(part);
    }
    const qint64 expectedOffset = blocks.end();
    // Checked only after the whole table, when the last block's end is known; with no pictures the
    // file must be exactly 32 bytes long.
    if (expectedOffset != FLength) {
        fail(QStringLiteral("the package ends at byte %1, but the file is %2 bytes long: %3 "
                            "bytes of trailing data")
                 .arg(expectedOffset)
                 .arg(FLength)
                 .arg(FLength - expectedOffset));
    }
}

void PackageReader::copyBlock(const TPictureEntry &entry, FileOutput &target)
{
    try {
        // Only EReadError is renamed; anything else thrown here passes through unchanged.
        target.copyFrom(FFile, entry.Offset, entry.Size);
    } catch (const EReadError &error) {
        throwNamed(error);
    }
}

void PackageReader::readAt(qint64 offset, void *target, qint64 length)
{
    try {
        ReadBufferAt(FFile, offset, target, length);
    } catch (const EReadError &error) {
        throwNamed(error);
    }
}

// A file opened by its descriptor has no name of its own for Qt: its read errors are given
// the package's.
void PackageReader::throwNamed(const EReadError &error) const
{
    if (!error.FileName().isEmpty())
        throw error;
    // Otherwise the same reason is raised again under the package's name.
    throw EReadError(FName, error.Reason());
}
