// The package file writer: the byte layout of written files, the offsets stored back into the
// entries, replacing an existing file, and what a failed or refused save leaves behind.

#include "package/PackageError.h"
#include "package/PackageReader.h"
#include "package/PackageWriter.h"
#include "package/PatchFile.h"
#include "package/ZMR.h"
#include "platform/io/RegularFile.h"
#include "support/FileNodes.h"
#include "support/FreshFolderTest.h"
#include "support/PatchFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace PatchFixtures;
using namespace FileNodes;

namespace {

// Reads the four bytes at `at` as a little-endian unsigned value: the loop starts at the highest
// byte and shifts the value left by 8 before adding each lower byte. For example, the bytes 40 00
// 00 00 give 64, and 2C 01 00 00 give 300. The caller must make sure that at + 4 does not pass the
// end of `bytes`.
quint32 uint32At(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Lists every name in the folder, hidden and system entries included and only "." and ".." left
// out. A temporary file left behind by a failed save, even one whose name starts with a dot,
// therefore shows up when a listing is compared.
QStringList entriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                     | QDir::NoDotAndDotDot);
}

// Saving a one-picture package to `target` raises "Cannot create file <target>", and leaves
// the package and the folder `directory` as they were.
void verifySaveRefused(const QString &target, const QString &directory)
{
    // Both the folder listing and the package snapshot are taken before the save, so the
    // comparisons after it show that the refused save changed neither one.
    const QStringList entriesBefore = entriesOf(directory);
    TGraphicPack pack;
    importPatch(pack, patchBytes(1, 1, patternData(10)));
    const QByteArray packageBefore = snapshot(pack);

    // The save runs inside raisedBy, so a raised exception comes back as a type name and a message
    // to compare, instead of ending the test.
    const Raised raised = raisedBy([&] { pack.SaveToFile(target); });
    QCOMPARE(raised.type, typeName<EFCreateError>());
    QCOMPARE(raised.message, QStringLiteral("Cannot create file ") + target);
    QCOMPARE(snapshot(pack), packageBefore);
    QCOMPARE(entriesOf(directory), entriesBefore);
}

#ifdef Q_OS_UNIX
// Caps the size of every file this process writes, as a full disk would; a write past the cap
// fails with EFBIG instead of raising SIGXFSZ. The cap is lifted again on destruction.
class FileSizeCap
{
public:
    // SIGXFSZ is ignored before the limit is lowered, so that a write past the cap comes back as
    // an error the writer can report, instead of killing the test process. If getrlimit fails,
    // setrlimit is never tried and FActive stays false. Either way the signal handler has already
    // been changed, and the destructor puts it back.
    explicit FileSizeCap(rlim_t bytes)
    {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        FActive = getrlimit(RLIMIT_FSIZE, &FOld) == 0;
        rlimit capped = FOld;
        capped.rlim_cur = bytes;
        FActive = FActive && setrlimit(RLIMIT_FSIZE, &capped) == 0;
    }
    // The old limit is put back only if it was actually lowered. The old signal handler is put
    // back in every case, because the constructor always replaced it.
    ~FileSizeCap()
    {
        if (FActive)
            setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    bool isActive() const { return FActive; }

private:
    // Limits as found before the cap. They are restored on destruction; only rlim_cur was changed.
    rlimit FOld{};
    // True only when both getrlimit and setrlimit succeeded. isActive() lets a test skip when the
    // cap could not be set.
    bool FActive = false;
    // Handler for SIGXFSZ that was in place before the constructor set SIG_IGN.
    void (*FOldHandler)(int) = nullptr;
};
#endif

} // namespace

// Each test works in the folder reached through FreshFolderTest's path() and FDir. Several tests
// compare that folder's whole listing with the one or two names they created themselves, so the
// folder must hold nothing else.
class TestPackageWriter : public FreshFolderTest
{
    Q_OBJECT

private slots:
    void workedExampleGivesExactlyItsBytes();
    void emptyPackageIsHeaderAndAuthorBlock();
    void layoutAndOffsets_data();
    void layoutAndOffsets();
    void onePassWriterLeavesTheTargetWhenABlockFails_data();
    void onePassWriterLeavesTheTargetWhenABlockFails();
    void headerAndAuthorAreWrittenAsHeld_data();
    void headerAndAuthorAreWrittenAsHeld();
    void savingOverALongerFileLeavesExactlyTheNewFile();
    void everySaveRecomputesTheOffsets();

    void uncreatableFileIsReported_data();
    void uncreatableFileIsReported();
    void failedWriteLeavesTheExistingFileUntouched_data();
    void failedWriteLeavesTheExistingFileUntouched();
    void packageTooLargeForItsOffsetsIsRefused_data();
    void packageTooLargeForItsOffsetsIsRefused();
    void headerCountOtherThanTheEntriesIsRefused_data();
    void headerCountOtherThanTheEntriesIsRefused();

    void targetThatIsNoRegularFileIsRefused_data();
    void targetThatIsNoRegularFileIsRefused();
    void replacedFileKeepsModeOwnerAndGroup_data();
    void replacedFileKeepsModeOwnerAndGroup();
    void newFileFollowsTheUmask_data();
    void newFileFollowsTheUmask();
    void progressIsReportedAndCancelLeavesTheTarget_data();
    void progressIsReportedAndCancelLeavesTheTarget();
};

