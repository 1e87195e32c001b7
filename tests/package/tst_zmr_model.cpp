// The package in memory: a new package's records, entry access by index with its range
// error, the package error's message, the refused reader, the activity word codec and the
// half exchange, and where each data block will stand in the file.

#include "package/ZMR.h"
#include "support/PatchFixtures.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace PatchFixtures;

namespace {

// The exact texts the package error carries for a refused index and for the reader that is not
// implemented; the tests compare them only after packageMessage has put the package prefix in
// front.
const QString IndexOutOfRangeText = QStringLiteral("Выход индекса за границы диапазона");
const QString NotImplementedText = QStringLiteral("Метод не реализован");

// A package with `count` pictures whose data lengths are 10, 20, 30, ...
void fillPackage(TGraphicPack &pack, int count)
{
    // Picture i gets number 100 + i, PitData 0x1000 + i and pattern i of 10 * (i + 1) bytes, so
    // with a count of 3 the lengths are 10, 20 and 30 and every entry can be told apart by its
    // index.
    for (int i = 0; i < count; ++i)
        importPatch(pack, patchBytes(quint16(100 + i), quint32(0x1000 + i),
                                     patternData(10 * (i + 1), i)));
}

// Spreads a byte over eight profile flags, bit i to flag i, so that a row can give the profiles as
// one hex number: 0x05 sets flags 0 and 2.
TProfileFlags flagsFromBits(quint8 bits)
{
    TProfileFlags flags{};
    for (int i = 0; i < 8; ++i)
        flags[i] = (bits >> i) & 1;
    return flags;
}

} // namespace

class TestPackageModel : public QObject
{
    Q_OBJECT

private slots:
    void newPackageHoldsTheDefaultRecords();

    void getItemAndSetItemByIndex_data();
    void getItemAndSetItemByIndex();
    void getItemReturnsWhatSetItemStored();
    void setItemRefusesAChangedSize();

    void packageErrorMessageIsPrefixCarriageReturnAndText_data();
    void packageErrorMessageIsPrefixCarriageReturnAndText();

    void loadFromFileIsNeverImplemented_data();
    void loadFromFileIsNeverImplemented();

    void encodeActivity_data();
    void encodeActivity();
    void decodeActivity_data();
    void decodeActivity();
    void swapHalves_data();
    void swapHalves();

    void authorBlockAndText_data();
    void authorBlockAndText();

    void dataOffsets_data();
    void dataOffsets();
    void dataOffsetCountsTheTableByHeaderCountModulo32Bits();
};

void TestPackageModel::newPackageHoldsTheDefaultRecords()
{
    // A default-built package is checked byte for byte against its fixed header and author
    // records, and it holds no entries and no blocks.
    const TGraphicPack pack;
    QCOMPARE(bytesOf(pack.Header), QByteArray::fromHex("574C5453010000000000000000000000"));
    QCOMPARE(bytesOf(pack.Author), QByteArray::fromHex("4B6F7276656CAE205A4D522046696C65"));
    QVERIFY(pack.Entries().empty());
    QVERIFY(pack.Blocks().empty());
}

void TestPackageModel::getItemAndSetItemByIndex_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<quint32>("index");
    QTest::addColumn<bool>("inRange");

    // The 0xFFFFFFFF rows make sure the largest unsigned index is refused and does not wrap round
    // to a valid one; an empty package refuses even index 0.
    QTest::newRow("empty, index 0") << 0 << 0u << false;
    QTest::newRow("empty, index 0xFFFFFFFF") << 0 << 0xFFFFFFFFu << false;
    QTest::newRow("one picture, index 0") << 1 << 0u << true;
    QTest::newRow("one picture, index 1") << 1 << 1u << false;
    QTest::newRow("three pictures, index 2") << 3 << 2u << true;
    QTest::newRow("three pictures, index 3") << 3 << 3u << false;
    QTest::newRow("three pictures, index 0xFFFFFFFF") << 3 << 0xFFFFFFFFu << false;
}

