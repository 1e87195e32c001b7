// The package reader behind `zmrpack list` and `extract`. The input is a package file.
//
// Oracles besides not crashing:
// - the reader accepts exactly the files that an independent walk over the bytes finds
//   well-formed, and a refusal is a PackageLayoutError that names the file and says where
//   the first fault is (a file in memory never fails to read: any other error is a finding);
// - what it accepts it hands back as it stands in the file: the header, the author block,
//   every entry in table order, every data block by copyBlock;
// - an accepted package written again by the package writer from what the reader gave is the
//   input, byte for byte;
// - zmrpack extract takes apart exactly the accepted packages that a manifest can describe
//   (reserved header word 0, bits 8 to 14 of every activity word 0, nothing after the zero that
//   ends the author's text), and build --manifest of what it wrote gives the input back.

#include "FuzzSupport.h"
#include "RoundTrip.h"

#include "package/PackageReader.h"
#include "package/PackageWriter.h"
#include "platform/io/FileOutput.h"

#include <QFile>

#include <typeinfo>
#include <vector>

namespace {

// The first fault of a file against the package layout, found without the program's code, as
// the words that the reader's message must hold to place it; empty for a well-formed file.
QString firstFault(QByteArrayView bytes)
{
    const qint64 length = bytes.size();
    if (length < 32)
        return QStringLiteral("%1 bytes long, shorter than").arg(length);
    if (bytes.first(4) != QByteArrayView("WLTS"))
        return QStringLiteral("bytes 0 to 3: signature");
    const std::uint64_t count = LittleEndianAt(bytes, 12, 4);
    if (32 + 16 * count > std::uint64_t(length))
        return QStringLiteral("header at byte 12: count %1 needs %2 bytes")
            .arg(count)
            .arg(32 + 16 * count);
    std::uint64_t next = 32 + 16 * count;
    for (std::uint64_t i = 0; i < count; ++i) {
        const qsizetype at = qsizetype(16 + 16 * i);
        const std::uint64_t offset = LittleEndianAt(bytes, at + 8, 4);
        const std::uint64_t size = LittleEndianAt(bytes, at + 12, 4);
        if (offset != next)
            return QStringLiteral("entry %1 at byte %2: offset %3, expected %4")
                .arg(i)
                .arg(at)
                .arg(offset)
                .arg(next);
        if (next + size > std::uint64_t(length))
            return QStringLiteral("entry %1 at byte %2: size %3 runs past").arg(i).arg(at).arg(size);
        next += size;
    }
    if (next != std::uint64_t(length))
        return QStringLiteral("the package ends at byte %1, but the file is %2 bytes long")
            .arg(next)
            .arg(length);
    return {};
}

template <typename Record>
QByteArrayView bytesOf(const Record &record)
{
    return QByteArrayView(reinterpret_cast<const char *>(&record), qsizetype(sizeof record));
}

void checkAccepted(QByteArrayView input, const QString &path, PackageReader &reader,
                   const std::vector<TPictureEntry> &entries)
{
    const TPackHeader &header = reader.header();
    FUZZ_CHECK(bytesOf(header) == input.first(16), QStringLiteral("header differs"));
    FUZZ_CHECK(entries.size() == header.Count,
               QStringLiteral("%1 entries visited, count %2").arg(entries.size()).arg(header.Count));
    const qsizetype tableEnd = 16 + 16 * qsizetype(entries.size());
    FUZZ_CHECK(QByteArrayView(reinterpret_cast<const char *>(entries.data()), tableEnd - 16)
                   == input.sliced(16, tableEnd - 16),
               QStringLiteral("entries differ from the table"));
    FUZZ_CHECK(QByteArrayView(reader.author().data(), 16) == input.sliced(tableEnd, 16),
               QStringLiteral("author block differs"));

    // The blocks one after the other through copyBlock are the data region.
    const QString blocksPath = ScratchFolder() + QStringLiteral("/blocks");
    {
        QFile blocksFile(blocksPath);
        FUZZ_CHECK(blocksFile.open(QIODevice::WriteOnly | QIODevice::Truncate),
                   blocksFile.errorString());
        FileOutput output(blocksFile, blocksPath, 4096);
        for (const TPictureEntry &entry : entries)
            reader.copyBlock(entry, output);
        output.finish();
    }
    FUZZ_CHECK(ReadWholeFile(blocksPath) == input.sliced(tableEnd + 16),
               QStringLiteral("the blocks copied differ from the data region"));

    // Written again by the writer from what the reader gave.
    QFile source(path);
    FUZZ_CHECK(source.open(QIODevice::ReadOnly), source.errorString());
    std::vector<TPictureEntry> rewritten = entries;
    const QString again = ScratchFolder() + QStringLiteral("/again.zmr");
    WritePackage(
        again, header, rewritten, reader.author(),
        [&](std::size_t index, PackageOutput &output) {
            output.copyFrom(source, entries[index].Offset, entries[index].Size);
        },
        {});
    FUZZ_CHECK(rewritten == entries, QStringLiteral("the writer placed the blocks elsewhere"));
    FUZZ_CHECK(ReadWholeFile(again) == input,
               QStringLiteral("the package written again differs from the input"));
}

// Why a manifest cannot describe a well-formed package, found from its bytes; empty when it
// can.
QString undescribable(QByteArrayView bytes)
{
    if (LittleEndianAt(bytes, 8, 4) != 0)
        return QStringLiteral("reserved header word");
    const qsizetype count = qsizetype(LittleEndianAt(bytes, 12, 4));
    if (LittleEndianAt(bytes, 6, 2) & 0x7F00)
        return QStringLiteral("package activity bits 8 to 14");
    for (qsizetype i = 0; i < count; ++i) {
        if (LittleEndianAt(bytes, 16 + 16 * i + 2, 2) & 0x7F00)
            return QStringLiteral("picture activity bits 8 to 14");
    }
    const QByteArrayView author = bytes.sliced(16 + 16 * count, 16);
    const qsizetype zero = author.indexOf('\0');
    if (zero >= 0 && author.sliced(zero).count('\0') != author.size() - zero)
        return QStringLiteral("bytes after the author's end");
    return {};
}

void checkExtract(QByteArrayView input, const QString &path)
{
    const QString cannot = undescribable(input);
    std::optional<Failure> refusal;
    const bool extracted = ExtractAndBuildAgain(path, input, refusal);
    FUZZ_CHECK(extracted == cannot.isEmpty(),
               extracted ? QStringLiteral("extract took a package with ") + cannot
                         : QStringLiteral("extract refused a package a manifest describes: ")
                               + refusal->text());
    if (refusal)
        CheckFailure("extract", *refusal, ExitFailed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input = InputBytes(data, size);
    const QString path = WriteScratchFile(QStringLiteral("input.zmr"), input);
    const QString fault = firstFault(input);
    try {
        PackageReader reader(path);
        std::vector<TPictureEntry> entries;
        reader.readEntries([&](std::span<const TPictureEntry> chunk) {
            entries.insert(entries.end(), chunk.begin(), chunk.end());
        });
        FUZZ_CHECK(fault.isEmpty(), QStringLiteral("accepted, expected a refusal at: ") + fault);
        checkAccepted(input, path, reader, entries);
        checkExtract(input, path);
    } catch (const PackageLayoutError &error) {
        FUZZ_CHECK(!fault.isEmpty(),
                   QStringLiteral("refused a well-formed package: ") + error.Message());
        FUZZ_CHECK(error.Message().startsWith(path + QLatin1String(": ")),
                   QStringLiteral("the refusal does not name the file: ") + error.Message());
        FUZZ_CHECK(error.Message().contains(fault),
                   QStringLiteral("the refusal \"%1\" does not place the fault at \"%2\"")
                       .arg(error.Message(), fault));
    } catch (const Exception &error) {
        FuzzFail("a file in memory refused with other than a layout error",
                 QString::fromUtf8(typeid(error).name()) + QLatin1String(": ") + error.Message());
    }
    return 0;
}