void TestPackageWriter::workedExampleGivesExactlyItsBytes()
{
    // Two patches with different data lengths, numbers and filler bytes. Their lengths of 300 and
    // 77 make both block offsets easy to check by hand.
    const QByteArray firstData = patternData(300, 1);
    const QByteArray secondData = patternData(77, 2);
    const QString firstPatch = path(QStringLiteral("first.wlt"));
    const QString secondPatch = path(QStringLiteral("second.wlt"));
    QVERIFY(writeFile(firstPatch, patchBytes(5, 0x00020001, firstData, '\x5A')));
    QVERIFY(writeFile(secondPatch, patchBytes(12, 3, secondData, '\xA5')));

    TGraphicPack pack;
    pack.AddFromFile(firstPatch);
    pack.AddFromFile(secondPatch);
    const QString target = path(QStringLiteral("example.zmr"));
    pack.SaveToFile(target);

    // The first 64 bytes are laid out as follows. The 16-byte header holds the magic, version 1.0,
    // activity 0, reserved 0 and a count of 2, all little-endian. Two 16-byte entries follow, each
    // holding PicNo, activity 7F80, PitData, Offset and Size. Then comes the 16-byte author block.
    // The first entry reads PicNo 5, PitData 0x00020001, offset 0x40 = 64 and size 0x12C = 300.
    // The second reads PicNo 12, PitData 3, offset 0x16C = 364 and size 0x4D = 77.
    const QByteArray records = QByteArray::fromHex("574C5453"
                                                   "01"
                                                   "00"
                                                   "0000"
                                                   "00000000"
                                                   "02000000"
                                                   "0500"
                                                   "7F80"
                                                   "01000200"
                                                   "40000000"
                                                   "2C010000"
                                                   "0C00"
                                                   "7F80"
                                                   "03000000"
                                                   "6C010000"
                                                   "4D000000"
                                                   "4B6F7276656CAE205A4D522046696C65");
    QCOMPARE(records.size(), 64);
    const QByteArray file = readFile(target);
    // 64 bytes of records, plus 300 and 77 bytes of data, make 441. The blocks follow the author
    // block in import order and have no padding between them.
    QCOMPARE(file.size(), 441);
    QCOMPARE(file.left(64).toHex(' '), records.toHex(' '));
    QCOMPARE(file.mid(64, 300), firstData);
    QCOMPARE(file.mid(364, 77), secondData);

    // The save writes the offsets it computed back into the entries the package holds, so GetItem
    // now returns 64 and 364 instead of the 0 they had after import.
    TPictureEntry first{}, second{};
    pack.GetItem(0, first);
    pack.GetItem(1, second);
    QCOMPARE(first.Offset, 64u);
    QCOMPARE(second.Offset, 364u);

    // Writing the same package again gives the same file.
    const QString again = path(QStringLiteral("again.zmr"));
    // A second save of the same package recomputes the same offsets, so the two files must match
    // byte for byte.
    pack.SaveToFile(again);
    QCOMPARE(readFile(again), file);
}

void TestPackageWriter::emptyPackageIsHeaderAndAuthorBlock()
{
    TGraphicPack pack;
    const QString target = path(QStringLiteral("empty.zmr"));
    pack.SaveToFile(target);
    // With no pictures there is no entry table: the file is the 16-byte header, with Count 0,
    // followed directly by the 16-byte author block.
    QCOMPARE(readFile(target).toHex(' '), QByteArray::fromHex("574C5453010000000000000000000000"
                                                              "4B6F7276656CAE205A4D522046696C65")
                                              .toHex(' '));
}

// With n pictures the first block starts at 16 + 16n + 16 = 32 + 16n. Each later block starts
// where the one before it ends. An empty picture therefore gets the same offset as the block after
// it, or the end of the file if it comes last. For example, sizes 3, 0, 4 give 80, 83, 83.
void TestPackageWriter::layoutAndOffsets_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<QList<quint32>>("expectedOffsets");

    QTest::newRow("one empty picture") << QList<int>{0} << QList<quint32>{48};
    QTest::newRow("empty picture first") << QList<int>{0, 5} << QList<quint32>{64, 64};
    QTest::newRow("empty picture last") << QList<int>{5, 0} << QList<quint32>{64, 69};
    QTest::newRow("only empty pictures") << QList<int>{0, 0, 0} << QList<quint32>{80, 80, 80};
    QTest::newRow("empty picture between") << QList<int>{3, 0, 4} << QList<quint32>{80, 83, 83};
    QTest::newRow("one byte pictures") << QList<int>{1, 1, 1, 1} << QList<quint32>{96, 97, 98, 99};
    QTest::newRow("a larger picture") << QList<int>{70000, 1} << QList<quint32>{64, 70064};
}

