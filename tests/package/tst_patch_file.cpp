// The picture-patch importer: what an entry takes from the patch header, the data block,
// streams handed over in any position, short and unreadable patches, and patches too large
// for an entry's 32-bit size.

#include "package/PatchFile.h"
#include "package/ZMR.h"
#include "support/FileNodes.h"
#include "support/FreshFolderTest.h"
#include "support/PatchFixtures.h"
#include "support/Sanitizers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <new>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using namespace PatchFixtures;
using namespace FileNodes;

namespace {

// Where an import takes its patch from: a buffer (AddFromStream), a file of any kind
// (AddFromFile) or a regular file read by its handle (AddFromRegularFile, the window's way).
enum class Source { Stream, File, RegularFile };

// Gives the source's name for the data row names. The final return is reached only by a value
// outside the enum.
const char *sourceName(Source source)
{
    switch (source) {
    case Source::Stream:
        return "stream";
    case Source::File:
        return "file";
    case Source::RegularFile:
        return "regular file";
    }
    return "";
}

// Every case in the data functions below is added once for each of the three sources.
constexpr Source AllSources[] = {Source::Stream, Source::File, Source::RegularFile};

// Imports `patch` from the source; a file source writes it to `fileName` first.
void importFrom(Source source, TGraphicPack &pack, const QByteArray &patch,
                const QString &fileName)
{
    if (source == Source::Stream) {
        importPatch(pack, patch);
        return;
    }
    // QFAIL returns only from this helper, so a caller must check QTest::currentTestFailed()
    // before going on.
    if (!writeFile(fileName, patch))
        QFAIL("cannot write the patch");
    if (source == Source::File)
        pack.AddFromFile(fileName);
    else
        pack.AddFromRegularFile(fileName);
}

// A package that already holds one picture, so that "unchanged" also covers what was there.
void addFirstPicture(TGraphicPack &pack)
{
    importPatch(pack, patchBytes(77, 0x77777777, patternData(50, 7)));
}

} // namespace

// Declares Source as a metatype, so it can be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Source)

class TestPatchImport : public FreshFolderTest
{
    Q_OBJECT

private slots:
    void entryAndBlockComeFromThePatch_data();
    void entryAndBlockComeFromThePatch();
    void headerBytesOutsideTheTwoFieldsHaveNoEffect();
    void picturesStayInImportOrder();
    void headerMadeForAnEntryImportsAsThatEntry_data();
    void headerMadeForAnEntryImportsAsThatEntry();
    void sameFileTwiceGivesTwoEqualPictures();
    void streamIsImportedFromItsFirstByteAndLeftAtItsEnd_data();
    void streamIsImportedFromItsFirstByteAndLeftAtItsEnd();
    void patchFromAPipeIsImported();
    void sourceThatCannotTellItsLength_data();
    void sourceThatCannotTellItsLength();

    void shortPatchIsAReadError_data();
    void shortPatchIsAReadError();
    void streamThatFailsTheImportIsAReadError_data();
    void streamThatFailsTheImportIsAReadError();
    void unopenableFileIsReported_data();
    void unopenableFileIsReported();

    void patchTooLargeForAnEntryIsRefused_data();
    void patchTooLargeForAnEntryIsRefused();
    void outOfMemoryLeavesThePackageUnchanged();
};

void TestPatchImport::entryAndBlockComeFromThePatch_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<Source>("from");
    QTest::addColumn<quint16>("picNo");
    QTest::addColumn<quint32>("pitData");
    QTest::addColumn<QByteArray>("data");

    // A hand-built 332-byte patch. It has 16 zero bytes, PicNo 5 at bytes 16–17, two zero bytes,
    // PitData 0x00020001 at bytes 20–23, and zeros up to byte 32, followed by 300 data bytes.
    // Everything after the 32-byte header is the picture's data.
    const QByteArray example = QByteArray(16, '\0') + QByteArray::fromHex("0500")
                               + QByteArray(2, '\0') + QByteArray::fromHex("01000200")
                               + QByteArray(8, '\0') + patternData(300, 3);
    // A patch that is a header with no data. Its filler is 0xEE, so only PicNo and PitData are
    // supposed to carry into the entry, and the data block is empty.
    const QByteArray headerOnly = patchBytes(0xFFFF, 0xFFFFFFFF, {}, '\xEE');
    const QByteArray oneByte = patchBytes(0, 0, QByteArray(1, '\x00'));
    // The data is 3 MiB + 7 bytes, so the expected block is everything after the 32-byte header.
    const QByteArray large = patchBytes(0x8000, 0x80000001, patternData(3 * 1024 * 1024 + 7, 4));

    for (const Source from : AllSources) {
        const char *source = sourceName(from);
        QTest::addRow("332-byte example, %s", source)
            << example << from << quint16(5) << 0x00020001u << patternData(300, 3);
        QTest::addRow("32-byte patch, numbers all ones, %s", source)
            << headerOnly << from << quint16(0xFFFF) << 0xFFFFFFFFu << QByteArray();
        QTest::addRow("one data byte, %s", source)
            << oneByte << from << quint16(0) << 0u << QByteArray(1, '\x00');
        QTest::addRow("3 MiB of data, %s", source)
            << large << from << quint16(0x8000) << 0x80000001u << large.mid(32);
    }
}

