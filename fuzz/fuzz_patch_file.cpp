// The picture-patch importer. The input is a patch file.
//
// Oracles besides not crashing, on every road a patch comes in by (a seekable stream handed
// over at any position, a file, a stream that cannot seek, as a pipe):
// - a patch of at least 32 bytes gives the entry that an independent reading of its header
//   gives (number at bytes 16-17, PIT data at 20-23, activity 807F, size the rest) and its data
//   unchanged; a shorter one is refused with the stream read error and leaves the package as
//   it was;
// - the package the patch was imported into, saved, is the file laid out independently;
// - a patch made by the program's own patch writer (what extract writes) from the entry and
//   the data imports as the same picture.

#include "FuzzSupport.h"

#include "package/PatchFile.h"
#include "package/ZMR.h"

#include <QBuffer>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <typeinfo>

namespace {

struct ExpectedPicture
{
    std::uint16_t number;
    std::uint32_t pitData;
    QByteArrayView data;
};

// A pipe that holds the bytes, its writing end closed, opened as a file: a stream that cannot
// seek nor tell its length, as AddFromFile meets a FIFO. False when the pipe cannot hold them.
bool openPipe(QFile &file, QByteArrayView bytes)
{
    int ends[2];
    FUZZ_CHECK(::pipe(ends) == 0, QStringLiteral("pipe: ") + SystemErrorText(errno));
    const bool fits = ::fcntl(ends[1], F_SETFL, O_NONBLOCK) == 0
                      && ::write(ends[1], bytes.data(), std::size_t(bytes.size())) == bytes.size();
    ::close(ends[1]);
    if (!fits || !file.open(ends[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(ends[0]);
        return false;
    }
    return true;
}

QString describe(const TPictureEntry &entry)
{
    return QStringLiteral("number %1, activity %2, PIT data %3, size %4")
        .arg(entry.PicNo, 0, 16)
        .arg(entry.Activity, 0, 16)
        .arg(entry.PitData, 0, 16)
        .arg(entry.Size);
}

void checkPicture(const char *road, const TPictureEntry &entry, QByteArrayView block,
                  const ExpectedPicture &expected)
{
    const bool same = entry.PicNo == expected.number && entry.PitData == expected.pitData
                      && entry.Activity == 0x807F && entry.Size == expected.data.size()
                      && block == expected.data;
    FUZZ_CHECK(same, QStringLiteral("%1: imported %2, expected number %3, PIT data %4, size %5%6")
                         .arg(QLatin1String(road), describe(entry))
                         .arg(expected.number, 0, 16)
                         .arg(expected.pitData, 0, 16)
                         .arg(expected.data.size())
                         .arg(block == expected.data ? QString()
                                                     : QStringLiteral(", and the data differs")));
}

// Runs one import road; a refusal must be the stream read error, and only for a short patch.
template <typename Import>
bool importBy(const char *road, bool expectAccepted, Import &&import)
{
    try {
        import();
    } catch (const EReadError &error) {
        FUZZ_CHECK(!expectAccepted, QStringLiteral("%1: refused a patch of at least 32 bytes: %2")
                                        .arg(QLatin1String(road), error.Message()));
        FUZZ_CHECK(error.Message() == QLatin1String("Stream read error"),
                   QStringLiteral("%1: refusal says \"%2\"").arg(QLatin1String(road), error.Message()));
        return false;
    } catch (const Exception &error) {
        FuzzFail(road, QString::fromUtf8(typeid(error).name()) + QLatin1String(": ")
                           + error.Message());
    }
    FUZZ_CHECK(expectAccepted, QStringLiteral("%1: accepted a patch shorter than 32 bytes")
                                   .arg(QLatin1String(road)));
    return true;
}

// The package file that holds the given pictures in a new package's header and author block,
// laid out here from the documented layout.
QByteArray expectedPackage(const std::vector<ExpectedPicture> &pictures)
{
    auto le = [](std::uint64_t value, int width) {
        QByteArray bytes;
        for (int i = 0; i < width; ++i)
            bytes += char(value >> (8 * i));
        return bytes;
    };
    const std::uint32_t count = std::uint32_t(pictures.size());
    QByteArray bytes = QByteArray("WLTS\x01\x00\x00\x00\x00\x00\x00\x00", 12) + le(count, 4);
    std::uint64_t offset = 32 + 16 * count;
    for (const ExpectedPicture &picture : pictures) {
        bytes += le(picture.number, 2) + le(0x807F, 2) + le(picture.pitData, 4) + le(offset, 4)
                 + le(std::uint64_t(picture.data.size()), 4);
        offset += std::uint64_t(picture.data.size());
    }
    bytes += QByteArray::fromHex("4B6F7276656CAE205A4D522046696C65");
    for (const ExpectedPicture &picture : pictures)
        bytes += picture.data.toByteArray();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input = InputBytes(data, size);
    const bool longEnough = input.size() >= 32;
    const ExpectedPicture expected =
        longEnough ? ExpectedPicture{std::uint16_t(LittleEndianAt(input, 16, 2)),
                                      std::uint32_t(LittleEndianAt(input, 20, 4)), input.sliced(32)}
                    : ExpectedPicture{0, 0, {}};

    TGraphicPack pack;
    std::size_t imported = 0;
    auto checkLast = [&](const char *road) {
        FUZZ_CHECK(pack.Entries().size() == imported && pack.Header.Count == imported,
                   QStringLiteral("%1: %2 entries, count %3, expected %4")
                       .arg(QLatin1String(road))
                       .arg(pack.Entries().size())
                       .arg(pack.Header.Count)
                       .arg(imported));
        if (imported > 0)
            checkPicture(road, pack.Entries().back(), pack.Blocks().back(), expected);
    };

    // A seekable stream handed over in its middle is still read from its first byte.
    QByteArray copy = input.toByteArray();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(copy.size() / 2);
    imported += importBy("AddFromStream", longEnough, [&] { pack.AddFromStream(buffer); });
    checkLast("AddFromStream");
    FUZZ_CHECK(!longEnough || buffer.atEnd(),
               QStringLiteral("AddFromStream left the stream before its end"));

    const QString path = WriteScratchFile(QStringLiteral("input.wlt"), input);
    imported += importBy("AddFromFile", longEnough, [&] { pack.AddFromFile(path); });
    checkLast("AddFromFile");

    QFile pipe;
    if (openPipe(pipe, input)) {
        FUZZ_CHECK(pipe.isSequential(), QStringLiteral("a pipe that can seek"));
        StreamedPatch streamed{};
        if (importBy("ReadStreamedPatch", longEnough, [&] { streamed = ReadStreamedPatch(pipe); }))
            checkPicture("ReadStreamedPatch", streamed.Entry, streamed.Data, expected);
    }

    if (!longEnough)
        return 0;

    // Saved, the package is the file laid out from the patch's fields.
    const QString saved = ScratchFolder() + QStringLiteral("/imported.zmr");
    pack.SaveToFile(saved);
    const QByteArray package = ReadWholeFile(saved);
    FUZZ_CHECK(package == expectedPackage({expected, expected}),
               QStringLiteral("the saved package differs from the layout: %1")
                   .arg(QString::fromLatin1(package.first(std::min<qsizetype>(package.size(), 96))
                                                .toHex(' '))));

    // The patch that extract would write of this picture imports as the same picture.
    const TPatchHeader header = PatchHeader(pack.Entries().front());
    QByteArray rewritten = QByteArray(header.data(), qsizetype(header.size())) + pack.Blocks().front();
    QBuffer rewrittenBuffer(&rewritten);
    rewrittenBuffer.open(QIODevice::ReadOnly);
    TGraphicPack again;
    again.AddFromStream(rewrittenBuffer);
    checkPicture("a patch made by PatchHeader", again.Entries().front(), again.Blocks().front(),
                 expected);
    return 0;
}