void TestPackageWriter::layoutAndOffsets()
{
    QFETCH(QList<int>, sizes);
    QFETCH(QList<quint32>, expectedOffsets);

    TGraphicPack pack;
    QByteArray allData;
    QStringList patches;
    // Each patch is imported into the package and also written to p<i>.wlt, so that the one-pass
    // writer below can copy the same blocks from files.
    for (int i = 0; i < sizes.size(); ++i) {
        const QByteArray data = patternData(sizes[i], i);
        // PitData is 0xA0000000 + i, so that every entry has a different value with its high bit
        // set.
        const QByteArray patch = patchBytes(quint16(i + 1), quint32(0xA0000000 + i), data);
        importPatch(pack, patch);
        patches << path(QStringLiteral("p%1.wlt").arg(i));
        QVERIFY(writeFile(patches.last(), patch));
        allData += data;
    }
    const QString target = path(QStringLiteral("layout.zmr"));
    pack.SaveToFile(target);
    const QByteArray file = readFile(target);

    // The entry table ends at 16 + 16n, the author block takes the next 16 bytes, and the data
    // follows. For sizes {70000, 1} the table ends at 48, the author block at 64, and the file is
    // 64 + 70001 = 70065 bytes.
    const qsizetype tableEnd = 16 + 16 * sizes.size();
    QCOMPARE(file.size(), tableEnd + 16 + allData.size());
    QCOMPARE(uint32At(file, 12), quint32(sizes.size()));
    for (int i = 0; i < sizes.size(); ++i) {
        // In each 16-byte record, Offset is read at byte 8 and Size at byte 12. The whole record
        // must also equal the entry the package now holds, which shows that the save stored the
        // offsets back.
        const QByteArray written = file.mid(16 + 16 * i, 16);
        QCOMPARE(uint32At(written, 8), expectedOffsets[i]);
        QCOMPARE(uint32At(written, 12), quint32(sizes[i]));
        TPictureEntry held{};
        pack.GetItem(quint32(i), held);
        QCOMPARE(written.toHex(' '), bytesOf(held).toHex(' '));
        QCOMPARE(file.mid(expectedOffsets[i], sizes[i]), pack.Blocks()[i]);
    }
    QCOMPARE(file.mid(tableEnd, 16), bytesOf(pack.Author));
    QCOMPARE(file.mid(tableEnd + 16), allData);

    // Written in one pass, each block copied from its patch as zmrpack's build does, the
    // table last: the same bytes.
    const QString onePass = path(QStringLiteral("one-pass.zmr"));
    // The writer calls the callback once for each index. The callback opens that patch, reads its
    // header to get the entry, and asks the output for room for Size bytes before copying that
    // many bytes from just after the patch header. It then returns the entry, which is recorded
    // for the table.
    WritePackageInOnePass(onePass, pack.Header, pack.Author,
                          [&](std::size_t index, PackageOutput &output) {
                              const RegularFileHandle patch(patches[qsizetype(index)]);
                              const TPictureEntry entry = ReadPatchHeader(patch);
                              output.checkRoomFor(entry.Size);
                              output.copyFrom(patch, PatchHeaderSize, entry.Size);
                              return entry;
                          });
    QCOMPARE(readFile(onePass).toHex(' '), file.toHex(' '));
}

// A block that would take the file past 4 GiB - 1 bytes is refused before it is written, and
// so is a block shorter than its entry; either way the package that was there stays, and no
// temporary file is left.
void TestPackageWriter::onePassWriterLeavesTheTargetWhenABlockFails_data()
{
    QTest::addColumn<qint64>("size"); // of the second block, as checked
    QTest::addColumn<int>("written"); // the bytes it then writes
    QTest::addColumn<QByteArray>("type");

    // With a header count of 2, the first block starts at 64 and takes 100 bytes. A second block
    // of 0xFFFFFFFF bytes would end far beyond 4 GiB - 1, so checkRoomFor raises before any of it
    // is written. In the other row, checkRoomFor accepts 10 bytes but only 9 are written, and that
    // raises EWriteError.
    QTest::newRow("block past 4 GiB") << qint64(0xFFFFFFFF) << 0
                                      << typeName<EGraphPackException>();
    QTest::newRow("block shorter than its entry") << qint64(10) << 9 << typeName<EWriteError>();
}

void TestPackageWriter::onePassWriterLeavesTheTargetWhenABlockFails()
{
    QFETCH(qint64, size);
    QFETCH(int, written);
    QFETCH(QByteArray, type);
    const QString target = path(QStringLiteral("old.zmr"));
    // An existing target whose content must still be there, byte for byte, after the failed
    // one-pass write.
    QVERIFY(writeFile(target, "the old package"));
    TPackHeader header = DefaultPackageHeader;
    // The count is 2 so that the callback runs for a second block after the first block's 100
    // bytes have already gone out.
    header.Count = 2;
    const QByteArray data = patternData(100, 1);

    const Raised raised = raisedBy([&] {
        WritePackageInOnePass(target, header, DefaultAuthorBlock,
                              [&](std::size_t index, PackageOutput &output) {
                                  TPictureEntry entry{};
                                  // Index 0 is always a valid 100-byte block. Only the second call
                                  // uses the size and byte count from the row, so the failure
                                  // comes after part of the file has been written.
                                  entry.Size = index == 0 ? 100 : quint32(size);
                                  output.checkRoomFor(entry.Size);
                                  output.write(data.constData(), index == 0 ? 100 : written);
                                  return entry;
                              });
    });
    QCOMPARE(raised.type, type);
    QCOMPARE(readFile(target), QByteArray("the old package"));
    // Only old.zmr remains, so whatever the writer was writing into before the failure has been
    // removed.
    QCOMPARE(entriesOf(FDir->path()), QStringList{QStringLiteral("old.zmr")});
}