void TestPatchImport::entryAndBlockComeFromThePatch()
{
    QFETCH(QByteArray, patch);
    QFETCH(Source, from);
    QFETCH(quint16, picNo);
    QFETCH(quint32, pitData);
    QFETCH(QByteArray, data);

    TGraphicPack pack;
    // The package already holds a picture, so the checks also show that an import adds to the end
    // and leaves what was there alone.
    addFirstPicture(pack);
    const QByteArray headerBefore = bytesOf(pack.Header);
    const QByteArray authorBefore = bytesOf(pack.Author);
    const TPictureEntry firstBefore = pack.Entries()[0];

    importFrom(from, pack, patch, path(QStringLiteral("picture.wlt")));
    // importFrom fails through QFAIL when it cannot write the patch file, and that stops only the
    // helper, so the test returns here.
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(pack.Header.Count, 2u);
    QCOMPARE(pack.Entries().size(), size_t(2));
    QCOMPARE(pack.Blocks().size(), size_t(2));
    TPictureEntry entry{};
    pack.GetItem(1, entry);
    QCOMPARE(entry.PicNo, picNo);
    // An imported entry always gets activity 0x807F and offset 0, whatever the patch header holds.
    // Size is the length of the data after the header.
    QCOMPARE(entry.Activity, quint16(0x807F));
    QCOMPARE(entry.PitData, pitData);
    QCOMPARE(entry.Offset, 0u);
    QCOMPARE(entry.Size, quint32(data.size()));
    QCOMPARE(pack.Blocks()[1].size(), data.size());
    QVERIFY(pack.Blocks()[1] == data);

    // Only Count changes in the header; the author block and earlier pictures stay.
    QByteArray expectedHeader = headerBefore;
    // Byte 12 is the low byte of the little-endian Count, which goes from 1 to 2. No other header
    // byte may change.
    expectedHeader[12] = 2;
    QCOMPARE(bytesOf(pack.Header), expectedHeader);
    QCOMPARE(bytesOf(pack.Author), authorBefore);
    QCOMPARE(bytesOf(pack.Entries()[0]), bytesOf(firstBefore));
}

void TestPatchImport::headerBytesOutsideTheTwoFieldsHaveNoEffect()
{
    const QByteArray data = patternData(40);
    QByteArray busy = patchBytes(0x1234, 0x89ABCDEF, data, '\xFF');
    // The changed bytes all lie outside PicNo (bytes 16–17) and PitData (bytes 20–23), and the two
    // patches' filler also differs. Both packages must still come out identical.
    for (int i : {0, 5, 15, 18, 19, 24, 31})
        busy[i] = char(i * 37 + 1);
    const QByteArray quiet = patchBytes(0x1234, 0x89ABCDEF, data, '\0');
    QVERIFY(busy != quiet);

    TGraphicPack fromBusy, fromQuiet;
    importPatch(fromBusy, busy);
    importPatch(fromQuiet, quiet);
    QCOMPARE(snapshot(fromBusy), snapshot(fromQuiet));
    QCOMPARE(fromBusy.Entries()[0].PicNo, quint16(0x1234));
    QCOMPARE(fromBusy.Entries()[0].PitData, 0x89ABCDEFu);
}

void TestPatchImport::headerMadeForAnEntryImportsAsThatEntry_data()
{
    QTest::addColumn<quint16>("picNo");
    QTest::addColumn<quint32>("pitData");

    QTest::newRow("zeros") << quint16(0) << 0u;
    QTest::newRow("example") << quint16(5) << 0x00020001u;
    QTest::newRow("all ones") << quint16(0xFFFF) << 0xFFFFFFFFu;
    QTest::newRow("bytes that differ") << quint16(0x080F) << 0x89ABCDEFu;
}

