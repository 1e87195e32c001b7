// zmrpack's JSON manifest: the packages `build --manifest` makes against bytes laid out by the
// test, the refusal of malformed manifests by the path of their key, and `list --json` read
// back by Qt's JSON parser.

#include "support/PackageBytes.h"
#include "support/Sanitizers.h"
#include "support/ZmrpackProcess.h"
#include "support/ZmrpackTest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace PackageBytes;

namespace {

// Runs the zmrpack binary through the ZmrpackTest harness against patch files that prepare lays
// out in the test folder. Data functions pair each manifest with the package bytes that
// PackageBytes builds, or with the message start and exit code a refusal must give. The test
// functions write the manifest, run `build` or `list --json`, and compare the output file byte for
// byte, or check the error text and that the folder is unchanged. Listings are checked against the
// entries that entriesOf reads from the same bytes. PictureA and PictureB are the shared pictures
// most rows expect back.
const Picture PictureA{5, 0x807F, 0x00020001, QByteArray(300, 'a')};
const Picture PictureB{12, 0x807F, 3, QByteArray(77, 'b')};
const QByteArray OldContent = "an old package that must stay";

// Works on its own copy, so the shared constants stay as they are and can be reused with other
// numbers in the same row.
Picture withNumberAndActivity(Picture picture, quint16 number, quint16 activity)
{
    picture.number = number;
    picture.activity = activity;
    return picture;
}

// Hidden entries are included and the list is sorted by name, so a leftover temporary or partial
// output file shows up as a difference between two calls.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

// Each slot with a _data twin is run once per row that QTest::newRow adds there, and every row
// reads the files written in prepare by their relative names.
class TestZmrpackManifest : public ZmrpackTest
{
    Q_OBJECT

private slots:
    void manifestBuildsTheDescribedPackage_data();
    void manifestBuildsTheDescribedPackage();
    void malformedManifestIsRefusedByItsKey_data();
    void malformedManifestIsRefusedByItsKey();
    void manifestThatCannotBeReadFails_data();
    void manifestThatCannotBeReadFails();
    void patchesAndManifestTogetherAreAWrongCommandLine();

