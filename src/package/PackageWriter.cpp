/*
 * Lays out and writes package files. PackageFileLength and StorePackageOffsets run BlockPositions
 * over the entries' sizes to get the file's length and each block's offset. PackageOutput carries
 * every byte written to the SafeFileWriter, counts it and calls the progress callback each time
 * the count reaches a multiple of 4 MiB. WritePackage writes the header, table, author block and
 * blocks in file order. WritePackageInOnePass skips past the first three, writes the blocks, then
 * seeks back to write them.
 */
#include "package/PackageWriter.h"

#include "package/PackageError.h"
#include "package/PackageLayout.h"
#include "platform/io/SafeFileWriter.h"

#include <algorithm>
#include <limits>

namespace {

// The largest length a package may have, 0xFFFFFFFF, so every offset still fits the 32-bit Offset
// field.
constexpr qint64 MaxFileLength = std::numeric_limits<std::uint32_t>::max();
constexpr qint64 ProgressStep = qint64(4) << 20;

const char *const PackageTooLarge =
    "Пакет не поместится в файл: его длина %1 байт больше предельной %2 байт";
const char *const CountMismatch =
    "Число картинок в заголовке пакета (%1) не совпадает с числом записей (%2)";

// Thrown through the block writers when the progress callback asks to stop.
struct SaveCancelled
{};

template <typename Record>
const char *bytesOf(const Record &record)
{
    return reinterpret_cast<const char *>(&record);
}

} // namespace

qint64 PackageFileLength(const std::vector<TPictureEntry> &entries)
{
    BlockPositions blocks{qint64(entries.size())};
    for (const TPictureEntry &entry : entries)
        blocks.place(entry.Size);
    const qint64 length = blocks.end();
    // Compared in qint64, so a sum past 2^32 is caught rather than wrapped.
    if (length > MaxFileLength)
        RaiseGraphPackError(QString::fromUtf8(PackageTooLarge).arg(length).arg(MaxFileLength));
    return length;
}

void StorePackageOffsets(std::uint32_t count, std::vector<TPictureEntry> &entries)
{
    BlockPositions blocks{count};
    for (TPictureEntry &entry : entries)
        entry.Offset = std::uint32_t(blocks.place(entry.Size));
}

PackageOutput::PackageOutput(SafeFileWriter &file, qint64 total, const SaveProgress &progress)
    : FFile(file), FTotal(total), FProgress(progress)
{}

void PackageOutput::write(const char *data, qint64 length)
{
    while (length > 0) {
        // Parts end on report boundaries, so advance sees FWritten land exactly on each multiple:
        // at 3 MiB written, a 3 MiB write goes as 1 MiB (report at 4 MiB), then 2 MiB.
        const qint64 part = std::min(length, untilNextReport());
        FFile.write(data, part);
        data += part;
        length -= part;
        advance(part);
    }
}

void PackageOutput::copyFrom(QFileDevice &source, qint64 offset, qint64 length)
{
    copyParts(source, offset, length);
}

void PackageOutput::copyFrom(const RegularFileHandle &source, qint64 offset, qint64 length)
{
    copyParts(source, offset, length);
}

template <typename Source>
void PackageOutput::copyParts(Source &source, qint64 offset, qint64 length)
{
    while (length > 0) {
        const qint64 part = std::min(length, untilNextReport());
        FFile.copyFrom(source, offset, part);
        offset += part;
        length -= part;
        advance(part);
    }
}

void PackageOutput::checkRoomFor(qint64 size) const
{
    if (FWritten + size > MaxFileLength) {
        RaiseGraphPackError(
            QString::fromUtf8(PackageTooLarge).arg(FWritten + size).arg(MaxFileLength));
    }
}

void PackageOutput::skip(qint64 length)
{
    // Skipped bytes count as written, so later block offsets are file positions; no progress is
    // reported for them.
    FWritten += length;
    FFile.seek(FWritten);
}

qint64 PackageOutput::untilNextReport() const
{
    // Always from 1 to ProgressStep, never 0, so the write and copy loops always advance.
    return ProgressStep - FWritten % ProgressStep;
}

void PackageOutput::advance(qint64 length)
{
    FWritten += length;
    if (FWritten % ProgressStep == 0)
        report();
}

void PackageOutput::report()
{
    // An empty callback never stops the save.
    if (FProgress && !FProgress(FWritten, FTotal))
        throw SaveCancelled();
}

bool WritePackage(const QString &fileName, const TPackHeader &header,
                  std::vector<TPictureEntry> &entries, const TAuthorBlock &author,
                  const BlockWriter &writeBlock, const SaveProgress &progress)
{
    // The table is as long as the entries are many, and a reader takes its length from
    // Count: a header that counts otherwise would make a file no reader accepts.
    if (header.Count != entries.size())
        RaiseGraphPackError(QString::fromUtf8(CountMismatch).arg(header.Count).arg(entries.size()));
    // Computed before the file is opened, so an oversized package raises with the target
    // untouched.
    const qint64 total = PackageFileLength(entries);
    SafeFileWriter file(fileName);
    StorePackageOffsets(header.Count, entries);
    PackageOutput output(file, total, progress);
    try {
        // Reports 0 written before any byte goes out, so the callback may stop the save at once.
        output.report();
        output.write(bytesOf(header), sizeof header);
        output.write(reinterpret_cast<const char *>(entries.data()),
                     qint64(sizeof(TPictureEntry) * entries.size()));
        output.write(author.data(), qint64(author.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // A block that writes more or less than its entry's Size would leave every later
            // offset in the table wrong, so it is refused.
            const qint64 blockEnd = output.written() + entries[i].Size;
            writeBlock(i, output);
            if (output.written() != blockEnd)
                throw EWriteError();
        }
        // A total on a 4 MiB multiple was already reported by advance; otherwise, e.g. 10 MiB,
        // reports come at 4 and 8 MiB and this final one at 10.
        if (total % ProgressStep != 0)
            output.report();
    } catch (const SaveCancelled &) {
        // Discards the partly written file; the target stays as it was.
        file.cancel();
        return false;
    }
    file.commit();
    return true;
}

void WritePackageInOnePass(const QString &fileName, const TPackHeader &header,
                           const TAuthorBlock &author, const EntryWriter &writeEntry)
{
    std::vector<TPictureEntry> entries(header.Count);
    const qint64 tableLength = qint64(sizeof(TPictureEntry) * entries.size());
    SafeFileWriter file(fileName);
    const SaveProgress noProgress;
    // PackageOutput keeps a reference to the callback, so noProgress is declared first to outlive
    // it.
    PackageOutput output(file, 0, noProgress);
    // Leaves room for the header, table and author block, written last through the file itself.
    output.skip(PackageDataStart(header.Count));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const qint64 blockStart = output.written();
        entries[i] = writeEntry(i, output);
        if (output.written() != blockStart + entries[i].Size)
            throw EWriteError();
        // The Offset returned by writeEntry is replaced by where the block really starts.
        entries[i].Offset = std::uint32_t(blockStart);
    }
    file.seek(0);
    file.write(bytesOf(header), sizeof header);
    file.write(reinterpret_cast<const char *>(entries.data()), tableLength);
    file.write(author.data(), qint64(author.size()));
    file.commit();
}