// The header written for a picture taken out of a package: the two fields in their places,
// zeros elsewhere; the entry's other fields leave no trace in it.
void TestPatchImport::headerMadeForAnEntryImportsAsThatEntry()
{
    QFETCH(quint16, picNo);
    QFETCH(quint32, pitData);
    // The entry's activity, offset and size are set to values that would show up if PatchHeader
    // copied them.
    const TPictureEntry entry{picNo, 0x8001, pitData, 0x11223344, 0x55667788};

    const TPatchHeader header = PatchHeader(entry);
    const QByteArray bytes(header.data(), qsizetype(header.size()));
    // The header must equal one built by patchBytes with no data and the default filler: the two
    // fields in place and every other byte the same as that fixture's.
    QCOMPARE(bytes.toHex(), patchBytes(picNo, pitData, {}).toHex());

    TGraphicPack pack;
    // The header made from the entry is imported back with 9 data bytes, and it gives the same two
    // numbers and a size of 9.
    importPatch(pack, bytes + patternData(9));
    QCOMPARE(pack.Entries()[0].PicNo, picNo);
    QCOMPARE(pack.Entries()[0].PitData, pitData);
    QCOMPARE(pack.Entries()[0].Size, 9u);
}

void TestPatchImport::picturesStayInImportOrder()
{
    TGraphicPack pack;
    // Forty patches of 0 to 39 data bytes, the first of them empty, with numbers that match their
    // place. Count and the order of entries and blocks must follow the import order.
    for (int i = 0; i < 40; ++i)
        importPatch(pack, patchBytes(quint16(i), quint32(i), patternData(i, i)));
    QCOMPARE(pack.Header.Count, 40u);
    for (int i = 0; i < 40; ++i) {
        QCOMPARE(pack.Entries()[i].PicNo, quint16(i));
        QCOMPARE(pack.Entries()[i].Size, quint32(i));
        QCOMPARE(pack.Blocks()[i], patternData(i, i));
    }
}

void TestPatchImport::sameFileTwiceGivesTwoEqualPictures()
{
    const QString fileName = path(QStringLiteral("twice.wlt"));
    // One file imported twice must give two separate, equal pictures. The first import must not
    // consume or change the file.
    QVERIFY(writeFile(fileName, patchBytes(9, 0x00090009, patternData(1000))));

    TGraphicPack pack;
    pack.AddFromFile(fileName);
    pack.AddFromFile(fileName);
    QCOMPARE(pack.Header.Count, 2u);
    QCOMPARE(bytesOf(pack.Entries()[0]), bytesOf(pack.Entries()[1]));
    QCOMPARE(pack.Blocks()[0], pack.Blocks()[1]);
    QCOMPARE(pack.Blocks()[0], patternData(1000));
}

void TestPatchImport::streamIsImportedFromItsFirstByteAndLeftAtItsEnd_data()
{
    QTest::addColumn<bool>("fileStream");
    QTest::addColumn<qint64>("startPosition");

    // The patch is 32 + 200 = 232 bytes. Starting at 100 or at 232, the very end, shows that the
    // import reads from byte 0 and not from where the stream happens to be.
    QTest::newRow("buffer at its middle") << false << qint64(100);
    QTest::newRow("buffer at its end") << false << qint64(232);
    QTest::newRow("file at its middle") << true << qint64(40);
    QTest::newRow("file at its start") << true << qint64(0);
}

void TestPatchImport::streamIsImportedFromItsFirstByteAndLeftAtItsEnd()
{
    QFETCH(bool, fileStream);
    QFETCH(qint64, startPosition);

    QByteArray patch = patchBytes(21, 22, patternData(200));
    std::unique_ptr<QIODevice> stream;
    if (fileStream) {
        const QString fileName = path(QStringLiteral("stream.wlt"));
        QVERIFY(writeFile(fileName, patch));
        stream = std::make_unique<QFile>(fileName);
    } else {
        // QBuffer reads `patch`, which is declared before `stream` and so outlives it.
        stream = std::make_unique<QBuffer>(&patch);
    }
    QVERIFY(stream->open(QIODevice::ReadOnly));
    QVERIFY(stream->seek(startPosition));

    TGraphicPack pack;
    pack.AddFromStream(*stream);
    QCOMPARE(pack.Entries()[0].PicNo, quint16(21));
    QCOMPARE(pack.Entries()[0].PitData, 22u);
    QCOMPARE(pack.Blocks()[0], patternData(200));
    // After the import the stream is left at its end, byte 232, however far along it was when
    // handed over.
    QCOMPARE(stream->pos(), qint64(232));
    QVERIFY(stream->atEnd());
}