    void listJsonIsTheManifestWithTheLayout();
    void listJsonEscapesTheAuthorForJsonAndTerminals_data();
    void listJsonEscapesTheAuthorForJsonAndTerminals();
    void listJsonOfABrokenPackagePrintsNothing();
    void listJsonMemoryDoesNotGrowWithTheTable();

private:
    // The folder holds the patch files the data rows name by path, so their names and contents
    // must match the expected packages and messages below.
    void prepare() override;
};

void TestZmrpackManifest::prepare()
{
    // The subfolder gives the relative-path row a second folder to resolve from, and gives the two
    // "is a directory" rows something to open that is not a file.
    QVERIFY(QDir(FDir->path()).mkdir("sub"));
    writeFile("a.wlt", patchBytes(PictureA));
    writeFile("b.wlt", patchBytes(PictureB));
    // The percent signs check that a patch name is put into a message as it stands, without
    // QString::arg replacing %2 or %3.
    writeFile("%3 %2.wlt", patchBytes(PictureA));
    // The space and the non-ASCII letter check that file names pass through unaltered. Its picture
    // is pictureC in the data rows, with activity 807F.
    writeFile("sub/c d ж.wlt", patchBytes(0x1234, 0xCAFEF00D, "ccc", '\xEE'));
    // A patch with no picture data lets a picture of size 0 sit between two others at the same
    // offset.
    writeFile("empty.wlt", patchBytes(7, 8, {}));
    // The file is too short to hold a patch header, so reading it must fail with an I/O error
    // rather than a manifest error.
    writeFile("short.wlt", QByteArray(31, 's'));
}

// clang-format off
void TestZmrpackManifest::manifestBuildsTheDescribedPackage_data()
{
    QTest::addColumn<QString>("manifestName");
    QTest::addColumn<QByteArray>("manifest");  // "$DIR" stands for the test's folder
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected");

    // The manifest never names this activity, so the row expects the build to give 807F to
    // pictures whose activity is missing.
    const Picture pictureC{0x1234, 0x807F, 0xCAFEF00D, "ccc"};
    const Picture headerOnly{7, 0x807F, 8, {}};

    QTest::newRow("no keys: a new package without pictures")
        << "m.json" << QByteArray("{}") << QStringList() << packageBytes({});
    // Version 1.0, activity 0 and the default author are what a build gives when the manifest
    // omits them, so these rows expect them.
    QTest::newRow("patches alone: their numbers, activity 807F")
        << "m.json" << QByteArray(R"({"pictures": [{"patch": "a.wlt"}, {"patch": "b.wlt"}]})")
        << QStringList() << packageBytes({1, 0, 0, 0, Package().author, {PictureA, PictureB}});

    // Number "080F" replaces PictureA's 5. "80ff" is accepted in lower case. The third picture
    // keeps its patch's number and the default activity 807F.
    Package edited{2, 1, 0x8003, 0, QByteArray::fromHex("C8E2E0ED") + QByteArray(12, '\0'),
                   {withNumberAndActivity(PictureA, 0x080F, 0x0000),
                    withNumberAndActivity(PictureB, 12, 0x80FF), PictureA}};
    QTest::newRow("numbers and activities in hexadecimal strings")
        << "m.json"
        << QByteArray(R"({"author": "Иван", "version": "2.1", "activity": "8003",
                          "pictures": [{"patch": "a.wlt", "number": "080F", "activity": "0000"},
                                       {"activity": "80ff", "patch": "b.wlt"},
                                       {"patch": "a.wlt"}]})")
        << QStringList() << packageBytes(edited);
    // The same package as the hex row: 32771 = 0x8003, 2063 = 0x080F, 33023 = 0x80FF, and 32895 =
    // 0x807F is the default given explicitly.
    QTest::newRow("numbers and activities as JSON integers")
        << "m.json"
        << QByteArray(R"({"author": "Иван", "version": "2.1", "activity": 32771,
                          "pictures": [{"patch": "a.wlt", "number": 2063, "activity": 0},
                                       {"patch": "b.wlt", "activity": 33023},
                                       {"patch": "a.wlt", "activity": 32895}]})")
        << QStringList() << packageBytes(edited);

    // Activity "FF" is read as 0x00FF and "000080FF" as 0x80FF, so leading zeros beyond four
    // digits are accepted as long as the value fits in 16 bits.
    Package limits{255, 255, 0x80FF, 0, QByteArray(16, '\0'),
                   {withNumberAndActivity(PictureA, 0xFFFF, 0x8000),
                    withNumberAndActivity(headerOnly, 0, 0x00FF),
                    withNumberAndActivity(PictureB, 0xFFFF, 0x80FF)}};
    QTest::newRow("limits: number FFFF and 0, activities 8000, 00FF, 80FF, empty author")
        << "m.json"
        << QByteArray(R"({"author": "", "version": "255.255", "activity": "80FF",
                          "pictures": [{"patch": "a.wlt", "number": "FFFF", "activity": "8000"},
                                       {"patch": "empty.wlt", "number": 0, "activity": "FF"},
                                       {"patch": "b.wlt", "number": 65535,
                                        "activity": "000080FF"}]})")
        << QStringList() << packageBytes(limits);

    // Sixteen letters fill the whole author field, so no zero byte is left to end it. The refusal
    // of seventeen letters is in the malformed-manifest rows.
    Package sixteen;
    sixteen.author = QByteArray::fromHex("C0C1C2C3C4C5A8C6C7C8C9CACBCCCDCE");
    QTest::newRow("author of 16 characters, no terminator")
        << "m.json" << QByteArray(R"({"author": "АБВГДЕЁЖЗИЙКЛМНО"})") << QStringList()
        << packageBytes(sixteen);

    // Version "3.4" is the package's 3 and 4. The option value "0x8001" and the "$8001" of the
    // next row both give activity 0x8001.
    Package overridden{3, 4, 0x8001, 0, QByteArray("Z") + QByteArray(15, '\0'), {PictureB}};
    QTest::newRow("--author, --version and --activity win over the manifest")
        << "m.json"
        << QByteArray(R"({"author": "Иван", "version": "2.1", "activity": "8003",
                          "pictures": [{"patch": "b.wlt"}]})")
        << QStringList{"--author", "Z", "--version", "3.4", "--activity", "0x8001"}
        << packageBytes(overridden);
    // Only activity is overridden here. Author and version come from this manifest, which already
    // holds the option values of the previous row, so the expected package is the same.
    QTest::newRow("one option overrides, the others stay the manifest's")
        << "m.json"
        << QByteArray(R"({"author": "Z", "version": "3.4", "activity": "8003",
                          "pictures": [{"patch": "b.wlt"}]})")
        << QStringList{"--activity", "$8001"} << packageBytes(overridden);

    // "../a.wlt" and "c d ж.wlt" resolve from sub, where the manifest lies, not from the working
    // folder. $DIR is replaced with the absolute folder before the run.
    QTest::newRow("paths relative to the manifest's folder, and absolute")
        << "sub/m.json"
        << QByteArray(R"({"pictures": [{"patch": "../a.wlt"}, {"patch": "c d ж.wlt"},
                                       {"patch": "$DIR/b.wlt"}]})")
        << QStringList()
        << packageBytes({1, 0, 0, 0, Package().author, {PictureA, pictureC, PictureB}});

    // Three entries make a 32 + 3 × 16 = 80 byte header, so A starts at 80, the empty patch and B
    // both at 380. pitData shows the stored value with its halves swapped: PictureA's 0x00020001
    // is "00010002", B's 3 is "30000", and the empty patch's 8 is 0x00080000 = 524288.
    QTest::newRow("PIT data, offsets and sizes that agree with the patches")
        << "m.json"
        << QByteArray(R"({"pictures": [
               {"patch": "a.wlt", "pitData": "00010002", "offset": 80, "size": 300},
               {"patch": "empty.wlt", "pitData": 524288, "offset": 380, "size": 0},
               {"patch": "b.wlt", "pitData": "30000", "offset": 380, "size": 77}]})")
        << QStringList()
        << packageBytes({1, 0, 0, 0, Package().author, {PictureA, headerOnly, PictureB}});

    // Plain JSON is read as it comes, a chunk at a time; other forms go to Qt's reader.
    QByteArray many = R"({"pictures": [)";
    // Built in step with the JSON text, so each picture i expects number i and activity i % 256
    // from a.wlt when i % 3 == 0, and from the c patch otherwise.
    Package manyPictures;
    for (int i = 0; i < 5000; ++i) {
        const bool a = i % 3 == 0;
        // Number i is given as four hex digits. Every seventh picture gets trailing blanks and a
        // tab after its closing brace, so whitespace can fall at a read boundary.
        many += QStringLiteral(R"(%1{"patch": "%2", "number": "%3", "activity": %4}%5)")
                    .arg(i == 0 ? "" : ",\n ", a ? "a.wlt" : "sub/c d ж.wlt")
                    .arg(i, 4, 16, QLatin1Char('0'))
                    .arg(i % 256)
                    .arg(i % 7 == 0 ? "  \t" : "")
                    .toUtf8();
        manyPictures.pictures.append(
            withNumberAndActivity(a ? PictureA : pictureC, quint16(i), quint16(i % 256)));
    }
    many += "]}";
    // Each picture line takes roughly 60 to 75 bytes, so 5,000 of them are well past the 64 KiB
    // first read the refusal rows name.
    QTest::newRow("5,000 pictures, more than one read of the manifest holds")
        << "m.json" << many << QStringList() << packageBytes(manyPictures);
    QTest::newRow("escapes, fractions and exponents, as Qt's reader reads them")
        << "m.json"
        << QByteArray(R"({"author": "\u0418\u0432\u0430\u043d", "version": "2\u002e1",
                          "activity": 3.2771e4,
                          "pictures": [{"patch": "\u0061.wlt", "number": 2063.0,
                                        "activity": "0000"},
                                       {"activity": "80ff", "patch": "b.wlt"},
                                       {"patch": "sub\/..\/a.wlt"}]})")
        << QStringList() << packageBytes(edited);
}
// clang-format on

