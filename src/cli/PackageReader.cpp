/*
 * Reads a package's header, entry table and author block into a PackageListing and checks the file
 * against the package layout, failing with a PackageLayoutError that names the file, the byte
 * where the fault lies, and the values found and expected. readPackageListing first checks the
 * length against an empty package, then the signature, then the count against the file's length,
 * and only then sizes the entry table, so the count is bounded by the file. checkBlocks then walks
 * the entries in table order. Each offset must equal the end of the block before it, and the last
 * block must end at the file's end. PackageFile holds the open file and its length, taken once at
 * opening.
 */
#include "PackageReader.h"

#include "Streams.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

constexpr qint64 RecordSize = 16;                    // header, entry and author block alike
constexpr qint64 EmptyPackageSize = 2 * RecordSize;  // header and author block
constexpr qint64 CountPosition = 12;
constexpr char Signature[4] = {'W', 'L', 'T', 'S'};

class PackageFile
{
public:
    explicit PackageFile(const QString &fileName) : FFile(fileName), FName(fileName)
    {
        // A directory is refused with the same open error as a file that cannot be opened.
        if (QFileInfo(fileName).isDir() || !FFile.open(QIODevice::ReadOnly))
            throw EFOpenError(fileName);
        // Every later check compares against this one length.
        FLength = FFile.size();
    }

    qint64 length() const { return FLength; }

    template <typename Record>
    void read(Record &record)
    {
        read(&record, sizeof record);
    }

    void read(void *target, qint64 length) { ReadBuffer(FFile, target, length); }

    // Since fail never returns, a failed check needs no else branch after it. The message starts
    // with the file's name.
    [[noreturn]] void fail(const QString &fault) const
    {
        throw PackageLayoutError(FName + QLatin1String(": ") + fault);
    }

private:
    QFile FFile;
    QString FName;
    qint64 FLength = 0;
};

// Bytes 0x0A 0xFF give "0A FF".
QString spacedHex(const char *bytes, int count)
{
    return QByteArray(bytes, count).toHex(' ').toUpper();
}

void checkHeader(PackageFile &file, const TPackHeader &header)
{
    if (std::memcmp(header.Signature.data(), Signature, sizeof Signature) != 0) {
        file.fail(QStringLiteral("bytes 0 to 3: signature %1, expected %2 (\"WLTS\")")
                      .arg(spacedHex(header.Signature.data(), 4), spacedHex(Signature, 4)));
    }
    // The size is computed in 64 bits. With a count of 3, the header, table and author block need
    // 32 + 48 = 80 bytes.
    const qint64 withTable = EmptyPackageSize + RecordSize * header.Count;
    if (withTable > file.length()) {
        file.fail(QStringLiteral("header at byte %1: count %2 needs %3 bytes for the header, "
                                 "the entry table and the author block, but the file is %4 "
                                 "bytes long")
                      .arg(CountPosition)
                      .arg(header.Count)
                      .arg(withTable)
                      .arg(file.length()));
    }
}

// The blocks follow the author block back to back, in table order, up to the file's end.
void checkBlocks(PackageFile &file, const std::vector<TPictureEntry> &entries)
{
    qint64 expectedOffset = EmptyPackageSize + RecordSize * qint64(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TPictureEntry &entry = entries[i];
        // The header is record 0, so entry i starts at byte 16·(i+1). Entry 2, for example, is at
        // byte 48.
        const qint64 position = RecordSize * qint64(i + 1);
        if (entry.Offset != expectedOffset) {
            file.fail(QStringLiteral("entry %1 at byte %2: offset %3, expected %4")
                          .arg(i)
                          .arg(position)
                          .arg(entry.Offset)
                          .arg(expectedOffset));
        }
        // With a count of 2, the first block must start at byte 64. If its size is 100, the second
        // entry's offset must be 164.
        const qint64 end = expectedOffset + entry.Size;
        if (end > file.length()) {
            file.fail(QStringLiteral("entry %1 at byte %2: size %3 runs past the end of the "
                                     "file: the block would end at byte %4, the file is %5 "
                                     "bytes long")
                          .arg(i)
                          .arg(position)
                          .arg(entry.Size)
                          .arg(end)
                          .arg(file.length()));
        }
        expectedOffset = end;
    }
    // Trailing bytes are refused, so a package without pictures must be exactly 32 bytes long.
    if (expectedOffset != file.length()) {
        file.fail(QStringLiteral("the package ends at byte %1, but the file is %2 bytes long: "
                                 "%3 bytes of trailing data")
                      .arg(expectedOffset)
                      .arg(file.length())
                      .arg(file.length() - expectedOffset));
    }
}

} // namespace

PackageListing readPackageListing(const QString &fileName)
{
    PackageFile file(fileName);
    // This check comes before any read, so the header and the author block always lie within the
    // file.
    if (file.length() < EmptyPackageSize) {
        file.fail(QStringLiteral("%1 bytes long, shorter than the %2 bytes of a package "
                                 "without pictures")
                      .arg(file.length())
                      .arg(EmptyPackageSize));
    }

    PackageListing listing{};
    file.read(listing.Header);
    checkHeader(file, listing.Header);
    // The count has been checked against the file's length: the table is never larger than
    // the file.
    listing.Entries.resize(listing.Header.Count);
    // The whole table is read in one call, RecordSize bytes per entry, straight into the vector's
    // storage.
    file.read(listing.Entries.data(), RecordSize * qint64(listing.Entries.size()));
    file.read(listing.Author);
    // Only the offsets and sizes of the data blocks are checked; their contents are never read.
    checkBlocks(file, listing.Entries);
    return listing;
}