void TestPatchImport::patchFromAPipeIsImported()
{
#ifdef Q_OS_UNIX
    const QString fifo = path(QStringLiteral("pipe.wlt"));
    // The FIFO is fed with 32 + 300000 bytes. An empty failure() means the feeding was set up, and
    // join() follows the import.
    FedFifo feeder(fifo, patchBytes(31, 32, patternData(300000)));
    QCOMPARE(feeder.failure(), QString());
    TGraphicPack pack;
    const Raised raised = raisedBy([&] { pack.AddFromFile(fifo); });
    feeder.join();

    // "nothing raised" is the type that raisedBy reports when the call returns normally.
    QCOMPARE(raised.type, QByteArray("nothing raised"));
    QCOMPARE(pack.Entries()[0].PicNo, quint16(31));
    QCOMPARE(pack.Entries()[0].Size, 300000u);
    QVERIFY(pack.Blocks()[0] == patternData(300000));
#else
    QSKIP("needs named pipes");
#endif
}

void TestPatchImport::sourceThatCannotTellItsLength_data()
{
    QTest::addColumn<QString>("source"); // a device, or "fifo:" and the bytes fed into it
    QTest::addColumn<QByteArray>("fed");
    QTest::addColumn<QByteArray>("expectedType");

    // /dev/null gives no bytes at all, and a pipe that ends 20 bytes in gives an incomplete
    // header, so both are read errors. A header alone makes a picture with empty data.
    QTest::newRow("empty device /dev/null")
        << QStringLiteral("/dev/null") << QByteArray() << typeName<EReadError>();
    QTest::newRow("pipe that ends inside the header")
        << QStringLiteral("fifo") << patchBytes(1, 2, {}).left(20) << typeName<EReadError>();
    QTest::newRow("pipe of a header alone")
        << QStringLiteral("fifo") << patchBytes(3, 4, {}) << QByteArray("nothing raised");
    QTest::newRow("pipe that ends inside the data")
        << QStringLiteral("fifo") << patchBytes(5, 6, patternData(70000))
        << QByteArray("nothing raised");
}

// A pipe or a device is read to its end. (One that never ends is cut off once its data passes
// the largest block an entry can describe: zmrpack's tests feed it /dev/zero, and the
// streams' tests check the cut-off at small limits.)
void TestPatchImport::sourceThatCannotTellItsLength()
{
#ifdef Q_OS_LINUX
    QFETCH(QString, source);
    QFETCH(QByteArray, fed);
    QFETCH(QByteArray, expectedType);

    std::optional<FedFifo> feeder;
    if (source == QLatin1String("fifo")) {
        // For the "fifo" rows, the placeholder source is replaced by a FIFO in the test folder
        // that is fed the row's bytes.
        source = path(QStringLiteral("pipe.wlt"));
        feeder.emplace(source, fed);
        QCOMPARE(feeder->failure(), QString());
    }

    TGraphicPack pack;
    addFirstPicture(pack);
    const QByteArray before = snapshot(pack);
    const Raised raised = raisedBy([&] { pack.AddFromFile(source); });
    if (feeder)
        feeder->join();

    QCOMPARE(raised.type, expectedType);
    // On a read error the package must be exactly as it was, the earlier picture included.
    if (expectedType != "nothing raised") {
        QCOMPARE(snapshot(pack), before);
        return;
    }
    QCOMPARE(pack.Header.Count, 2u);
    const PackageBytes::Picture expected = PackageBytes::pictureOf(fed);
    QCOMPARE(pack.Entries()[1].PicNo, expected.number);
    QCOMPARE(pack.Entries()[1].PitData, expected.pitData);
    // The size is whatever followed the 32-byte header in the pipe: 70000 for the last row and 0
    // for the header alone.
    QCOMPARE(pack.Entries()[1].Size, quint32(fed.size() - 32));
    QVERIFY(pack.Blocks()[1] == fed.mid(32));
#else
    QSKIP("needs named pipes and /dev/zero");
#endif
}

void TestPatchImport::shortPatchIsAReadError_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<Source>("from");

    for (const Source from : AllSources) {
        const char *source = sourceName(from);
        // All three lengths are shorter than the 32-byte header, and 0 is an empty patch. Each is
        // tried from all three sources.
        QTest::addRow("31 bytes, %s", source) << 31 << from;
        QTest::addRow("1 byte, %s", source) << 1 << from;
        QTest::addRow("empty, %s", source) << 0 << from;
    }
}