void TestZmrpackManifest::manifestBuildsTheDescribedPackage()
{
    QFETCH(QString, manifestName);
    QFETCH(QByteArray, manifest);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);
    // QFETCH gives a local copy, so replace changes only this run's manifest. QFile::encodeName
    // gives the path in the bytes the file system uses.
    writeFile(manifestName, manifest.replace("$DIR", QFile::encodeName(FDir->path())));
    // An existing output file proves the build replaces it, where the refusal tests prove it is
    // kept.
    writeFile("out.zmr", OldContent);

    const auto run = zmrpack(QStringList{"build", "--manifest", manifestName, "-o", "out.zmr"}
                             + options);
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // Hex text makes a failing comparison show readable bytes instead of raw binary.
    QCOMPARE(readFile("out.zmr").toHex(), expected.toHex());
}

void TestZmrpackManifest::malformedManifestIsRefusedByItsKey_data()
{
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("where");  // what the message starts with, after "m.json: "
    QTest::addColumn<QString>("reason"); // a part of the rest

    // Builds a row from its five values, so each refusal case below fits on one or two lines.
    const auto row = [](const char *name, const QByteArray &manifest, int exitCode,
                        const QString &where, const QString &reason) {
        QTest::newRow(name) << manifest << exitCode << where << reason;
    };
    // A value longer than this is shown as its first 40 characters and an ellipsis, which keeps
    // the message on one short line.
    constexpr int ShownCharacters = 40; // of a long value in a message
    const QByteArray fourPictures = R"({"pictures": [{"patch": "a.wlt"}, {"patch": "a.wlt"},
                                                     {"patch": "a.wlt"}, )";

    // Exit code 2 marks a manifest that is refused. The I/O faults near the end expect 1.
    row("not JSON", "{\"author\": }", 2, "line 1, column ", "in the JSON text");
    row("JSON cut short", "{\"pictures\": [\n{\"patch\": \"a.wlt\"}", 2, "line 2, column ",
        "in the JSON text");
    row("an empty file", "", 2, "line 1, column 1: ", "in the JSON text");
    row("an array for a document", "[]", 2, "the document is an array", "expected an object");
    row("unknown key", R"({"autor": "x"})", 2, "autor: ", "unknown key");
    row("unknown key of a picture", R"({"pictures": [{"patch": "a.wlt", "picNo": 1}]})", 2,
        "pictures[0].picNo: ", "unknown key");
    row("author of 17 characters", R"({"author": "АБВГДЕЁЖЗИЙКЛМНОП"})", 2,
        "author: ", "has 17 characters, at most 16 fit");
    row("author the code page cannot hold", R"({"author": "Ωmega"})", 2,
        "author: ", "\"Ω\" (U+03A9) does not exist in code page 1251");
    row("author as a number", R"({"author": 1})", 2, "author: ", "expected a string");
    row("version as a number", R"({"version": 2.1})", 2, "version: ", "MAJOR.MINOR");
    row("version out of range", R"({"version": "1.256"})", 2,
        "version: ", "each part must be 0 to 255");
    row("version malformed", R"({"version": "1"})", 2, "version: ", "not of the form");
    row("package activity with bit 8", R"({"activity": "0100"})", 2,
        "activity: ", "sets some of bits 8 to 14");
    row("package activity null", R"({"activity": null})", 2,
        "activity: ", "null, expected hexadecimal digits");
    row("pictures as an object", R"({"pictures": {"patch": "a.wlt"}})", 2,
        "pictures: ", "expected an array");
    row("picture as a string", R"({"pictures": [{"patch": "a.wlt"}, "b.wlt"]})", 2,
        "pictures[1]: ", "a string, expected an object");
    // The three pictures before it are valid, so the index in the key path, [3], shows that
    // counting starts at 0.
    row("picture activity with bits 8 to 14, fourth picture",
        fourPictures + R"({"patch": "a.wlt", "activity": "7F7F"}]})", 2,
        "pictures[3].activity: ", "\"7F7F\" sets some of bits 8 to 14");
    row("picture activity with bit 14 as an integer",
        R"({"pictures": [{"patch": "a.wlt", "activity": 16384}]})", 2,
        "pictures[0].activity: ", "16384 sets some of bits 8 to 14");
    // "18000" is 0x18000 = 98304, one bit past 16.
    row("picture activity of 17 bits", R"({"pictures": [{"patch": "a.wlt", "activity": "18000"}]})",
        2, "pictures[0].activity: ", "does not fit in 16 bits");
    row("patch missing", R"({"pictures": [{"number": "0001"}]})", 2,
        "pictures[0].patch: ", "missing");
    row("patch empty", R"({"pictures": [{"patch": ""}]})", 2, "pictures[0].patch: ", "empty");
    row("patch as a list", R"({"pictures": [{"patch": ["a.wlt"]}]})", 2,
        "pictures[0].patch: ", "an array, expected a string");
    // The character position is counted from 0: U+0000 follows "a" at index 1, and in the patch
    // row it follows the five characters of "a.wlt" at index 5. The value is shown escaped as
    // \x00.
    row("author holding U+0000", R"({"author": "a\u0000b"})", 2,
        "author: ", "\"a\\x00b\" holds U+0000 at character 1");
    row("patch holding U+0000", R"({"pictures": [{"patch": "a.wlt\u0000.junk"}]})", 2,
        "pictures[0].patch: ", "\"a.wlt\\x00.junk\" holds U+0000 at character 5");
    row("number holding U+0000", R"({"pictures": [{"patch": "a.wlt", "number": "1\u0000"}]})", 2,
        "pictures[0].number: ", "holds U+0000 at character 1");
    row("author ending in a lone surrogate", R"({"author": "ab\ud800"})", 2,
        "author: ", "\"ab\\uD800\" holds a lone surrogate U+D800 at character 2");
    row("author starting with a lone surrogate", R"({"author": "\ud800ab"})", 2,
        "author: ", "\"\\uD800ab\" holds a lone surrogate U+D800 at character 0");
    row("author of a low surrogate alone", R"({"author": "\udc00"})", 2,
        "author: ", "lone surrogate U+DC00");
    row("version holding a lone surrogate", R"({"version": "1.0\ud83d"})", 2,
        "version: ", "lone surrogate U+D83D");
    // Each MiB row checks that a huge value or key is cut to ShownCharacters in the message while
    // the count still names its full length.
    row("author of a MiB", R"({"author": ")" + QByteArray(1 << 20, 'x') + R"("})", 2, "author: ",
        "\"" + QString(ShownCharacters, 'x') + "…\" has 1048576 characters, at most 16 fit");
    row("unknown key of a MiB", R"({")" + QByteArray(1 << 20, 'k') + R"(": 1})", 2,
        QString(ShownCharacters, 'k') + "…: ", "unknown key");
    row("version of a MiB", R"({"version": ")" + QByteArray(1 << 20, '1') + R"("})", 2,
        "version: ", "\"" + QString(ShownCharacters, '1') + "…\" is not of the form MAJOR.MINOR");
    // Hex strings must be bare digits: no "0x", "$", sign, blank or empty string. "10000" is read
    // as hex, 0x10000 = 65536, and 1e10 parses as a number too large for 16 bits.
    const QList<std::pair<QByteArray, QString>> numbers = {
        {"\"10000\"", "does not fit in 16 bits"},
        {"65536", "does not fit in 16 bits"},
        {"-1", "is negative"},
        {"1.5", "is not a whole number"},
        {"\"0x10\"", "is not hexadecimal"},
        {"\"$10\"", "is not hexadecimal"},
        {"\"-1\"", "is not hexadecimal"},
        {"\"\"", "is not hexadecimal"},
        {"\" 10\"", "is not hexadecimal"},
        {"true", "true, expected hexadecimal"},
        {"1e10", "does not fit in 16 bits"},
    };
    for (const auto &[number, reason] : numbers) {
        // addRow formats the row name with the number text, so each entry of the list gets its own
        // row name.
        QTest::addRow("picture number %s", number.constData())
            << R"({"pictures": [{"patch": "a.wlt", "number": )" + number + "}]}" << 2
            << "pictures[0].number: " << reason;
    }
    row("PIT data of 33 bits", R"({"pictures": [{"patch": "a.wlt", "pitData": "100000000"}]})", 2,
        "pictures[0].pitData: ", "does not fit in 32 bits");
    row("offset as a string", R"({"pictures": [{"patch": "a.wlt", "offset": "64"}]})", 2,
        "pictures[0].offset: ", "a string, expected an integer");
    // 4294967296 is 2^32, one past the largest 32-bit value.
    row("size of 33 bits", R"({"pictures": [{"patch": "a.wlt", "size": 4294967296}]})", 2,
        "pictures[0].size: ", "does not fit in 32 bits");
    // a.wlt holds 300 data bytes, so a manifest size of 77 is refused at the second picture.
    row("size the patch contradicts",
        R"({"pictures": [{"patch": "b.wlt"}, {"patch": "a.wlt", "size": 77}]})", 2,
        "pictures[1].size: ", "77, but the patch a.wlt holds 300 bytes");
    row("size the patch contradicts, the patch's name holding %2 and %3",
        R"({"pictures": [{"patch": "%3 %2.wlt", "size": 77}]})", 2,
        "pictures[0].size: ", "77, but the patch %3 %2.wlt holds 300 bytes");
    // The manifest gives pitData in its shown, half-swapped form. a.wlt's shown value is
    // "00010002", so "00020001" disagrees.
    row("PIT data the patch contradicts",
        R"({"pictures": [{"patch": "a.wlt", "pitData": "00020001"}]})", 2,
        "pictures[0].pitData: ", "\"00020001\", but the patch a.wlt holds \"00010002\"");
    // Two entries make a 32 + 2 × 16 = 64 byte header, so the first offset of 64 agrees. The
    // second picture follows a.wlt's 300 bytes at 364.
    row("offset the package contradicts",
        R"({"pictures": [{"patch": "a.wlt", "offset": 64}, {"patch": "b.wlt", "offset": 64}]})", 2,
        "pictures[1].offset: ", "64, but the picture's data starts at byte 364");
    // Exit code 1 separates files that cannot be read from manifests that are refused with 2. The
    // message still names the picture's key path.
    row("patch file missing", R"({"pictures": [{"patch": "a.wlt"}, {"patch": "gone.wlt"}]})", 1,
        "pictures[1].patch: ", "Cannot open file gone.wlt: No such file or directory");
    row("patch that is a folder", R"({"pictures": [{"patch": "sub"}]})", 1,
        "pictures[0].patch: ", "Cannot open file sub: Is a directory");
    row("patch shorter than its header", R"({"pictures": [{"patch": "short.wlt"}]})", 1,
        "pictures[0].patch: ", "short.wlt: Stream read error");

    // Past the first read of the manifest (64 KiB).
    const QByteArray longList = R"({"pictures": [)"
                                + QByteArray(R"({"patch": "a.wlt"},)"
                                             "\n")
                                      .repeated(4000);
    row("JSON cut short after 4,000 pictures", longList, 2,
        "line 4001, column 1: ", "in the JSON text");
    row("a number out of range at the 4,001st picture",
        longList + R"({"patch": "a.wlt", "number": 65536}]})", 2,
        "pictures[4000].number: ", "65536 does not fit in 16 bits");
    // The number fault comes first in the text, yet the unknown top-level key is what is reported,
    // so an unknown key takes precedence over a value fault.
    row("an unknown key before a fault at the 4,001st picture",
        longList + R"({"patch": "a.wlt", "number": 65536}], "pitData": 1})", 2,
        "pitData: ", "unknown key");
}