void TestPackageWriter::headerAndAuthorAreWrittenAsHeld_data()
{
    QTest::addColumn<quint8>("verMajor");
    QTest::addColumn<quint8>("verMinor");
    QTest::addColumn<quint16>("activity");
    QTest::addColumn<quint32>("reserved");
    QTest::addColumn<QByteArray>("author");
    QTest::addColumn<QByteArray>("expectedHeaderHex");

    // expectedHeaderHex covers the first 12 bytes: the magic, major, minor, activity and reserved,
    // with the two wide fields little-endian. For example, activity 0x80FF is written FF80 and
    // reserved 0xDEADBEEF is written EFBEADDE. Count is checked separately.
    QTest::newRow("version 255.255, 16-character author")
        << quint8(255) << quint8(255) << quint16(0) << 0u << QByteArray("0123456789ABCDEF")
        << QByteArray("574C5453FFFF000000000000");
    QTest::newRow("version 0.0, short author") << quint8(0) << quint8(0) << quint16(0x80FF) << 0u
                                               << QByteArray("Ab\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)
                                               << QByteArray("574C54530000FF8000000000");
    QTest::newRow("reserved word kept, cp1251 author")
        << quint8(2) << quint8(7) << quint16(0x0081) << 0xDEADBEEFu
        << QByteArray("\xC0\xE2\xF2\xEE\xF0 \xAE\0\0\0\0\0\0\0\0\0", 16)
        << QByteArray("574C5453"
                      "02"
                      "07"
                      "8100"
                      "EFBEADDE");
}

void TestPackageWriter::headerAndAuthorAreWrittenAsHeld()
{
    QFETCH(quint8, verMajor);
    QFETCH(quint8, verMinor);
    QFETCH(quint16, activity);
    QFETCH(quint32, reserved);
    QFETCH(QByteArray, author);
    QFETCH(QByteArray, expectedHeaderHex);
    // Author is filled with std::copy of all of author's bytes, so each row must give exactly 16
    // bytes. Anything longer would run past the block.
    QCOMPARE(author.size(), 16);

    TGraphicPack pack;
    const QByteArray data = patternData(9);
    importPatch(pack, patchBytes(0x0102, 0x03040506, data));
    // These header fields are set directly after the import, and the save must write them exactly
    // as they are held.
    pack.Header.VerMajor = verMajor;
    pack.Header.VerMinor = verMinor;
    pack.Header.Activity = activity;
    pack.Header.Reserved = reserved;
    std::copy(author.cbegin(), author.cend(), pack.Author.begin());

    const QString target = path(QStringLiteral("header.zmr"));
    pack.SaveToFile(target);
    const QByteArray file = readFile(target);

    // A 16-byte header, one 16-byte entry, the 16-byte author block and 9 data bytes make 57.
    QCOMPARE(file.size(), 16 + 16 + 16 + 9);
    QCOMPARE(file.left(12).toHex(), expectedHeaderHex.toLower());
    // Count stays 1 from the single import, whatever the other header fields are set to.
    QCOMPARE(file.mid(12, 4), QByteArray::fromHex("01000000"));
    // The entry table starts at byte 16 and the author block follows it, whatever the text.
    QCOMPARE(file.mid(16, 16).toHex(' '),
             QByteArray::fromHex("0201 7F80 06050403 30000000 09000000").toHex(' '));
    QCOMPARE(file.mid(32, 16), author);
    QCOMPARE(file.mid(48), data);
}

void TestPackageWriter::savingOverALongerFileLeavesExactlyTheNewFile()
{
    const QString target = path(QStringLiteral("longer.zmr"));
    // A 100000-byte file is put in place first, so the 58-byte package can only pass if the save
    // leaves nothing of the old file's tail.
    QVERIFY(writeFile(target, QByteArray(100000, 'x')));

    TGraphicPack pack;
    importPatch(pack, patchBytes(3, 4, patternData(10)));
    pack.SaveToFile(target);

    const QByteArray file = readFile(target);
    QCOMPARE(file.size(), 16 + 16 + 16 + 10);
    QCOMPARE(file.left(4), QByteArray("WLTS"));
    QCOMPARE(file.mid(48), patternData(10));
    // No second file, such as a backup or a temporary file, is left beside the target.
    QCOMPARE(entriesOf(FDir->path()), QStringList{QStringLiteral("longer.zmr")});
}

void TestPackageWriter::everySaveRecomputesTheOffsets()
{
    TGraphicPack pack;
    importPatch(pack, patchBytes(1, 1, patternData(10)));
    TPictureEntry entry{};
    pack.GetItem(0, entry);
    QCOMPARE(entry.Offset, 0u); // nothing has been written yet

    pack.SaveToFile(path(QStringLiteral("one.zmr")));
    pack.GetItem(0, entry);
    // One entry: 16 + 16 + 16 = 48.
    QCOMPARE(entry.Offset, 48u);

    importPatch(pack, patchBytes(2, 2, patternData(20)));
    const QString target = path(QStringLiteral("two.zmr"));
    // Adding a second entry moves the table's end by 16, so both offsets must be recomputed. The
    // first block moves from 48 to 64, and the second starts after its 10 bytes, at 74.
    pack.SaveToFile(target);
    const QByteArray file = readFile(target);
    TPictureEntry first{}, second{};
    pack.GetItem(0, first);
    pack.GetItem(1, second);
    QCOMPARE(first.Offset, 64u);
    QCOMPARE(second.Offset, 74u);
    // The two table records in the file must equal the entries the package now holds.
    QCOMPARE(file.mid(16, 32), bytesOf(first) + bytesOf(second));
}

void TestPackageWriter::uncreatableFileIsReported_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("missing folder") << QStringLiteral("missing folder");
    QTest::newRow("target is a directory") << QStringLiteral("directory");
}