void TestPatchImport::shortPatchIsAReadError()
{
    QFETCH(int, length);
    QFETCH(Source, from);

    TGraphicPack pack;
    addFirstPicture(pack);
    const QByteArray before = snapshot(pack);
    // The patch is cut short of its header, so the import fails before any data.
    const QByteArray patch = patchBytes(1, 2, {}).left(length);

    const Raised raised =
        raisedBy([&] { importFrom(from, pack, patch, path(QStringLiteral("short.wlt"))); });
    QCOMPARE(raised.type, typeName<EReadError>());
    QCOMPARE(raised.message, QStringLiteral("Stream read error"));
    QCOMPARE(snapshot(pack), before);
}

void TestPatchImport::streamThatFailsTheImportIsAReadError_data()
{
    QTest::addColumn<QString>("stream");
    // The stream claims 1000 bytes but ends after 600, as a file cut short while read.
    QTest::newRow("stream that runs dry") << QStringLiteral("runs dry");
    // A stream that cannot go back to its first byte nor tell its length.
    QTest::newRow("stream that cannot seek") << QStringLiteral("cannot seek");
}

void TestPatchImport::streamThatFailsTheImportIsAReadError()
{
    QFETCH(QString, stream);

    TGraphicPack pack;
    addFirstPicture(pack);
    const QByteArray before = snapshot(pack);

    QByteArray patch = patchBytes(1, 2, patternData(100));
    std::unique_ptr<QIODevice> device;
    if (stream == QLatin1String("runs dry"))
        device = std::make_unique<VirtualPatchDevice>(patchBytes(1, 2, {}), 1000, 600);
    else
        device = std::make_unique<SequentialBuffer>(&patch);
    QVERIFY(device->open(QIODevice::ReadOnly));
    const Raised raised = raisedBy([&] { pack.AddFromStream(*device); });
    QCOMPARE(raised.type, typeName<EReadError>());
    QCOMPARE(raised.message, QStringLiteral("Stream read error"));
    // Neither failure leaves a partial entry or block behind.
    QCOMPARE(snapshot(pack), before);
}

void TestPatchImport::unopenableFileIsReported_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("missing file") << QStringLiteral("missing");
    QTest::newRow("missing folder") << QStringLiteral("missing folder");
    QTest::newRow("directory") << QStringLiteral("directory");
    QTest::newRow("unreadable file") << QStringLiteral("unreadable");
}

void TestPatchImport::unopenableFileIsReported()
{
    QFETCH(QString, which);

    QString fileName;
    if (which == QLatin1String("missing")) {
        fileName = path(QStringLiteral("missing.wlt"));
    } else if (which == QLatin1String("missing folder")) {
        fileName = path(QStringLiteral("no such folder/picture.wlt"));
    } else if (which == QLatin1String("directory")) {
        fileName = path(QStringLiteral("folder.wlt"));
        QVERIFY(QDir().mkdir(fileName));
    } else {
        // The superuser can read a file whose permission bits forbid reading, so this row cannot
        // make the open fail as root.
        if (isRoot())
            QSKIP("file permissions do not stop the superuser from reading");
        fileName = path(QStringLiteral("locked.wlt"));
        QVERIFY(writeFile(fileName, patchBytes(1, 2, patternData(10))));
        // Only the owner's write bit is left, so the file exists but cannot be opened for reading.
        QVERIFY(QFile::setPermissions(fileName, QFileDevice::WriteOwner));
    }

    TGraphicPack pack;
    addFirstPicture(pack);
    const QByteArray before = snapshot(pack);
    // Both file entry points are tried in turn on the same package. Each must raise the same open
    // error naming the file and leave the package unchanged.
    for (const Source from : {Source::File, Source::RegularFile}) {
        const Raised raised = raisedBy([&] {
            if (from == Source::File)
                pack.AddFromFile(fileName);
            else
                pack.AddFromRegularFile(fileName);
        });
        QCOMPARE(raised.type, typeName<EFOpenError>());
        QCOMPARE(raised.message, QStringLiteral("Cannot open file ") + fileName);
        QCOMPARE(snapshot(pack), before);
    }
}