void TestPackageModel::getItemAndSetItemByIndex()
{
    QFETCH(int, count);
    QFETCH(quint32, index);
    QFETCH(bool, inRange);

    TGraphicPack pack;
    fillPackage(pack, count);
    const QByteArray before = snapshot(pack);

    // Every field starts with its own nonzero value, so it shows whatever GetItem writes into it.
    TPictureEntry entry{0x1111, 0x2222, 0x33333333, 0x44444444, 0x55555555};
    const Raised getRaised = raisedBy([&] { pack.GetItem(index, entry); });

    if (!inRange) {
        QCOMPARE(getRaised.type, typeName<EGraphPackException>());
        QCOMPARE(getRaised.message, packageMessage(IndexOutOfRangeText));
        // After the refusal, the entry's 16 bytes are expected to be 0xFF and not the values it
        // was given.
        QCOMPARE(bytesOf(entry), QByteArray(16, '\xFF'));

        TPictureEntry replacement{7, 7, 7, 7, 7};
        const Raised setRaised = raisedBy([&] { pack.SetItem(index, replacement); });
        QCOMPARE(setRaised.type, typeName<EGraphPackException>());
        QCOMPARE(setRaised.message, packageMessage(IndexOutOfRangeText));
        // A refused SetItem must leave the whole package as the snapshot recorded it.
        QCOMPARE(snapshot(pack), before);
        return;
    }

    QCOMPARE(getRaised.type, QByteArray("nothing raised"));
    QCOMPARE(entry.PicNo, quint16(100 + index));
    QCOMPARE(entry.PitData, 0x1000 + index);
    QCOMPARE(entry.Size, 10 * (index + 1));

    // Only PicNo and Activity change and Size stays the same, because setItemRefusesAChangedSize
    // shows that a changed Size is refused.
    TPictureEntry changed = entry;
    changed.PicNo = 0xBEEF;
    changed.Activity = 0x8001;
    pack.SetItem(index, changed);
    QCOMPARE(bytesOf(pack.Entries()[index]), bytesOf(changed));
    // The other entries still carry their numbers 100 + index, so SetItem wrote to this index
    // alone.
    for (quint32 other = 0; other < quint32(count); ++other) {
        if (other != index)
            QCOMPARE(pack.Entries()[other].PicNo, quint16(100 + other));
    }
}

void TestPackageModel::getItemReturnsWhatSetItemStored()
{
    TGraphicPack pack;
    fillPackage(pack, 2);
    TPictureEntry given{};
    pack.GetItem(1, given);
    given.PicNo = 0xFFFF;
    given.Activity = 0x7F00; // bits 8 to 14 are stored as given
    given.PitData = 0xCAFEBABE;
    given.Offset = 0x12345678;
    pack.SetItem(1, given);

    TPictureEntry got{};
    pack.GetItem(1, got);
    QCOMPARE(bytesOf(got), bytesOf(given));
}

void TestPackageModel::setItemRefusesAChangedSize()
{
    TGraphicPack pack;
    fillPackage(pack, 2);
    const QByteArray before = snapshot(pack);

    TPictureEntry entry{};
    pack.GetItem(0, entry);
    entry.PicNo = 1;
    // A Size one byte larger than the stored block's length: the error text is not fixed here,
    // only that it is longer than the bare prefix, and the package must stay as it was.
    entry.Size += 1;
    const Raised raised = raisedBy([&] { pack.SetItem(0, entry); });
    QCOMPARE(raised.type, typeName<EGraphPackException>());
    QVERIFY2(raised.message.startsWith(packageMessage(QString())), qPrintable(raised.message));
    QVERIFY(raised.message.size() > packageMessage(QString()).size());
    QCOMPARE(snapshot(pack), before);
}

void TestPackageModel::packageErrorMessageIsPrefixCarriageReturnAndText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expectedUtf8");

    // The expected message is "TGraphicPack:", a carriage return (0x0D), then the text. The
    // literal is split after \x0D because a hex escape would otherwise swallow the letters a, b
    // and c, which are hex digits.
    QTest::newRow("latin") << QStringLiteral("abc")
                           << QByteArray("TGraphicPack:\x0D"
                                         "abc");
    // An empty text leaves only the prefix and the carriage return.
    QTest::newRow("empty") << QString() << QByteArray("TGraphicPack:\x0D");
    QTest::newRow("cyrillic") << QStringLiteral("Несовпадение количества элементов!!!")
                              << QByteArray("TGraphicPack:\x0D"
                                            "Несовпадение количества элементов!!!");
}

void TestPackageModel::packageErrorMessageIsPrefixCarriageReturnAndText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expectedUtf8);

    const Raised raised = raisedBy([&] { RaiseGraphPackError(text); });
    QCOMPARE(raised.type, typeName<EGraphPackException>());
    QCOMPARE(raised.message.toUtf8(), expectedUtf8);
    // The same error is caught again as a std::exception, to check that what() gives the same
    // UTF-8 bytes as the message.
    try {
        RaiseGraphPackError(text);
    } catch (const std::exception &error) {
        QCOMPARE(QByteArray(error.what()), expectedUtf8);
    }
}

void TestPackageModel::loadFromFileIsNeverImplemented_data()
{
    QTest::addColumn<QString>("which");
    // The "empty" row matches none of the branches that follow, so fileName stays an empty string.
    QTest::newRow("a package file this program wrote") << QStringLiteral("written");
    QTest::newRow("a missing file") << QStringLiteral("missing");
    QTest::newRow("a directory") << QStringLiteral("directory");
    QTest::newRow("an empty name") << QStringLiteral("empty");
}