void TestPackageWriter::uncreatableFileIsReported()
{
    QFETCH(QString, which);
    QString target;
    // For the directory row the target path is itself a folder, so creating the file fails. The
    // check below shows the save put nothing inside that folder either.
    if (which == QLatin1String("directory")) {
        target = path(QStringLiteral("folder.zmr"));
        QVERIFY(QDir().mkdir(target));
    } else {
        target = path(QStringLiteral("no such folder/package.zmr"));
    }
    verifySaveRefused(target, FDir->path());
    if (which == QLatin1String("directory"))
        QVERIFY(entriesOf(target).isEmpty());
}

void TestPackageWriter::failedWriteLeavesTheExistingFileUntouched_data()
{
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("fileSizeCap");

    // Large blocks go to the file as they are written; small ones wait in the write buffer
    // and fail only when the finished file is flushed.
    QTest::newRow("fails while writing a block") << 100000 << 64 * 1024;
    // The second row makes a file of 64 + 2 × 3000 = 6064 bytes, more than the 4096-byte cap,
    // although neither block alone passes it. The first row's file of 200064 bytes passes the 64
    // KiB cap while the first block is being written.
    QTest::newRow("fails while flushing the end") << 3000 << 4096;
}

void TestPackageWriter::failedWriteLeavesTheExistingFileUntouched()
{
#ifdef Q_OS_UNIX
    QFETCH(int, blockSize);
    QFETCH(int, fileSizeCap);

    const QString target = path(QStringLiteral("kept.zmr"));
    // The old content is 2000 bytes, which is under both caps, so it can be written before the cap
    // is set.
    const QByteArray oldContent = patternData(2000, 42);
    QVERIFY(writeFile(target, oldContent));

    TGraphicPack pack;
    importPatch(pack, patchBytes(1, 1, patternData(blockSize, 1)));
    importPatch(pack, patchBytes(2, 2, patternData(blockSize, 2)));

    Raised raised;
    {
        // The cap holds only inside this scope. The checks and the second save below run without
        // it, and if QSKIP returns from the test, the destructor still lifts the cap.
        const FileSizeCap cap{rlim_t(fileSizeCap)};
        if (!cap.isActive())
            QSKIP("cannot cap the file size of this process");
        raised = raisedBy([&] { pack.SaveToFile(target); });
    }
    QCOMPARE(raised.type, typeName<EWriteError>());
    QCOMPARE(raised.message, QStringLiteral("Stream write error"));
    QCOMPARE(readFile(target), oldContent);
    QCOMPARE(entriesOf(FDir->path()), QStringList{QStringLiteral("kept.zmr")});

    // The offsets worked out before the failure stay in the entries.
    TPictureEntry second{};
    pack.GetItem(1, second);
    // Offsets are computed before the data is written, so the second offset, 64 + blockSize (for
    // example 100064), is already stored when the write fails.
    QCOMPARE(second.Offset, quint32(64 + blockSize));

    // Once there is room again the same package saves normally.
    pack.SaveToFile(target);
    // Two entries: 64 bytes of records followed by both blocks, for example 64 + 6000 = 6064.
    QCOMPARE(readFile(target).size(), 64 + 2 * blockSize);
#else
    QSKIP("needs a per-process file size limit to make a write fail");
#endif
}