// Each error names the manifest and the key; nothing is written, the old package stays.
void TestZmrpackManifest::malformedManifestIsRefusedByItsKey()
{
    QFETCH(QByteArray, manifest);
    QFETCH(int, exitCode);
    QFETCH(QString, where);
    QFETCH(QString, reason);
    writeFile("m.json", manifest);
    writeFile("out.zmr", OldContent);
    // Taken after the manifest and old output are written, so the final comparison catches any
    // file the refused build creates or removes.
    const QStringList before = folderEntries(FDir->path());

    const auto run = zmrpack({"build", "--manifest", "m.json", "-o", "out.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    const QString message = QString::fromUtf8(run.err);
    QVERIFY2(message.startsWith("zmrpack: m.json: " + where), run.err);
    QVERIFY2(message.contains(reason), run.err);
    // A refused manifest is a fault of its content, not of the command line, so no usage text
    // follows.
    QVERIFY2(!message.contains("Usage:"), run.err);
    // A single newline means the whole message is one line, even for the MiB-long values.
    QCOMPARE(message.count('\n'), 1);
    QVERIFY2(message.size() < 300, "a message of a line, whatever the value");
    QCOMPARE(readFile("out.zmr"), OldContent);
    QCOMPARE(folderEntries(FDir->path()), before);
}

// clang-format off
void TestZmrpackManifest::manifestThatCannotBeReadFails_data()
{
    QTest::addColumn<QString>("manifest");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing") << "gone.json"
                             << "zmrpack: Cannot open file gone.json: No such file or directory\n";
    // Opening a folder fails just as a missing file does, with exit code 1, before any JSON is
    // read.
    QTest::newRow("a folder") << "sub" << "zmrpack: Cannot open file sub: Is a directory\n";
}
// clang-format on

void TestZmrpackManifest::manifestThatCannotBeReadFails()
{
    QFETCH(QString, manifest);
    QFETCH(QString, message);
    writeFile("out.zmr", OldContent);

    const auto run = zmrpack({"build", "--manifest", manifest, "-o", "out.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.err), message);
    QCOMPARE(readFile("out.zmr"), OldContent);
}

void TestZmrpackManifest::patchesAndManifestTogetherAreAWrongCommandLine()
{
    writeFile("m.json", R"({"pictures": [{"patch": "a.wlt"}]})");
    // Patches given as arguments conflict with a manifest that also lists pictures.
    const auto run = zmrpack({"build", "--manifest", "m.json", "-o", "out.zmr", "b.wlt"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("zmrpack: patches given both as arguments and in the manifest "
                                "m.json"),
             run.err);
    // Unlike the manifest faults, this is a usage error, so the usage text is printed.
    QVERIFY(run.err.contains("Usage: zmrpack build"));
    // The build is refused before anything is written, so the output file is never created.
    QVERIFY(!QFile::exists(path("out.zmr")));
}

// Read by Qt's JSON parser: the package's properties and, per picture, the patch name that
// extract gives it, its number, activity, PIT data as the listing shows it, offset and size.
void TestZmrpackManifest::listJsonIsTheManifestWithTheLayout()
{
    // Version 2.5, activity 0x8003 and a 4-byte author padded with 12 zeros. The middle picture
    // has no data and PIT data with every bit set, so swapping its halves leaves it as it is.
    const Package package{2,
                          5,
                          0x8003,
                          0,
                          QByteArray("Ivan") + QByteArray(12, '\0'),
                          {withNumberAndActivity(PictureA, 0xFFFF, 0),
                           {0x080F, 0x80FF, 0xFFFFFFFF, {}},
                           PictureB}};
    const QByteArray bytes = packageBytes(package);
    writeFile("p.zmr", bytes);

    const auto run = zmrpack({"list", "--json", "p.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    // Comparing the two messages shows the parser's complaint on failure, where a bare check of
    // the error code would not.
    QCOMPARE(error.errorString(), QJsonParseError().errorString());

    const QJsonObject root = document.object();
    // QJsonObject::keys is sorted, so this checks the exact set of keys, not the order the listing
    // prints them in.
    QCOMPARE(root.keys(), QStringList({"activity", "author", "pictures", "version"}));
    QCOMPARE(root["author"].toString(), "Ivan");
    QCOMPARE(root["version"].toString(), "2.5");
    QCOMPARE(root["activity"].toString(), "8003");
    const QJsonArray pictures = root["pictures"].toArray();
    const QList<Entry> entries = entriesOf(bytes);
    QCOMPARE(pictures.size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject picture = pictures[i].toObject();
        QCOMPARE(picture.keys(),
                 QStringList({"activity", "number", "offset", "patch", "pitData", "size"}));
        // The name is the one extract would give this entry, so a listing can be turned back into
        // a manifest for the extracted patches.
        QCOMPARE(picture["patch"].toString(), patchName(i, entries.size(), entries[i].number));
        QCOMPARE(picture["number"].toString(), hexText(entries[i].number, 4));
        QCOMPARE(picture["activity"].toString(), hexText(entries[i].activity, 4));
        // The listing shows PIT data with its 16-bit halves swapped. For example PictureA's stored
        // 0x00020001 is shown as "00010002", the form the build rows give in manifests.
        const quint32 shown = (entries[i].pitData << 16) | (entries[i].pitData >> 16);
        QCOMPARE(picture["pitData"].toString(), hexText(shown, 8));
        QCOMPARE(picture["offset"].toInteger(), qint64(entries[i].offset));
        QCOMPARE(picture["size"].toInteger(), qint64(entries[i].size));
    }
    // patchName gives a one-based index and the hex number: the first of three pictures, number
    // FFFF, is "0001-FFFF.wlt".
    QCOMPARE(pictures[0].toObject()["patch"].toString(), "0001-FFFF.wlt");
    QCOMPARE(pictures[1].toObject()["pitData"].toString(), "FFFFFFFF");
    // PictureB follows the 32-byte header, three 16-byte entries and PictureA's 300 bytes, at byte
    // 380.
    QCOMPARE(pictures[2].toObject()["offset"].toInteger(), qint64(32 + 3 * 16 + 300));
}

void TestZmrpackManifest::listJsonEscapesTheAuthorForJsonAndTerminals_data()
{
    QTest::addColumn<QByteArray>("author");

    // The explicit length of 16 keeps the trailing zero bytes, which a C string literal would
    // otherwise end at the first zero.
    QTest::newRow("quotes and backslashes") << QByteArray("\"a\\b\" \\\"\0\0\0\0\0\0\0\0", 16);
    QTest::newRow("line break and escape") << QByteArray("A\nB\x1B[31mC\0\0\0\0\0\0\0", 16);
    // DEL and 0x98 are raw author bytes. The two output checks below catch either one if it is
    // printed as a control character rather than escaped.
    QTest::newRow("delete and the byte 98")
        << QByteArray("\x7F\x98 \xC8\xE2\xE0\xED\0\0\0\0\0\0\0\0\0", 16);
    QTest::newRow("all 16 bytes Cyrillic")
        << QByteArray::fromHex("C0C1C2C3C4C5A8C6C7C8C9CACBCCCDCE");
}

// The author is read back exactly by a JSON parser, while the printed bytes hold no control
// character a terminal would act on: none below 0x20 but line breaks, no DEL, no C1 control.
void TestZmrpackManifest::listJsonEscapesTheAuthorForJsonAndTerminals()
{
    QFETCH(QByteArray, author);
    Package package;
    package.author = author;
    const QByteArray bytes = packageBytes(package);
    writeFile("p.zmr", bytes);

    const auto run = zmrpack({"list", "--json", "p.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    const QJsonDocument document = QJsonDocument::fromJson(run.out);
    // authorOf reads the author from the same bytes, so the round trip is checked against what the
    // package holds, not against the raw input row.
    QCOMPARE(document["author"].toString(), authorOf(bytes));
    QCOMPARE(document["pictures"].toArray().size(), 0);
    // Only bytes are checked here. UTF-8 encodes C1 controls as two bytes, both at or above 0x20,
    // so the decoded check below is still needed.
    for (const char byte : run.out)
        QVERIFY2((quint8(byte) >= 0x20 && quint8(byte) != 0x7F) || byte == '\n', run.out);
    const QString text = QString::fromUtf8(run.out);
    // Code points 0x80 to 0x9F are the C1 controls, which some terminals act on just as they act
    // on ESC.
    for (const QChar character : text)
        QVERIFY2(character.unicode() < 0x80 || character.unicode() > 0x9F, run.out);
}

void TestZmrpackManifest::listJsonOfABrokenPackagePrintsNothing()
{
    QByteArray bytes = packageBytes({1, 0, 0, 0, Package().author, {PictureA, PictureB}});
    // Dropping the last byte leaves PictureB's 77 data bytes one short of the end.
    bytes.chop(1);
    writeFile("p.zmr", bytes);

    const auto run = zmrpack({"list", "--json", "p.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    // Nothing on standard output means the listing is checked in full before it is printed, so a
    // reader never gets half a JSON document.
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("zmrpack: p.zmr: entry 1 at byte 32: size 77 runs past the end"),
             run.err);
}

// Within an address space of 192 MiB, which a document built in memory (hundreds of MiB
// for 4,194,304 pictures) would burst.
void TestZmrpackManifest::listJsonMemoryDoesNotGrowWithTheTable()
{
    ZMR_SKIP_UNDER_ADDRESS_SANITIZER(Sanitizers::AddressSpaceCapReason);
    // 4,194,304 = 2^22 entries of 16 bytes make a file of 32 + 67,108,864 = 67,108,896 bytes.
    constexpr quint32 Count = 4194304;
    const qint64 length = 32 + 16 * qint64(Count);
    {
        QFile file(path("many.zmr"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first 12 header bytes of an empty package are followed by the picture count as 4
        // little-endian bytes, which with the 16 author bytes written last makes up the 32 counted
        // in length.
        QVERIFY(file.write(packageBytes({}).left(12) + littleEndian(Count, 4)) == 16);
        // Pictures of size 0: every entry's offset is the end of the file.
        const QByteArray entry = littleEndian(0x0F, 2) + littleEndian(0x807F, 2)
                                 + littleEndian(7, 4) + littleEndian(quint32(length), 4)
                                 + littleEndian(0, 4);
        // 65,536 entries of 16 bytes make a 1 MiB chunk, so 64 writes fill the table.
        const QByteArray chunk = entry.repeated(65536);
        for (quint32 i = 0; i < Count; i += 65536)
            QCOMPARE(file.write(chunk), chunk.size());
        QCOMPARE(file.write(Package().author), 16);
    }

    ZmrpackProcess::ChildSetup setup;
    // The cap stays far below the hundreds of MiB that a listing built in memory would need, so
    // the run only succeeds if the listing is written as the table is read.
    setup.addressSpaceCap = 192 * 1024 * 1024;
    // Output goes to a file, which is then read back in parts instead of as a 4-million-line
    // string.
    setup.outputFile = path("listing.json");
    const auto run = zmrpack({"list", "--json", "many.zmr"}, setup);
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);

    // Each entry's line is identical except for its patch name. pitData 7 is shown half-swapped as
    // "00070000".
    const auto line = [&](quint32 index) {
        return "    {\"patch\": \"" + patchName(index, Count, 0x0F).toLatin1()
               + "\", \"number\": \"000F\", \"activity\": \"807F\", \"pitData\": \"00070000\", "
                 "\"offset\": "
               + QByteArray::number(length) + ", \"size\": 0}";
    };
    const QByteArray head = "{\n  \"author\": \"Korvel\xC2\xAE ZMR File\",\n"
                            "  \"version\": \"1.0\",\n  \"activity\": \"0000\",\n"
                            "  \"pictures\": [\n";
    const QByteArray tail = "\n  ]\n}\n";
    QFile listing(setup.outputFile);
    QVERIFY(listing.open(QIODevice::ReadOnly));
    // Every picture line is followed by ",\n" except the last, hence the 2 subtracted from Count ×
    // (line + 2).
    QCOMPARE(listing.size(), head.size() + qint64(Count) * (line(0).size() + 2) - 2 + tail.size());
    QCOMPARE(listing.read(head.size() + line(0).size() + 2), head + line(0) + ",\n");
    const QByteArray last = line(Count - 1) + tail;
    // Only the first and last lines are compared. With the exact size checked at 538, these
    // confirm the beginning and end without reading the whole listing.
    QVERIFY(listing.seek(listing.size() - last.size()));
    QCOMPARE(listing.readAll(), last);
}

QTEST_GUILESS_MAIN(TestZmrpackManifest)
#include "tst_zmrpack_manifest.moc"