void TestPackageModel::loadFromFileIsNeverImplemented()
{
    QFETCH(QString, which);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    TGraphicPack written;
    fillPackage(written, 2);
    const QString packageFile = dir.filePath(QStringLiteral("written.zmr"));
    // A real package file is written first, so that the "written" row hands LoadFromFile a file
    // this program produced.
    written.SaveToFile(packageFile);

    QString fileName;
    if (which == QLatin1String("written"))
        fileName = packageFile;
    else if (which == QLatin1String("missing"))
        fileName = dir.filePath(QStringLiteral("missing.zmr"));
    else if (which == QLatin1String("directory"))
        fileName = dir.path();

    TGraphicPack pack;
    fillPackage(pack, 3);
    // Setting a different header version makes the snapshot unlike a fresh package, so the
    // comparison after LoadFromFile would show if it reset anything.
    pack.Header.VerMajor = 9;
    const QByteArray before = snapshot(pack);

    const Raised raised = raisedBy([&] { pack.LoadFromFile(fileName); });
    QCOMPARE(raised.type, typeName<EGraphPackException>());
    QCOMPARE(raised.message, packageMessage(NotImplementedText));
    QCOMPARE(snapshot(pack), before);
}

void TestPackageModel::encodeActivity_data()
{
    QTest::addColumn<bool>("global");
    QTest::addColumn<quint8>("profileBits"); // bit i = profile i + 1
    QTest::addColumn<quint16>("expected");

    // Bit 15 holds the global flag and bits 0 to 7 hold profiles 1 to 8. For example, true with
    // 0x7F gives 0x8000 | 0x007F = 0x807F.
    QTest::newRow("imported picture") << true << quint8(0x7F) << quint16(0x807F);
    QTest::newRow("everything off") << false << quint8(0x00) << quint16(0x0000);
    QTest::newRow("everything on") << true << quint8(0xFF) << quint16(0x80FF);
    QTest::newRow("global alone") << true << quint8(0x00) << quint16(0x8000);
    QTest::newRow("profile 1 alone") << false << quint8(0x01) << quint16(0x0001);
    QTest::newRow("profile 8 alone") << false << quint8(0x80) << quint16(0x0080);
    QTest::newRow("odd profiles") << false << quint8(0x55) << quint16(0x0055);
    QTest::newRow("even profiles, global") << true << quint8(0xAA) << quint16(0x80AA);
}

void TestPackageModel::encodeActivity()
{
    QFETCH(bool, global);
    QFETCH(quint8, profileBits);
    QFETCH(quint16, expected);
    QCOMPARE(EncodeActivity(global, flagsFromBits(profileBits)), expected);
}

void TestPackageModel::decodeActivity_data()
{
    QTest::addColumn<quint16>("activity");
    QTest::addColumn<bool>("expectedGlobal");
    QTest::addColumn<quint8>("expectedProfileBits");

    // Decoding ignores bits 8 to 14, so 0x7F00 gives global false and no profiles.
    QTest::newRow("bits 8 to 14 only") << quint16(0x7F00) << false << quint8(0x00);
    QTest::newRow("global and profile 1") << quint16(0x8001) << true << quint8(0x01);
    QTest::newRow("imported picture") << quint16(0x807F) << true << quint8(0x7F);
    QTest::newRow("profile 8 alone") << quint16(0x0080) << false << quint8(0x80);
    QTest::newRow("all bits") << quint16(0xFFFF) << true << quint8(0xFF);
    QTest::newRow("zero") << quint16(0x0000) << false << quint8(0x00);
}

void TestPackageModel::decodeActivity()
{
    QFETCH(quint16, activity);
    QFETCH(bool, expectedGlobal);
    QFETCH(quint8, expectedProfileBits);

    // Start from the opposite of the answer so that every flag must be written.
    bool global = !expectedGlobal;
    TProfileFlags profiles = flagsFromBits(quint8(~expectedProfileBits));
    DecodeActivity(activity, global, profiles);
    QCOMPARE(global, expectedGlobal);
    QCOMPARE(profiles, flagsFromBits(expectedProfileBits));

    // Decoding and encoding again drops bits 8 to 14 and nothing else.
    QCOMPARE(EncodeActivity(global, profiles), quint16(activity & 0x80FF));
}