void TestPatchImport::patchTooLargeForAnEntryIsRefused_data()
{
    QTest::addColumn<qint64>("patchLength");
    QTest::addColumn<bool>("fits");

    // The data length is the patch length minus 32. 0x10000001F - 32 = 0xFFFFFFFF is the largest
    // size an entry can hold, and one byte more does not fit.
    QTest::newRow("4 GiB + 31 bytes: data of 4 GiB - 1") << 0x10000001Fll << true;
    QTest::newRow("4 GiB + 32 bytes: data of 4 GiB") << 0x100000020ll << false;
    QTest::newRow("4 GiB + 33 bytes") << 0x100000021ll << false;
    QTest::newRow("1 TiB") << (qint64(1) << 40) << false;
}

void TestPatchImport::patchTooLargeForAnEntryIsRefused()
{
    QFETCH(qint64, patchLength);
    QFETCH(bool, fits);

    TGraphicPack pack;
    addFirstPicture(pack);
    const QByteArray before = snapshot(pack);

    VirtualPatchDevice device(patchBytes(0x4242, 0x43434343, {}), patchLength);
    // The device is opened Unbuffered, so QIODevice does not read ahead into its own buffer, and
    // bytesDelivered counts only what the import actually asked for.
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    Raised raised;
    try {
        raised = raisedBy([&] { pack.AddFromStream(device); });
    } catch (const std::bad_alloc &) {
        QSKIP("this machine will not reserve the address space of a 4 GiB picture");
    }

    if (fits) {
        QCOMPARE(raised.type, QByteArray("nothing raised"));
        QCOMPARE(pack.Header.Count, 2u);
        QCOMPARE(pack.Entries()[1].PicNo, quint16(0x4242));
        QCOMPARE(pack.Entries()[1].PitData, 0x43434343u);
        QCOMPARE(pack.Entries()[1].Size, 0xFFFFFFFFu);
        QCOMPARE(pack.Blocks()[1].size(), qsizetype(0xFFFFFFFFll));
        // On success, the import has read the whole patch: the header and all 0xFFFFFFFF data
        // bytes.
        QCOMPARE(device.bytesDelivered(), patchLength);
        return;
    }
    QCOMPARE(raised.type, typeName<EGraphPackException>());
    QVERIFY2(raised.message.startsWith(packageMessage(QString())), qPrintable(raised.message));
    // A refused import leaves the package unchanged, including the picture that was already there.
    QCOMPARE(snapshot(pack), before);
    // Refused from the stream's size alone, before any picture data was read.
    QVERIFY(device.bytesDelivered() <= 32);
}

void TestPatchImport::outOfMemoryLeavesThePackageUnchanged()
{
    // The address-space cap below is not applied under AddressSanitizer, and the test is skipped
    // there.
    ZMR_SKIP_UNDER_ADDRESS_SANITIZER(Sanitizers::OutOfMemoryReason);
#ifdef Q_OS_LINUX
    TGraphicPack pack;
    addFirstPicture(pack);
    const QByteArray before = snapshot(pack);

    // Cap this process's address space at 256 MiB above what it uses now, then import a
    // picture of 1 GiB.
    QFile statm(QStringLiteral("/proc/self/statm"));
    QVERIFY(statm.open(QIODevice::ReadOnly));
    // The first field of /proc/self/statm is the process's total size in pages. Multiplied by the
    // page size, it gives the bytes already used.
    const qint64 usedPages = statm.readAll().split(' ').first().toLongLong();
    const qint64 usedBytes = usedPages * sysconf(_SC_PAGESIZE);
    QVERIFY(usedBytes > 0);
    rlimit old{};
    QVERIFY(getrlimit(RLIMIT_AS, &old) == 0);
    rlimit capped = old;
    // The cap is the bytes already in use plus 256 MiB, so a 1 GiB picture cannot be allocated but
    // the rest of the test still has room.
    capped.rlim_cur = rlim_t(usedBytes + (256 << 20));
    QVERIFY(setrlimit(RLIMIT_AS, &capped) == 0);
    bool outOfMemory = false;
    try {
        // A 32-byte header followed by 1 GiB of data.
        importVirtualPatch(pack, (qint64(1) << 30) + 32);
    } catch (const std::bad_alloc &) {
        outOfMemory = true;
    }
    // The old limit is put back before any check, because a failed QVERIFY returns and would leave
    // the process capped for the tests that follow.
    setrlimit(RLIMIT_AS, &old);

    QVERIFY(outOfMemory);
    QCOMPARE(snapshot(pack), before);
#else
    QSKIP("needs a per-process address space limit");
#endif
}

QTEST_GUILESS_MAIN(TestPatchImport)
#include "tst_patch_file.moc"