void TestPackageWriter::packageTooLargeForItsOffsetsIsRefused_data()
{
    QTest::addColumn<QList<qint64>>("dataLengths");
    QTest::addColumn<bool>("fits");

    // Offsets and sizes in an entry are 32-bit, so the whole file has to fit in 0xFFFFFFFF bytes.
    // One picture adds 48 bytes of records, so data of maxLength - 48 ends exactly at 4 GiB - 1
    // and one byte more does not fit. Two pictures add 64 bytes. An empty second picture adds
    // nothing to the data but 16 bytes to the table, which takes a file that just fit 16 bytes
    // past the limit.
    const qint64 maxLength = 0xFFFFFFFFll; // 4 GiB − 1
    QTest::newRow("one picture, file of 4 GiB - 1") << QList<qint64>{maxLength - 48} << true;
    QTest::newRow("one picture, file of 4 GiB") << QList<qint64>{maxLength - 47} << false;
    QTest::newRow("one picture of 4 GiB - 1") << QList<qint64>{maxLength} << false;
    QTest::newRow("two pictures, file of 4 GiB - 1")
        << QList<qint64>{0x80000000ll, maxLength - 64 - 0x80000000ll} << true;
    QTest::newRow("two pictures of 2 GiB") << QList<qint64>{0x80000000ll, 0x80000000ll} << false;
    QTest::newRow("an empty picture tips it over") << QList<qint64>{maxLength - 48, 0} << false;
}

void TestPackageWriter::packageTooLargeForItsOffsetsIsRefused()
{
    QFETCH(QList<qint64>, dataLengths);
    QFETCH(bool, fits);

    TGraphicPack pack;
    try {
        // Each patch is a 32-byte header plus `length` data bytes, which is why 32 is added.
        for (qint64 length : dataLengths)
            importVirtualPatch(pack, length + 32);
    } catch (const std::bad_alloc &) {
        QSKIP("this machine will not reserve the address space of a 4 GiB package");
    }
    // The held records are taken before the save, so the check after it shows that a refused save
    // did not store any recomputed offsets.
    const QByteArray packageBefore = recordsOf(pack);

    if (fits) {
        // A package that fits gets as far as creating the file; a missing folder stops it
        // there, before gigabytes are written.
        const QString target = path(QStringLiteral("no such folder/big.zmr"));
        // EFCreateError here shows that the size check passed and the writer went on to create the
        // file.
        const Raised raised = raisedBy([&] { pack.SaveToFile(target); });
        QCOMPARE(raised.type, typeName<EFCreateError>());
        return;
    }

    const QString target = path(QStringLiteral("big.zmr"));
    const QByteArray oldContent("the file that was there");
    QVERIFY(writeFile(target, oldContent));
    const Raised raised = raisedBy([&] { pack.SaveToFile(target); });
    QCOMPARE(raised.type, typeName<EGraphPackException>());
    // Only the prefix that packageMessage puts on every package message is compared, so the
    // wording of the size message itself is not fixed by this test.
    QVERIFY2(raised.message.startsWith(packageMessage(QString())), qPrintable(raised.message));
    QCOMPARE(readFile(target), oldContent);
    QCOMPARE(entriesOf(FDir->path()), QStringList{QStringLiteral("big.zmr")});
    QCOMPARE(recordsOf(pack), packageBefore);
}

void TestPackageWriter::headerCountOtherThanTheEntriesIsRefused_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<quint32>("count");

    QTest::newRow("no pictures, counted 1") << 0 << 1u;
    QTest::newRow("two pictures, counted 0") << 2 << 0u;
    QTest::newRow("two pictures, counted 1") << 2 << 1u;
    QTest::newRow("two pictures, counted 3") << 2 << 3u;
    // The largest 32-bit count must be refused like any other mismatch, without being used to size
    // the table.
    QTest::newRow("two pictures, counted 2^32 - 1") << 2 << 0xFFFFFFFFu;
}

// The header is open to the package's user, who writes it back whole: a Count that is not the
// number of entries would place the table's end and every block wrongly for a reader, so the
// save is refused before the file is touched, and the package keeps its offsets.
void TestPackageWriter::headerCountOtherThanTheEntriesIsRefused()
{
    QFETCH(int, pictures);
    QFETCH(quint32, count);

    TGraphicPack pack;
    for (int i = 0; i < pictures; ++i)
        addPicture(pack, quint16(i + 1), quint32(i), 10 * (i + 1));
    pack.Header.Count = count;
    const QByteArray packageBefore = snapshot(pack);
    const QString target = path(QStringLiteral("set.zmr"));
    const QByteArray oldContent("the file that was there");
    QVERIFY(writeFile(target, oldContent));

    const Raised raised = raisedBy([&] { pack.SaveToFile(target); });
    QCOMPARE(raised.type, typeName<EGraphPackException>());
    // The message gives the header's Count first and the number of entries second.
    QCOMPARE(raised.message,
             packageMessage(QStringLiteral("Число картинок в заголовке пакета (%1) не совпадает "
                                           "с числом записей (%2)")
                                .arg(count)
                                .arg(pictures)));
    QCOMPARE(readFile(target), oldContent);
    QCOMPARE(entriesOf(FDir->path()), QStringList{QStringLiteral("set.zmr")});
    QCOMPARE(snapshot(pack), packageBefore);

    // With the count put right, the same package is written as a file a reader accepts.
    pack.Header.Count = quint32(pictures);
    pack.SaveToFile(target);
    PackageReader reader(target);
    QCOMPARE(reader.header().Count, quint32(pictures));
    qsizetype entriesRead = 0;
    reader.readEntries(
        [&](std::span<const TPictureEntry> entries) { entriesRead += qsizetype(entries.size()); });
    QCOMPARE(entriesRead, qsizetype(pictures));
}