void TestPackageModel::swapHalves_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<quint32>("expected");

    // SwapHalves exchanges the upper and lower 16 bits, so 0x12345678 becomes 0x56781234, and
    // swapping twice gives the value back.
    QTest::newRow("example") << 0x12345678u << 0x56781234u;
    QTest::newRow("low half set") << 0x0000FFFFu << 0xFFFF0000u;
    QTest::newRow("one") << 0x00000001u << 0x00010000u;
    QTest::newRow("top bit") << 0x80000000u << 0x00008000u;
    QTest::newRow("zero") << 0u << 0u;
    QTest::newRow("all ones") << 0xFFFFFFFFu << 0xFFFFFFFFu;
}

void TestPackageModel::swapHalves()
{
    QFETCH(quint32, value);
    QFETCH(quint32, expected);
    QCOMPARE(SwapHalves(value), expected);
    QCOMPARE(SwapHalves(SwapHalves(value)), value);
}

void TestPackageModel::dataOffsets_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<QList<quint32>>("expectedOffsets"); // indexes 0 .. count

    // The 16-byte header and the 16-byte author record take 32 bytes, and then comes a 16-byte
    // table entry per picture. Block i starts at 32 + 16 * count plus the sizes before it, and
    // index count gives the end. For sizes 300 and 77 that is 32 + 32 = 64, then 364, then 441.
    QTest::newRow("no pictures") << QList<int>{} << QList<quint32>{32};
    QTest::newRow("one picture") << QList<int>{300} << QList<quint32>{48, 348};
    QTest::newRow("worked example") << QList<int>{300, 77} << QList<quint32>{64, 364, 441};
    // Five entries put the first block at 32 + 80 = 112, and each empty picture leaves the next
    // offset unchanged.
    QTest::newRow("empty pictures")
        << QList<int>{0, 5, 0, 0, 7} << QList<quint32>{112, 112, 117, 117, 117, 124};
}

void TestPackageModel::dataOffsets()
{
    QFETCH(QList<int>, sizes);
    QFETCH(QList<quint32>, expectedOffsets);

    TGraphicPack pack;
    for (int size : sizes)
        importPatch(pack, patchBytes(1, 2, patternData(size)));
    for (quint32 index = 0; index < quint32(expectedOffsets.size()); ++index)
        QCOMPARE(pack.GetDataOffset(index), expectedOffsets[index]);
}

void TestPackageModel::dataOffsetCountsTheTableByHeaderCountModulo32Bits()
{
    TGraphicPack pack;
    importPatch(pack, patchBytes(1, 2, patternData(100)));
    importPatch(pack, patchBytes(1, 2, patternData(50)));

    pack.Header.Count = 0x10000000; // a table of 2^32 bytes wraps to nothing
    // With the table counted as nothing, block 0 starts at 32, and index 2 adds 100 + 50 to give
    // 182.
    QCOMPARE(pack.GetDataOffset(0), 32u);
    QCOMPARE(pack.GetDataOffset(2), 182u);

    pack.Header.Count = 0x0FFFFFFF; // 2^32 − 16 + 32 wraps to 16
    // The table wraps to a start of 16, and block 1 follows the first block's 100 bytes, which
    // gives 116.
    QCOMPARE(pack.GetDataOffset(1), 116u);
}

void TestPackageModel::authorBlockAndText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("shown");
    // The author text goes into a 16-byte block with zeros after it, and AuthorText gives it back
    // without those zeros.
    QTest::newRow("two letters") << QStringLiteral("ab") << QByteArray("ab").leftJustified(16, '\0')
                                 << QStringLiteral("ab");
    QTest::newRow("empty") << QString() << QByteArray(16, '\0') << QString();
    QTest::newRow("sixteen, no terminator")
        << QStringLiteral("Korvel® ZMR File")
        << QByteArray::fromHex("4B6F7276656CAE205A4D522046696C65")
        << QStringLiteral("Korvel® ZMR File");
    QTest::newRow("Cyrillic, one byte each")
        << QStringLiteral("Иван") << QByteArray::fromHex("C8E2E0ED").leftJustified(16, '\0')
        << QStringLiteral("Иван");
    // Nineteen characters keep only their first 16 bytes, and the block then has no zero byte at
    // all.
    QTest::newRow("longer text is cut at 16 bytes")
        << QStringLiteral("0123456789abcdefXYZ") << QByteArray("0123456789abcdef")
        << QStringLiteral("0123456789abcdef");
}

void TestPackageModel::authorBlockAndText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, block);
    QFETCH(QString, shown);
    const TAuthorBlock author = AuthorBlock(text);
    // Both sides are compared as spaced hex, so a failure shows which byte differs.
    QCOMPARE(QByteArray(author.data(), qsizetype(author.size())).toHex(' '), block.toHex(' '));
    QCOMPARE(AuthorText(author), shown);
}

QTEST_GUILESS_MAIN(TestPackageModel)
#include "tst_zmr_model.moc"
