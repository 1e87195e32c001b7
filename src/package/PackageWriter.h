#pragma once

// The package file's writer, shared by TGraphicPack::SaveToFile, which writes the blocks it
// holds, and zmrpack's build, which copies them straight from the patch files. Where each
// record and block goes is PackageLayout.h's.

#include "package/PackageRecords.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QFileDevice;
class RegularFileHandle;
class SafeFileWriter;

// Told the bytes written so far and the file's total every few MiB while a package is saved;
// returning false stops the save.
using SaveProgress = std::function<bool(qint64 written, qint64 total)>;

// The length of the file that holds these entries and their blocks. Raises the package error
// for a file that would pass 4 GiB - 1 bytes, so that offsets would wrap.
qint64 PackageFileLength(const std::vector<TPictureEntry> &entries);

// Stores into each entry's Offset where its block goes (BlockPositions), the table counted as
// `count` entries long.
void StorePackageOffsets(std::uint32_t count, std::vector<TPictureEntry> &entries);

// The output a block is written into: counts the bytes and reports progress every few MiB.
class PackageOutput
{
public:
    PackageOutput(SafeFileWriter &file, qint64 total, const SaveProgress &progress);

    void write(const char *data, qint64 length);
    // Copies `length` bytes of `source` from its byte `offset` on.
    void copyFrom(QFileDevice &source, qint64 offset, qint64 length);
    void copyFrom(const RegularFileHandle &source, qint64 offset, qint64 length);
    // Where the next byte goes: the bytes written so far, and those skipped over.
    qint64 written() const { return FWritten; }
    // Raises the package error when a block of `size` bytes written next would end past the
    // largest length a package may have.
    void checkRoomFor(qint64 size) const;
    // Leaves `length` bytes to be written later, through the file itself.
    void skip(qint64 length);
    // Reports the bytes written so far; stops the save when the progress callback says so.
    void report();

private:
    void advance(qint64 length);
    qint64 untilNextReport() const;
    template <typename Source>
    void copyParts(Source &source, qint64 offset, qint64 length);

    SafeFileWriter &FFile;
    qint64 FTotal;
    const SaveProgress &FProgress;
    qint64 FWritten = 0;
};

// Writes block `index`, exactly the Size of its entry, into the output.
using BlockWriter = std::function<void(std::size_t index, PackageOutput &output)>;

// Writes a package file: header, entry table with the offsets of StorePackageOffsets, author
// block, then every block through `writeBlock`. A header whose Count is not the number of
// entries, and a package too large for its offsets, are refused with the package error before
// the file is created; the target is replaced only once the whole file has
// been written. Returns false, the target untouched, when `progress` returned false.
bool WritePackage(const QString &fileName, const TPackHeader &header,
                  std::vector<TPictureEntry> &entries, const TAuthorBlock &author,
                  const BlockWriter &writeBlock, const SaveProgress &progress);

// Writes the block of picture `index` into the output and returns its entry, Size that of the
// block written; the Offset is the writer's.
using EntryWriter = std::function<TPictureEntry(std::size_t index, PackageOutput &output)>;

// Writes a package of `header.Count` pictures whose entries are learnt as their blocks are
// written, each source read once: the blocks go in order to their places behind the header,
// the entry table and the author block, which are written last. A block is refused before it
// is written when it would take the file past 4 GiB - 1 bytes (the caller asks
// PackageOutput::checkRoomFor). The target is replaced only once the whole file has been
// written, as by WritePackage.
void WritePackageInOnePass(const QString &fileName, const TPackHeader &header,
                           const TAuthorBlock &author, const EntryWriter &writeEntry);