void TestPackageWriter::targetThatIsNoRegularFileIsRefused_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("throughLink");

    // Each kind of node is tried twice, once named directly and once through a symbolic link to
    // it, making six rows.
    for (const Kind kind : {Kind::Fifo, Kind::Socket, Kind::Device}) {
        QTest::addRow("%s", kindName(kind)) << kind << false;
        QTest::addRow("symbolic link to a %s", kindName(kind)) << kind << true;
    }
}

// The node is refused before anything is written, so it stays as it was; a writer that
// replaced it would leave a regular file (as root, even in place of /dev/null).
void TestPackageWriter::targetThatIsNoRegularFileIsRefused()
{
#ifdef Q_OS_UNIX
    QFETCH(Kind, kind);
    QFETCH(bool, throughLink);

    const QString node = path(QStringLiteral("node.zmr"));
    // makeNode returns a non-empty reason when the node cannot be made on this system, for example
    // a device node without the rights to make one, and the test is skipped.
    if (const QString why = makeNode(kind, node); !why.isEmpty())
        QSKIP(qPrintable(why));
    const struct stat before = statOf(node);
    QString target = node;
    if (throughLink) {
        target = path(QStringLiteral("link.zmr"));
        QVERIFY(QFile::link(node, target));
    }
    verifySaveRefused(target, FDir->path());
    const struct stat after = statOf(node);
    // The same mode, device number and inode before and after the save show that the node was
    // neither replaced nor changed in type.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_rdev, before.st_rdev);
    QCOMPARE(after.st_ino, before.st_ino);
    if (throughLink)
        QVERIFY(QFileInfo(target).isSymLink());
#else
    QSKIP("needs FIFOs, sockets and device nodes");
#endif
}

void TestPackageWriter::replacedFileKeepsModeOwnerAndGroup_data()
{
    QTest::addColumn<int>("mode");
    // When foreignOwner is false, the file is given to the test's own effective user and group,
    // which needs no special rights.
    QTest::addColumn<bool>("foreignOwner"); // owned by another user and group: needs root
    QTest::addColumn<bool>("throughLink");

    // The rows include a read-only mode, set-group-id bits and an executable mode. A replacement
    // file made with default bits would fail on each of them.
    QTest::newRow("read-only 0444") << 0444 << false << false;
    QTest::newRow("set-group-id 2644") << 02644 << false << false;
    QTest::newRow("private 0600") << 0600 << false << false;
    QTest::newRow("executable 0755") << 0755 << false << false;
    QTest::newRow("another owner and group, 0640") << 0640 << true << false;
    QTest::newRow("another owner and group, set-group-id 2664") << 02664 << true << false;
    QTest::newRow("through a symbolic link, 0604") << 0604 << true << true;
}

void TestPackageWriter::replacedFileKeepsModeOwnerAndGroup()
{
#ifdef Q_OS_UNIX
    QFETCH(int, mode);
    QFETCH(bool, foreignOwner);
    QFETCH(bool, throughLink);
    if (foreignOwner && !isRoot())
        QSKIP("giving a file to another user and group needs root");

    const QString file = path(QStringLiteral("kept.zmr"));
    QVERIFY(writeFile(file, QByteArray(500, 'o')));
    const QByteArray name = QFile::encodeName(file);
    const uid_t owner = foreignOwner ? 12345 : geteuid();
    const gid_t group = foreignOwner ? 23456 : getegid();
    // chown comes before chmod because POSIX lets chown clear the set-user-ID and set-group-ID
    // bits. Done in the other order, the 02644 and 02664 rows could lose their bit before the
    // save.
    QVERIFY(chown(name.constData(), owner, group) == 0);
    QVERIFY(chmod(name.constData(), mode_t(mode)) == 0);
    QCOMPARE(int(statOf(file).st_mode & 07777), mode); // the bits took before the save
    QString target = file;
    if (throughLink) {
        target = path(QStringLiteral("link.zmr"));
        QVERIFY(QFile::link(file, target));
    }

    TGraphicPack pack;
    importPatch(pack, patchBytes(1, 1, patternData(10)));
    QVERIFY(pack.SaveToFile(target));

    const struct stat after = statOf(file);
    QVERIFY(S_ISREG(after.st_mode));
    // The modes are compared as octal strings, so a failure prints readable modes such as 2644.
    QCOMPARE(QString::number(after.st_mode & 07777, 8), QString::number(mode, 8));
    QCOMPARE(after.st_uid, owner);
    QCOMPARE(after.st_gid, group);
    // The save goes through the link to the file it points at, which must now hold the new 58-byte
    // package. The link itself must still be a link.
    QCOMPARE(readFile(file).size(), 58);
    if (throughLink)
        QVERIFY(QFileInfo(target).isSymLink());
#else
    QSKIP("needs POSIX modes and owners");
#endif
}

void TestPackageWriter::newFileFollowsTheUmask_data()
{
    QTest::addColumn<int>("umaskBits");
    QTest::addColumn<int>("expectedMode");

    // A new file gets 0666 with the umask bits taken away: 022 gives 0644, 077 gives 0600, and 002
    // gives 0664.
    QTest::newRow("umask 022") << 022 << 0644;
    QTest::newRow("umask 077") << 077 << 0600;
    QTest::newRow("umask 002") << 002 << 0664;
}

void TestPackageWriter::newFileFollowsTheUmask()
{
#ifdef Q_OS_UNIX
    QFETCH(int, umaskBits);
    QFETCH(int, expectedMode);

    const QString target = path(QStringLiteral("new.zmr"));
    TGraphicPack pack;
    const mode_t old = umask(mode_t(umaskBits));
    const bool saved = pack.SaveToFile(target);
    // The old umask is put back before QVERIFY. A failed check returns from the test, and the
    // process would otherwise keep the test's umask.
    umask(old);
    QVERIFY(saved);
    QCOMPARE(QString::number(statOf(target).st_mode & 07777, 8), QString::number(expectedMode, 8));
#else
    QSKIP("needs POSIX modes");
#endif
}

void TestPackageWriter::progressIsReportedAndCancelLeavesTheTarget_data()
{
    // The callback returns false on the call whose number equals cancelAtCall. Because the count
    // is at least 1 on every call, 0 never matches and the save runs to the end.
    QTest::addColumn<int>("cancelAtCall"); // 0: never cancel
    QTest::addColumn<bool>("targetExists");

    QTest::newRow("runs to the end over an old file") << 0 << true;
    QTest::newRow("runs to the end, new file") << 0 << false;
    QTest::newRow("cancelled before the first byte") << 1 << true;
    QTest::newRow("cancelled inside the large block") << 3 << true;
    QTest::newRow("cancelled at the last report") << 6 << true;
    QTest::newRow("cancelled, no file before") << 3 << false;
}

// Blocks of 5 MiB, 14 MiB and 1 byte: a package of several chunks with reports inside the
// large block.
void TestPackageWriter::progressIsReportedAndCancelLeavesTheTarget()
{
    QFETCH(int, cancelAtCall);
    QFETCH(bool, targetExists);
    constexpr qint64 MiB = 1 << 20;

    TGraphicPack pack;
    for (const qint64 size : {5 * MiB, 14 * MiB, qint64(1)})
        importPatch(pack, patchBytes(quint16(size), 0, patternData(size, int(size % 97))));
    // The records take 16 × 5 = 80 bytes (the header, three entries and the author block), and the
    // data takes 5 MiB + 14 MiB + 1 byte.
    const qint64 fileLength = 16 * 5 + 19 * MiB + 1;
    const QString target = path(QStringLiteral("progress.zmr"));
    const QByteArray oldContent = patternData(3000, 5);
    if (targetExists)
        QVERIFY(writeFile(target, oldContent));

    QList<qint64> written;
    QList<qint64> totals;
    // Each report gives the bytes done so far and the file's total length. Returning false stops
    // the save.
    const bool saved = pack.SaveToFile(target, [&](qint64 done, qint64 total) {
        written.append(done);
        totals.append(total);
        return written.size() != cancelAtCall;
    });

    for (qint64 total : totals)
        QCOMPARE(total, fileLength);
    // The first report comes before any byte is written, so row 1 cancels with nothing written at
    // all.
    QCOMPARE(written.constFirst(), qint64(0));
    for (qsizetype i = 1; i < written.size(); ++i) {
        QVERIFY2(written[i] > written[i - 1], "the count only grows");
        // Every report is strictly larger than the one before it, and no step is more than 4 MiB.
        // A 14 MiB block must therefore be reported on from inside.
        QVERIFY2(written[i] - written[i - 1] <= 4 * MiB, "reports come every few MiB");
    }
    if (cancelAtCall == 0) {
        QVERIFY(saved);
        QCOMPARE(written.constLast(), fileLength);
        // A report falls inside the 14 MiB block, which runs from 5 MiB + 64 on.
        QVERIFY(std::any_of(written.cbegin(), written.cend(), [&](qint64 done) {
            return done > 5 * MiB + 64 && done < 19 * MiB + 64;
        }));
        const QByteArray file = readFile(target);
        QCOMPARE(file.size(), fileLength);
        // The second block starts at 80 + 5 MiB: the 80 bytes of records followed by the first 5
        // MiB block.
        QVERIFY(file.mid(80 + 5 * MiB, 14 * MiB) == pack.Blocks()[1]);
        QCOMPARE(entriesOf(FDir->path()), QStringList{QStringLiteral("progress.zmr")});
        return;
    }
    QVERIFY(!saved);
    // The number of reports equals cancelAtCall, which shows that the callback was not called
    // again after it returned false.
    QCOMPARE(written.size(), cancelAtCall); // no report after the one that cancelled
    if (targetExists) {
        QVERIFY(readFile(target) == oldContent);
        QCOMPARE(entriesOf(FDir->path()), QStringList{QStringLiteral("progress.zmr")});
    } else {
        // When there was no file before, a cancelled save leaves the folder empty: no partial
        // target and no temporary file.
        QVERIFY(entriesOf(FDir->path()).isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestPackageWriter)
#include "tst_package_writer.moc"
