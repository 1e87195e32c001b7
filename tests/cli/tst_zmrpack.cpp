// zmrpack run as a process: the files it writes, what it lists, and how it refuses.

#include "support/FileNodes.h"
#include "support/PackageBytes.h"
#include "support/Sanitizers.h"
#include "support/ZmrpackProcess.h"
#include "support/ZmrpackTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace FileNodes;

namespace {

using PackageBytes::littleEndian;
using PackageBytes::patchBytes;
using PackageBytes::patternData;
using ZmrpackProcess::ChildSetup;
using ZmrpackProcess::Run;

// Turns a hex literal into raw bytes, so the tables below can spell out exact header, entry and
// author bytes; spaces are not used inside the literals.
QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

// A package laid out by PackageBytes, its version and activity given as the header's bytes
// 4 to 7.
QByteArray packageOf(const QByteArray &versionAndActivity, const QByteArray &author,
                     const QList<PackageBytes::Picture> &pictures, quint32 reserved = 0)
{
    // Of the four header bytes, byte 0 becomes the major version and byte 1 the minor; bytes 2 and
    // 3 form the activity low byte first. For example, hex 01007F80 gives version 1.0 and activity
    // 0x807F.
    PackageBytes::Package package;
    package.major = quint8(versionAndActivity[0]);
    package.minor = quint8(versionAndActivity[1]);
    package.activity = quint16(PackageBytes::littleEndianAt(versionAndActivity, 2, 2));
    package.reserved = reserved;
    package.author = author;
    package.pictures = pictures;
    return PackageBytes::packageBytes(package);
}

// The package build makes of these patches, in this order.
QByteArray packageFromPatches(const QByteArray &versionAndActivity, const QByteArray &author,
                              const QList<QByteArray> &patches)
{
    QList<PackageBytes::Picture> pictures;
    // Each patch becomes one picture through PackageBytes::pictureOf, in list order, so a patch
    // given twice yields two identical pictures.
    for (const QByteArray &patch : patches)
        pictures.append(PackageBytes::pictureOf(patch));
    return packageOf(versionAndActivity, author, pictures);
}

// A picture whose data is `size` copies of the low byte of its number.
struct Entry
{
    // Picture number; its low byte also fills every data byte, so 0x080F gives data bytes of 0x0F.
    quint16 picNo;
    // The picture's own activity, shown in the listing's last column apart from the header's
    // activity.
    quint16 activity;
    // Stored as given; the listing shows its low 16 bits before its high 16 bits, so 0x0E0FB0BA is
    // listed as B0BA0E0F.
    quint32 pitData;
    // Number of data bytes; zero gives a picture whose offset is where the next one starts.
    quint32 size;
};

// Unlike packageFromPatches, no patch file is involved, so a row can state any number, activity,
// PIT data and size directly. The reserved value goes to packageOf unchanged.
QByteArray packageBytes(const QByteArray &versionAndActivity, const QByteArray &author,
                        const QList<Entry> &entries, quint32 reserved = 0)
{
    QList<PackageBytes::Picture> pictures;
    for (const Entry &entry : entries)
        pictures.append({entry.picNo, entry.activity, entry.pitData,
                         QByteArray(qsizetype(entry.size), char(entry.picNo))});
    return packageOf(versionAndActivity, author, pictures, reserved);
}

// The 16-byte author block zmrpack writes when no --author is given, as the defaults row of
// buildSetsHeaderAndAuthor checks; lists show it as in WorkedExampleListing.
const QByteArray DefaultAuthor = hex("4B6F7276656CAE205A4D522046696C65");

// The two-picture package from a 332-byte patch (number 5, PIT data 0x00020001) and a
// 109-byte patch (number 12, PIT data 3), written out byte by byte. The patches' header bytes
// other than the number and the PIT data are filler the importer must not use.
const QByteArray WorkedExamplePatchA = patchBytes(5, 0x00020001, patternData(300, 'a'), 'a');
// 109 bytes: the 32-byte patch header, then 77 data bytes.
const QByteArray WorkedExamplePatchB = patchBytes(12, 3, patternData(77, 'b'), 'b');
// The layout, as the refusal messages below confirm. There is a 16-byte header: "WLTS", version
// 1.0, activity 0, four zero bytes and the count 2 at byte 12. It is followed by one 16-byte entry
// per picture, holding the number, the activity, the PIT data, the offset and the size, all
// little-endian. The 16 author bytes and the data come last. Entry 0 has offset 64 and size 300,
// and entry 1 has offset 364 and size 77, so the package ends at 441.
const QByteArray WorkedExample = hex("574C5453010000000000000002000000"
                                     "05007F800100020040000000"
                                     "2C010000"
                                     "0C007F80030000006C010000"
                                     "4D000000")
                                 + DefaultAuthor + WorkedExamplePatchA.mid(32)
                                 + WorkedExamplePatchB.mid(32);

// PIT data 0x00020001 is listed as 00010002 with its low half first. The header's activity 0
// appears as 0000, while each picture keeps activity 807F from its entry.
const QByteArray WorkedExampleListing = "Version:  1.0\n"
                                        "Activity: 0000\n"
                                        "Author:   Korvel\xC2\xAE ZMR File\n"
                                        "Count:    2\n"
                                        "\n"
                                        "PicNo  PIT data        Size  Activity\n"
                                        "0005   00010002         300  807F\n"
                                        "000C   00030000          77  807F\n";

// The bytes are taken by value, so the caller's array stays as it was. The same number of bytes as
// the replacement holds is overwritten, so the size never changes. For example, a four-byte value
// at position 12 replaces only the count.
QByteArray withBytes(QByteArray bytes, int position, const QByteArray &replacement)
{
    return bytes.replace(position, replacement.size(), replacement);
}

// A shell word that gives exactly these bytes, whatever they are.
QString shellBytes(const QByteArray &bytes)
{
    // Each byte becomes a three-digit octal escape, for example 0xE9 becomes \351 and '.' becomes
    // \056. Printf then writes the original bytes back, and the double quotes keep the result one
    // word.
    QString octal;
    for (const char byte : bytes)
        octal += QStringLiteral("\\%1").arg(quint8(byte), 3, 8, QLatin1Char('0'));
    return QStringLiteral("\"$(printf '%1')\"").arg(octal);
}

} // namespace

// Each *_data slot fills the rows that its test slot of the same name fetches; every test runs
// zmrpack as a child process in the folder FDir names.
class TestZmrpack : public ZmrpackTest
{
    Q_OBJECT

private slots:
    void buildWritesTheWorkedExample();
    void buildWithoutPatchesWritesAnEmptyPackage();
    void buildSetsHeaderAndAuthor_data();
    void buildSetsHeaderAndAuthor();
    void buildThenListRoundTrip();
    void failedBuildLeavesTargetAlone_data();
    void failedBuildLeavesTargetAlone();
    void buildReportsUnwritableTarget();
    void buildCopiesPatchesFromFilesAndOtherDisks_data();
    void buildCopiesPatchesFromFilesAndOtherDisks();
    void patchThatIsNoRegularFileIsRefusedAtOnce_data();
    void patchThatIsNoRegularFileIsRefusedAtOnce();
    void packageThatIsNoRegularFileIsRefusedAtOnce_data();
    void packageThatIsNoRegularFileIsRefusedAtOnce();
    void outputThatIsAnInputIsRefused_data();
    void outputThatIsAnInputIsRefused();
    void fullDiskFailsTheBuild_data();
    void fullDiskFailsTheBuild();
    void targetThatIsNoRegularFileIsRefused_data();
    void targetThatIsNoRegularFileIsRefused();
    void replacedPackageKeepsModeOwnerAndGroup_data();
    void replacedPackageKeepsModeOwnerAndGroup();
    void argumentThatIsNotUtf8IsRefused_data();
    void argumentThatIsNotUtf8IsRefused();

    void listShowsTheWorkedExample();
    void listShowsHeaderAndPictures_data();
    void listShowsHeaderAndPictures();
    void listReadsOnlyTableOfLargeFile();
    void listRefusesBrokenFiles_data();
    void listRefusesBrokenFiles();
    void listEscapesControlBytesOfTheAuthor_data();
    void listEscapesControlBytesOfTheAuthor();
    void listMemoryDoesNotGrowWithTheTable_data();
    void listMemoryDoesNotGrowWithTheTable();
    void outputThatCannotBeWrittenFails_data();
    void outputThatCannotBeWrittenFails();

    void wrongCommandLineShowsUsage_data();
    void wrongCommandLineShowsUsage();
    void helpAndVersion_data();
    void helpAndVersion();

private:
    // Runs zmrpack with arguments that need not be valid UTF-8, which a QStringList could not
    // carry byte for byte.
    Run zmrpackRawArguments(const QList<QByteArray> &arguments);
    void writePatchFixtures();
};

// zmrpack with arguments of any bytes, handed over through the shell.
Run TestZmrpack::zmrpackRawArguments(const QList<QByteArray> &arguments)
{
    // With sh -c, the first word after the command string becomes $0, so exec "$0" replaces the
    // shell by zmrpack and the shell's exit status is zmrpack's.
    QString command = QStringLiteral("exec \"$0\"");
    for (const QByteArray &argument : arguments)
        command += QLatin1Char(' ') + shellBytes(argument);
    QProcess process;
    // Relative names in the arguments resolve in the test folder, as with the other runs.
    process.setWorkingDirectory(FDir->path());
    // ZMRPACK_PATH is given as the word after the script, which is what "$0" expands to.
    process.start(QStringLiteral("/bin/sh"), {"-c", command, QStringLiteral(ZMRPACK_PATH)});
    return ZmrpackProcess::finish(process);
}

void TestZmrpack::writePatchFixtures()
{
    // Only the patch's data follows the package's author block; the patch's 32-byte header
    // contributes the number and PIT data only.
    writeFile("a.wlt", WorkedExamplePatchA);
    writeFile("b.wlt", WorkedExamplePatchB);
    // A header-only patch of 32 bytes: picture number 0xFFFF, PIT data 0x12345678, size 0.
    writeFile("header-only.wlt", patchBytes(0xFFFF, 0x12345678, {}, 'h'));
    // 31 bytes, one fewer than a patch header, which the build reports as a stream read error.
    writeFile("short.wlt", patchBytes(1, 1, {}, 's').left(31));
    // An empty patch cannot supply even the header.
    writeFile("empty.wlt", {});
    // A folder named as a patch, for the rows that expect "Cannot open file folder".
    QVERIFY(QDir(FDir->path()).mkdir("folder"));
}

void TestZmrpack::buildWritesTheWorkedExample()
{
    writePatchFixtures();
    writeFile("out.zmr", QByteArray(1000, 'x')); // a longer file is replaced whole

    const Run run = zmrpack({"build", "-o", "out.zmr", "a.wlt", "b.wlt"});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // 441 = 16 header + 2 × 16 entries + 16 author + 300 + 77 data bytes.
    QCOMPARE(WorkedExample.size(), 441);
    QCOMPARE(readFile("out.zmr"), WorkedExample);
}

void TestZmrpack::buildWithoutPatchesWritesAnEmptyPackage()
{
    // No patches at all: only --output, the long form of -o.
    const Run run = zmrpack({"build", "--output", "empty.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    // An empty package is 32 bytes: the header with version 1.0, activity 0 and count 0, then the
    // author block, with no entry table and no data.
    QCOMPARE(readFile("empty.zmr"), hex("574C5453010000000000000000000000") + DefaultAuthor);
}

void TestZmrpack::buildSetsHeaderAndAuthor_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("versionAndActivity"); // header bytes 4 to 7
    QTest::addColumn<QByteArray>("author");

    // Bytes 4 to 7 when no option changes them: version 1.0, activity 0.
    const QByteArray defaults = hex("01000000");
    QTest::newRow("defaults") << QStringList{} << defaults << DefaultAuthor;
    // An empty author gives 16 zero bytes, not the default author.
    QTest::newRow("author of no characters")
        << QStringList{"--author", ""} << defaults << QByteArray(16, '\0');
    // Four Cyrillic characters become four code page 1251 bytes, followed by twelve zero bytes.
    QTest::newRow("short Cyrillic author, zero-padded")
        << QStringList{"-a", "Иван"} << defaults << hex("C8E2E0ED000000000000000000000000");
    // Sixteen characters fill the block exactly, so no zero byte ends the name;
    // listShowsHeaderAndPictures reads such a block back.
    QTest::newRow("16 Cyrillic characters, no terminator")
        << QStringList{"--author", "АБВГДЕЁЖЗИЙКЛМНО"} << defaults
        << hex("C0C1C2C3C4C5A8C6C7C8C9CACBCCCDCE");
    QTest::newRow("signs of code page 1251") << QStringList{"--author=Проба № 1 ©"} << defaults
                                             << hex("CFF0EEE1E020B9203120A90000000000");
    // MAJOR.MINOR go into bytes 4 and 5 as they are, 0 to 255 each.
    QTest::newRow("lowest version")
        << QStringList{"--version", "0.0"} << hex("00000000") << DefaultAuthor;
    QTest::newRow("highest version")
        << QStringList{"--version", "255.255"} << hex("FFFF0000") << DefaultAuthor;
    // Leading zeros are accepted and read as decimal, so 007.010 gives 7 and 10.
    QTest::newRow("version with leading zeros")
        << QStringList{"--version=007.010"} << hex("070A0000") << DefaultAuthor;
    // 32895 is 0x807F; stored low byte first it becomes 7F 80.
    QTest::newRow("activity decimal")
        << QStringList{"--activity", "32895"} << hex("01007F80") << DefaultAuthor;
    QTest::newRow("activity 0x") << QStringList{"--activity", "0x80FF"} << hex("0100FF80")
                                 << DefaultAuthor;
    QTest::newRow("activity 0X, lower-case digits")
        << QStringList{"--activity", "0X80ff"} << hex("0100FF80") << DefaultAuthor;
    // A leading $ means hexadecimal as 0x does, so $8001 is stored as 01 80.
    QTest::newRow("activity $") << QStringList{"--activity", "$8001"} << hex("01000180")
                                << DefaultAuthor;
    // 255 sets only bits 0 to 7, which is allowed; setting any of bits 8 to 14 is refused in
    // failedBuildLeavesTargetAlone.
    QTest::newRow("activity profiles only")
        << QStringList{"--activity", "255"} << hex("0100FF00") << DefaultAuthor;
    QTest::newRow("activity zero in hexadecimal")
        << QStringList{"--activity", "$0"} << hex("01000000") << DefaultAuthor;
    // Options may come in any order and mix the --option=value form with separate values.
    QTest::newRow("all together") << QStringList{"--activity=0x8000", "--version", "2.3", "-a", "Z"}
                                  << hex("02030080") << hex("5A000000000000000000000000000000");
}

void TestZmrpack::buildSetsHeaderAndAuthor()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, versionAndActivity);
    QFETCH(QByteArray, author);

    // No patches follow the options, so the package is only the header and the author block.
    const Run run = zmrpack(QStringList{"build", "-o", "out.zmr"} + options);
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // "WLTS", bytes 4 to 7, then eight zero bytes, which include the count of zero at byte 12,
    // then the 16 author bytes.
    QCOMPARE(readFile("out.zmr"), "WLTS" + versionAndActivity + QByteArray(8, '\0') + author);
}

void TestZmrpack::buildThenListRoundTrip()
{
    writePatchFixtures();
    // b.wlt given twice with header-only.wlt between them: the pictures must come out in argument
    // order with repeats kept.
    const Run build = zmrpack({"build", "-o", "mixed.zmr", "--author", "Иван Петров", "--version",
                               "2.5", "--activity", "$8003", "b.wlt", "header-only.wlt", "b.wlt"});
    QVERIFY(build.finished);
    QCOMPARE(build.exitCode, 0);

    const Run list = zmrpack({"list", "mixed.zmr"});
    QVERIFY(list.finished);
    QCOMPARE(list.err, QByteArray());
    QCOMPARE(list.exitCode, 0);
    // Activity 8003 is the header's; each picture line keeps its own activity. header-only.wlt's
    // PIT data 0x12345678 is listed as 56781234 with its low half first, and its size is 0.
    QCOMPARE(list.out, QByteArray("Version:  2.5\n"
                                  "Activity: 8003\n"
                                  "Author:   Иван Петров\n"
                                  "Count:    3\n"
                                  "\n"
                                  "PicNo  PIT data        Size  Activity\n"
                                  "000C   00030000          77  807F\n"
                                  "FFFF   56781234           0  807F\n"
                                  "000C   00030000          77  807F\n"));
}

void TestZmrpack::failedBuildLeavesTargetAlone_data()
{
    // Each row's exit code is 2 for wrong input, which also prints the build usage, and 1 for a
    // file that cannot be used.
    QTest::addColumn<QStringList>("arguments"); // after "build -o out.zmr"
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // An author that does not fit is wrong input, as a version or an activity out of range is.
    const QStringList patch{"a.wlt"};
    // Seventeen characters need seventeen bytes, one more than the author block holds.
    QTest::newRow("author of 17 characters")
        << QStringList{"--author", "АБВГДЕЁЖЗИЙКЛМНОП"} + patch << 2
        << "author \"АБВГДЕЁЖЗИЙКЛМНОП\" has 17 characters, at most 16 fit";
    QTest::newRow("author with a Greek letter")
        << QStringList{"--author", "Ωmega"} + patch << 2
        << "the character \"Ω\" (U+03A9) does not exist in code page 1251";
    // U+1F600 lies outside the Basic Multilingual Plane; only the part of the message naming the
    // code point is checked.
    QTest::newRow("author with a character beyond 16 bits")
        << QStringList{"--author", "ok 😀"} + patch << 2 << "(U+1F600) does not exist";
    // Qt's converter would store U+0098 as the byte 0x98, which the code page leaves
    // unassigned; the message shows the control escaped.
    QTest::newRow("author with a C1 control")
        << QStringList{"--author", QStringLiteral("ab\u0098c")} + patch << 2
        << "author \"ab\\x98c\": the character \"\\x98\" (U+0098) does not exist";
    QTest::newRow("author with the C1 control CSI")
        << QStringList{"--author", QStringLiteral("\u009B31m")} + patch << 2
        << "the character \"\\x9B\" (U+009B) does not exist";

    // The message for text that is not two dot-separated decimal numbers.
    const QString badVersion = "is not of the form MAJOR.MINOR";
    // The message for two numbers of which one exceeds 255.
    const QString versionRange = "each part must be 0 to 255";
    // A number too long for any integer, as 99999999999, is reported as out of range, not as bad
    // form. Signs, spaces, a comma, an empty part or a 0x prefix are bad form.
    const QList<std::pair<const char *, QString>> versions = {
        {"256.0", versionRange},
        {"0.256", versionRange},
        {"1", badVersion},
        {"1.2.3", badVersion},
        {"1.", badVersion},
        {".1", badVersion},
        {"a.b", badVersion},
        {"-1.0", badVersion},
        {"1,0", badVersion},
        {"", badVersion},
        {" 1.0", badVersion},
        {"0x1.0", badVersion},
        {"99999999999.0", versionRange},
    };
    // One row per version text, each given after --version and before a good patch.
    for (const auto &[text, message] : versions) {
        QTest::addRow("version \"%s\"", text)
            << QStringList{"--version", text} + patch << 2 << message;
    }

    const QString notANumber = "is not a number";
    const QString tooWide = "does not fit in 16 bits";
    const QString reservedBits = "sets some of bits 8 to 14";
    // 65535 fits in 16 bits, so it is reported for setting bits 8 to 14, not as too wide.
    // Seventeen hex digits are too wide rather than unreadable. A sign, a trailing space, an
    // exponent or a prefix without digits is no number.
    const QList<std::pair<const char *, QString>> activities = {
        {"65536", tooWide},      {"0x10000", tooWide},     {"$FFFFFFFFFFFFFFFFF", tooWide},
        {"256", reservedBits},   {"0x0100", reservedBits}, {"$7F00", reservedBits},
        {"65535", reservedBits}, {"0x4000", reservedBits}, {"abc", notANumber},
        {"0x", notANumber},      {"$", notANumber},        {"-1", notANumber},
        {"+1", notANumber},      {"0x80GF", notANumber},   {"", notANumber},
        {"12 ", notANumber},     {"x80", notANumber},      {"1e3", notANumber},
    };
    for (const auto &[text, message] : activities) {
        QTest::addRow("activity \"%s\"", text)
            << QStringList{"--activity", text} + patch << 2 << message;
    }

    // Exit code 1 from here on: the arguments are right but a file cannot be used, even though a
    // good patch comes first.
    QTest::newRow("missing patch")
        << QStringList{"a.wlt", "missing.wlt"} << 1 << "Cannot open file missing.wlt";
    QTest::newRow("folder as patch") << QStringList{"folder"} << 1 << "Cannot open file folder";
    // The 31-byte patch comes after a good one, so even a failure late in the list must leave no
    // package.
    QTest::newRow("patch of 31 bytes after a good one")
        << QStringList{"a.wlt", "short.wlt"} << 1 << "short.wlt: Stream read error";
    QTest::newRow("empty patch") << QStringList{"empty.wlt", "a.wlt"} << 1
                                 << "empty.wlt: Stream read error";
    // An unknown option after the patches is still refused with the build usage.
    QTest::newRow("unknown option after patches")
        << QStringList{"a.wlt", "--colour", "red"} << 2 << "Unknown option 'colour'";
    // The command already holds -o out.zmr, so this is the second; neither out.zmr nor other.zmr
    // may appear.
    QTest::newRow("output given twice")
        << QStringList{"-o", "other.zmr", "a.wlt"} << 2 << "option --output given 2 times";
}

void TestZmrpack::failedBuildLeavesTargetAlone()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    writePatchFixtures();
    const QStringList command = QStringList{"build", "-o", "out.zmr"} + arguments;

    // First run with no package in place: a failure must create nothing.
    const Run withoutTarget = zmrpack(command);
    QVERIFY(withoutTarget.finished);
    QCOMPARE(withoutTarget.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(withoutTarget.err).contains(message), withoutTarget.err);
    // Every error message starts with the program name.
    QVERIFY(withoutTarget.err.startsWith("zmrpack: "));
    // The usage is printed exactly when the exit code is 2, never for a file that cannot be used.
    QCOMPARE(withoutTarget.err.contains("Usage: zmrpack build"), exitCode == 2);
    QVERIFY(!QFile::exists(path("out.zmr")));
    QVERIFY(!QFile::exists(path("other.zmr")));

    // Second run over an existing 100-byte file: the failure must leave these bytes as they are,
    // neither truncated nor partly rewritten.
    const QByteArray oldContent = WorkedExample.left(100);
    writeFile("out.zmr", oldContent);
    const Run withTarget = zmrpack(command);
    QVERIFY(withTarget.finished);
    QCOMPARE(withTarget.exitCode, exitCode);
    QCOMPARE(readFile("out.zmr"), oldContent);
}

void TestZmrpack::buildReportsUnwritableTarget()
{
    writePatchFixtures();
    // The folder does not exist, so the package cannot be created and the system's reason is
    // passed on.
    const Run run = zmrpack({"build", "-o", "no-such-folder/out.zmr", "a.wlt"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    // The whole standard error is this one line: no usage, since the arguments were right.
    QCOMPARE(run.err, QByteArray("zmrpack: Cannot create file no-such-folder/out.zmr: No such "
                                 "file or directory\n"));
}

void TestZmrpack::listShowsTheWorkedExample()
{
    writeFile("example.zmr", WorkedExample);
    const Run run = zmrpack({"list", "example.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, WorkedExampleListing);
}

void TestZmrpack::listShowsHeaderAndPictures_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<QByteArray>("listing");

    // The blank line and column heads follow the Count line in every listing.
    const QByteArray columns = "\nPicNo  PIT data        Size  Activity\n";
    QTest::newRow("no pictures")
        << packageBytes(hex("01000000"), DefaultAuthor, {})
        << "Version:  1.0\nActivity: 0000\nAuthor:   Korvel\xC2\xAE ZMR File\nCount:    0\n"
               + columns;
    QTest::newRow("Cyrillic author, highest version, all active")
        << packageBytes(hex("FFFFFF80"), hex("C8E2E0ED000000000000000000000000"), {})
        << "Version:  255.255\nActivity: 80FF\nAuthor:   Иван\nCount:    0\n" + columns;
    QTest::newRow("author of 16 characters")
        << packageBytes(hex("00000000"), hex("C0C1C2C3C4C5A8C6C7C8C9CACBCCCDCE"), {})
        << "Version:  0.0\nActivity: 0000\nAuthor:   АБВГДЕЁЖЗИЙКЛМНО\nCount:    0\n" + columns;
    // Only the bytes before the first zero byte are shown; "CD" and the x's after it do not
    // appear.
    QTest::newRow("author up to the first zero byte")
        << packageBytes(hex("01000000"), QByteArray("AB\0CD", 5) + QByteArray(11, 'x'), {})
        << "Version:  1.0\nActivity: 0000\nAuthor:   AB\nCount:    0\n" + columns;
    // With an empty author the line is "Author:" with no trailing spaces.
    QTest::newRow("empty author") << packageBytes(hex("01000000"), QByteArray(16, '\0'), {})
                                  << "Version:  1.0\nActivity: 0000\nAuthor:\nCount:    0\n"
                                         + columns;
    // The header bytes 0102FF00 list as version 1.2 and activity 00FF, and the reserved value
    // 0xDEADBEEF is not shown. Each PIT data is listed low half first. Sizes are right-aligned to
    // ten places, and a picture's activity is printed even when it sets bits that the header's
    // activity may not.
    QTest::newRow("pictures as the picture list shows them")
        << packageBytes(hex("0102FF00"), DefaultAuthor,
                        {{0x080F, 0x807F, 0x0E0FB0BA, 273},
                         {0, 0, 0, 0},
                         {0xFFFF, 0x80FF, 0x0000FFFF, 1},
                         {0x080F, 0x7F01, 0x12345678, 12345}},
                        0xDEADBEEF)
        << "Version:  1.2\nActivity: 00FF\nAuthor:   Korvel\xC2\xAE ZMR File\nCount:    4\n"
               + columns
               + "080F   B0BA0E0F         273  807F\n"
                 "0000   00000000           0  0000\n"
                 "FFFF   FFFF0000           1  80FF\n"
                 "080F   56781234       12345  7F01\n";
}

void TestZmrpack::listShowsHeaderAndPictures()
{
    QFETCH(QByteArray, package);
    QFETCH(QByteArray, listing);
    // Written fresh for each row; the listing must match the expected text exactly.
    writeFile("p.zmr", package);

    const Run run = zmrpack({"list", "p.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, listing);
}

// A package whose one picture is 3,000,000,000 bytes, as a sparse file: listing it needs the
// header, the table, the author block and the file's size, not its data.
void TestZmrpack::listReadsOnlyTableOfLargeFile()
{
    const quint32 size = 3000000000u;
    // One picture with an empty body; its size is set below, so the head is 48 bytes: header, one
    // entry and the author block.
    QByteArray head = packageBytes(hex("01000000"), DefaultAuthor, {{7, 0x807F, 1, 0}});
    // Bytes 28 to 31 are entry 0's size field; 3,000,000,000 still fits in 32 bits.
    head.replace(28, 4, littleEndian(size, 4));
    writeFile("large.zmr", head);
    QFile file(path("large.zmr"));
    // Extending to 48 + 3,000,000,000 bytes leaves a hole, so the offsets and sizes agree without
    // any data written.
    if (!file.resize(head.size() + qint64(size)))
        QSKIP("the file system cannot hold a sparse file of 3 GB");

    const Run run = zmrpack({"list", "large.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // PIT data 1 is listed as 00010000, and the size is printed in full.
    QVERIFY2(run.out.endsWith("0007   00010000  3000000000  807F\n"), run.out);
}

// clang-format off
void TestZmrpack::listRefusesBrokenFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // A copy, so each withBytes row starts from the same 441 bytes.
    const QByteArray example = WorkedExample;
    QTest::newRow("empty file") << QByteArray()
                                << "0 bytes long, shorter than the 32 bytes of a package";
    QTest::newRow("31 bytes") << example.left(31) << "31 bytes long, shorter than the 32 bytes";
    // Byte 3 becomes 's', so the fourth signature byte is 0x73 instead of 0x53.
    QTest::newRow("bad signature")
        << withBytes(example, 3, "s")
        << "bytes 0 to 3: signature 57 4C 54 73, expected 57 4C 54 53 (\"WLTS\")";
    // A patch file starts with other bytes than "WLTS", so it fails at the signature.
    QTest::newRow("a patch, not a package") << WorkedExamplePatchA << "signature";
    // Count 100 needs 16 + 100 × 16 + 16 = 1632 bytes against the 441 present.
    QTest::newRow("count beyond the file")
        << withBytes(example, 12, littleEndian(100, 4))
        << "header at byte 12: count 100 needs 1632 bytes for the header, the entry table and "
           "the author block, but the file is 441 bytes long";
    // The first 40 bytes: count 2 needs 16 + 32 + 16 = 64.
    QTest::newRow("table cut short")
        << example.left(40) << "count 2 needs 64 bytes for the header, the entry table and "
                               "the author block, but the file is 40 bytes long";
    // The need, 16 + 16 × 4,294,967,295 + 16, does not fit in 32 bits, yet the message must still
    // name this count.
    QTest::newRow("count of 2^32 - 1")
        << withBytes(example, 12, littleEndian(0xFFFFFFFF, 4)) << "count 4294967295 needs";
    // Entry 0's offset field is at bytes 24 to 27; its data must start right after the author
    // block, at 64.
    QTest::newRow("first offset wrong") << withBytes(example, 24, littleEndian(65, 4))
                                        << "entry 0 at byte 16: offset 65, expected 64";
    // Entry 1's offset field is at bytes 40 to 43; it must be 64 + 300 = 364.
    QTest::newRow("second offset wrong") << withBytes(example, 40, littleEndian(363, 4))
                                         << "entry 1 at byte 32: offset 363, expected 364";
    // Size 299 moves where entry 1 must start to 64 + 299 = 363, so the mismatch shows at entry 1
    // while entry 0 passes.
    QTest::newRow("first size too small") << withBytes(example, 28, littleEndian(299, 4))
                                          << "entry 1 at byte 32: offset 364, expected 363";
    // 64 + 1000 = 1064, past the 441 bytes of the file.
    QTest::newRow("first size past the end")
        << withBytes(example, 28, littleEndian(1000, 4))
        << "entry 0 at byte 16: size 1000 runs past the end of the file: the block would end "
           "at byte 1064, the file is 441 bytes long";
    // Entry 1 runs from 364 to 364 + 77 = 441, one byte past the end of the 440-byte file.
    QTest::newRow("last block cut short")
        << example.left(440)
        << "entry 1 at byte 32: size 77 runs past the end of the file: the block would end at "
           "byte 441, the file is 440 bytes long";
    // Every byte must belong to the package: 441 bytes used, three left over.
    QTest::newRow("trailing garbage")
        << example + "xyz"
        << "the package ends at byte 441, but the file is 444 bytes long: 3 bytes of trailing "
           "data";
    // Even a package with no pictures ends at byte 32, so a single newline after it is refused.
    QTest::newRow("empty package with trailing garbage")
        << packageBytes(hex("01000000"), DefaultAuthor, {}) + "\n"
        << "the package ends at byte 32, but the file is 33 bytes long";
    // Entry 0 gets size 0xFFFFFFFF and entry 1 offset 63. 64 + 0xFFFFFFFF wraps to 63 in 32 bits,
    // so entry 1 would seem right. The expected message blames entry 0's size, so the sum must not
    // be taken modulo 2^32.
    QTest::newRow("offset wraps past 4 GiB")
        << withBytes(withBytes(example, 28, littleEndian(0xFFFFFFFF, 4)), 40,
                     littleEndian(63, 4))
        << "entry 0 at byte 16: size 4294967295 runs past the end of the file";
}
// clang-format on

void TestZmrpack::listRefusesBrokenFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    writeFile("broken.zmr", content);

    const Run run = zmrpack({"list", "broken.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray()); // nothing listed before the whole layout was checked
    // The message names the file, then where in it the layout fails.
    QVERIFY2(run.err.startsWith("zmrpack: broken.zmr: "), run.err);
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err);
    // A broken file is not wrong usage, so no usage text follows.
    QVERIFY(!run.err.contains("Usage:"));
}

void TestZmrpack::wrongCommandLineShowsUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("usage");

    // The three usage heads: for the program as a whole, for build and for list.
    const QString mainUsage = "Usage: zmrpack COMMAND";
    const QString buildUsage = "Usage: zmrpack build -o OUT.zmr";
    const QString listUsage = "Usage: zmrpack list";
    QTest::newRow("nothing") << QStringList{} << "no command given" << mainUsage;
    QTest::newRow("no such command")
        << QStringList{"pack", "x.zmr"} << "unknown command \"pack\"" << mainUsage;
    // Command names are matched case-sensitively.
    QTest::newRow("command in capitals")
        << QStringList{"BUILD", "-o", "out.zmr"} << "unknown command \"BUILD\"" << mainUsage;
    // An option before any command is judged against the main usage.
    QTest::newRow("unknown option first")
        << QStringList{"-x", "build"} << "Unknown option 'x'" << mainUsage;
    QTest::newRow("build without -o")
        << QStringList{"build", "a.wlt"} << "no package file to write" << buildUsage;
    // An empty -o value counts as no output at all.
    QTest::newRow("build with empty -o")
        << QStringList{"build", "-o", "", "a.wlt"} << "no package file to write" << buildUsage;
    QTest::newRow("-o without value")
        << QStringList{"build", "-o"} << "Missing value after '-o'" << buildUsage;
    QTest::newRow("--activity without value") << QStringList{"build", "-o", "out.zmr", "--activity"}
                                              << "Missing value after '--activity'" << buildUsage;
    QTest::newRow("unknown build option") << QStringList{"build", "-o", "out.zmr", "--bogus"}
                                          << "Unknown option 'bogus'" << buildUsage;
    // list needs exactly one package; none and two are both refused with the list usage.
    QTest::newRow("list without file")
        << QStringList{"list"} << "no package file to list" << listUsage;
    QTest::newRow("list with two files") << QStringList{"list", "a.zmr", "b.zmr"}
                                         << "one package file at a time, 2 given" << listUsage;
    QTest::newRow("unknown list option")
        << QStringList{"list", "--all", "a.zmr"} << "Unknown option 'all'" << listUsage;
}

void TestZmrpack::wrongCommandLineShowsUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(QString, usage);

    const Run run = zmrpack(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    const QString err = QString::fromUtf8(run.err);
    // The message comes right after the prefix, and the usage follows after one blank line.
    QVERIFY2(err.startsWith("zmrpack: " + message), run.err);
    QVERIFY2(err.contains("\n\n" + usage), run.err);
    // Even rows that name out.zmr must not create it.
    QVERIFY(!QFile::exists(path("out.zmr")));
}

void TestZmrpack::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("whole"); // the one text shown is the whole output

    // The version text is a single line and the whole output.
    QTest::newRow("--version") << QStringList{"--version"} << QStringList{"zmrpack 0.9\n"} << true;
    QTest::newRow("-v") << QStringList{"-v"} << QStringList{"zmrpack 0.9\n"} << true;
    // Pieces the main help must contain somewhere; the help may say more.
    const QStringList mainHelp{"Usage: zmrpack COMMAND", "build    Build a package",
                               "list     Check a package file",
                               "extract  Write a package's pictures as patch files",
                               "-v, --version"};
    QTest::newRow("--help") << QStringList{"--help"} << mainHelp << false;
    QTest::newRow("-h") << QStringList{"-h"} << mainHelp << false;
    QTest::newRow("build --help")
        << QStringList{"build", "--help"}
        << QStringList{"Usage: zmrpack build -o OUT.zmr [options] [PATCH.wlt...]",
                       "--author <TEXT>", "--version <MAJOR.MINOR>", "--activity <N>",
                       "Without patches the package\nholds no pictures"}
        << false;
    // -h wins over the missing -o and the patch argument: exit 0 and the build usage.
    QTest::newRow("help wins over a missing -o")
        << QStringList{"build", "-h", "a.wlt"} << QStringList{"Usage: zmrpack build"} << false;
    QTest::newRow("list --help") << QStringList{"list", "--help"}
                                 << QStringList{"Usage: zmrpack list [options] PACKAGE.zmr",
                                                "PIT data  the PIT data", "--json"}
                                 << false;
    QTest::newRow("extract --help")
        << QStringList{"extract", "--help"}
        << QStringList{"Usage: zmrpack extract -d DIR [options] PACKAGE.zmr",
                       "-d, --directory <DIR>", "-f, --force", "0001-080F.wlt"}
        << false;
}

void TestZmrpack::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, shown);
    QFETCH(bool, whole);

    const Run run = zmrpack(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    // Each expected piece must appear; the piece itself is the failure message.
    for (const QString &text : shown)
        QVERIFY2(QString::fromUtf8(run.out).contains(text), qPrintable(text));
    // For version rows the output must be exactly the one piece and nothing more.
    if (whole)
        QCOMPARE(run.out, shown.constFirst().toUtf8());
}

void TestZmrpack::buildCopiesPatchesFromFilesAndOtherDisks_data()
{
    QTest::addColumn<QString>("patchFolder"); // empty: beside the package

    QTest::newRow("files beside the package") << QString();
    // /dev/shm as a folder on another file system than the test folder, when it exists and can be
    // written; otherwise the row is skipped.
    QTest::newRow("files on another file system") << QStringLiteral("/dev/shm");
}

// The bytes must be exactly those of the package layout, worked out independently here,
// whichever way the data was copied: file to file by the kernel, or across file systems.
void TestZmrpack::buildCopiesPatchesFromFilesAndOtherDisks()
{
    QFETCH(QString, patchFolder);

    // Owns the temporary folder on the other file system and removes it when the test ends.
    std::unique_ptr<QTemporaryDir> otherDisk;
    QString folder = FDir->path();
    if (!patchFolder.isEmpty()) {
        if (!QFileInfo(patchFolder).isDir() || !QFileInfo(patchFolder).isWritable())
            QSKIP("no second file system to take patches from");
        // The XXXXXX in the template is replaced by a unique name.
        otherDisk = std::make_unique<QTemporaryDir>(patchFolder + "/zmrpack-XXXXXX");
        QVERIFY(otherDisk->isValid());
        folder = otherDisk->path();
    }
    // patternData gets the total size less the 32-byte header, so the patches are 5 MiB + 77,
    // 300,000, 32 and 1,000 bytes. The third one has no data.
    const QList<QByteArray> patches = {patchBytes(1, 0x11,
                                                  patternData(5 * 1024 * 1024 + 77 - 32, 'p')),
                                       patchBytes(2, 0x22, patternData(300000 - 32, 'q')),
                                       patchBytes(3, 0x33, {}),
                                       patchBytes(4, 0x44, patternData(1000 - 32, 's'))};
    QStringList names;
    for (qsizetype i = 0; i < patches.size(); ++i) {
        names << folder + QStringLiteral("/p%1.wlt").arg(i);
        QFile file(names.constLast());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Every byte must land, or the expected package below would not match what zmrpack read.
        QCOMPARE(file.write(patches[i]), patches[i].size());
    }
    // The first patch twice: the same file may be given more than once.
    const Run run = zmrpack(QStringList{"build", "-o", "out.zmr", "--version", "3.4"} + names
                            + QStringList{names[0]});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // Worked out by PackageBytes from the same patches plus the first again, in command order,
    // with version 3.4 and the default author.
    const QByteArray expected = packageFromPatches(hex("03040000"), DefaultAuthor,
                                                   patches + QList{patches[0]});
    const QByteArray written = readFile("out.zmr");
    // Sizes first, so a length mismatch shows as two numbers before the contents are compared.
    QCOMPARE(written.size(), expected.size());
    QVERIFY(written == expected);
}

void TestZmrpack::patchThatIsNoRegularFileIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("inManifest");
    QTest::addColumn<QString>("reason");

    // Each kind is tried twice: as a patch argument and as the second picture of a manifest.
    for (const bool inManifest : {false, true}) {
        const char *where = inManifest ? "in a manifest" : "as an argument";
        QTest::addRow("a FIFO without a writer, %s", where)
            << "FIFO" << inManifest << "Not a regular file";
        QTest::addRow("a socket, %s", where)
            << "socket" << inManifest << "No such device or address";
        QTest::addRow("/dev/zero, %s", where) << "/dev/zero" << inManifest << "Not a regular file";
        // A folder is reported with EISDIR's text.
        QTest::addRow("a folder, %s", where) << "folder" << inManifest << "Is a directory";
    }
}

// Refused as the window refuses it, without waiting for a writer or reading anything: a FIFO
// nobody writes to would block for ever, /dev/zero never ends (the address space here holds
// no more than the program itself).
void TestZmrpack::patchThatIsNoRegularFileIsRefusedAtOnce()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, kind);
    QFETCH(bool, inManifest);
    QFETCH(QString, reason);
    writePatchFixtures();
    // A valid package in place, which every refusal must leave untouched.
    writeFile("out.zmr", WorkedExample);
    QString patch = kind;
    // The folder row uses a fresh subfolder "sub" as the patch name.
    if (kind == "folder") {
        patch = "sub";
        QVERIFY(QDir(FDir->path()).mkdir(patch));
    } else if (kind != "/dev/zero") {
        patch = "node.wlt";
        QCOMPARE(makeNode(kind == "FIFO" ? Kind::Fifo : Kind::Socket, path(patch)), QString());
    }
    QStringList arguments{"build", "-o", "out.zmr"};
    QString prefix;
    if (inManifest) {
        // a.wlt comes first and the node second, so the error names pictures[1].
        writeFile("m.json",
                  R"({"pictures": [{"patch": "a.wlt"}, {"patch": ")" + patch.toUtf8() + R"("}]})");
        arguments << "--manifest"
                  << "m.json";
        // Errors from a manifest entry are prefixed with the manifest's name and the entry's place
        // in it.
        prefix = "m.json: pictures[1].patch: ";
    } else {
        // a.wlt comes first here too, so the refusal must come even after a good patch.
        arguments << "a.wlt" << patch;
    }

    ChildSetup setup;
    // AddressSanitizer's own reserve fits under no cap; /dev/zero read all the same would still
    // end in another message.
    if (!Sanitizers::AddressSanitizer)
        setup.addressSpaceCap = qint64(512) << 20;
    const Run run = zmrpack(arguments, setup);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    // The whole standard error is this one line: the prefix, the name as given and the system's
    // reason.
    QCOMPARE(QString::fromUtf8(run.err),
             "zmrpack: " + prefix + "Cannot open file " + patch + ": " + reason + "\n");
    QVERIFY(readFile("out.zmr") == WorkedExample);
#else
    QSKIP("needs FIFOs, sockets and /dev/zero");
#endif
}

void TestZmrpack::packageThatIsNoRegularFileIsRefusedAtOnce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("package");

    // Each of the two kinds is tried with list, list --json and extract.
    for (const QString package : {"node.zmr", "/dev/zero"}) {
        const char *kind = package == "node.zmr" ? "a FIFO without a writer" : "/dev/zero";
        QTest::addRow("list of %s", kind) << QStringList{"list", package} << package;
        QTest::addRow("list --json of %s", kind)
            << QStringList{"list", "--json", package} << package;
        QTest::addRow("extract of %s", kind)
            << QStringList{"extract", package, "-d", "out"} << package;
    }
}

// A package must tell its length: a FIFO or a device is refused without waiting for a writer
// or reading anything, and extract makes no folder.
void TestZmrpack::packageThatIsNoRegularFileIsRefusedAtOnce()
{
#ifdef Q_OS_UNIX
    QFETCH(QStringList, arguments);
    QFETCH(QString, package);
    // The FIFO is made in every row, even those naming /dev/zero, so both kinds sit side by side.
    QCOMPARE(makeNode(Kind::Fifo, path("node.zmr")), QString());

    const Run run = zmrpack(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.err),
             "zmrpack: Cannot open file " + package + ": Not a regular file\n");
    QCOMPARE(run.out, QByteArray());
    // extract rows would write into out; refusing the package first means that folder never
    // appears.
    QVERIFY(!QFileInfo::exists(path("out")));
#else
    QSKIP("needs FIFOs and /dev/zero");
#endif
}

// clang-format off
void TestZmrpack::outputThatIsAnInputIsRefused_data()
{
    QTest::addColumn<QString>("output");   // made beforehand as "link" to, or "hard" link of, the input
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("manifest");    // the input is the manifest, not a patch

    QTest::newRow("the patch itself") << "a.wlt" << "a.wlt" << false;
    // Goes through sub, made below, and back up, so the text differs from a.wlt while the file is
    // the same.
    QTest::newRow("the patch by another path") << "./sub/../a.wlt" << "a.wlt" << false;
    QTest::newRow("a symbolic link to the patch") << "link" << "a.wlt" << false;
    QTest::newRow("a hard link of the patch") << "hard" << "a.wlt" << false;
    QTest::newRow("the manifest itself") << "m.json" << "m.json" << true;
    QTest::newRow("a symbolic link to the manifest") << "link" << "m.json" << true;
    QTest::newRow("a hard link of the manifest") << "hard" << "m.json" << true;
}
// clang-format on

// As cp refuses to copy a file onto itself: refused before anything is written, whatever name
// leads to the same file, and the input stays as it was.
void TestZmrpack::outputThatIsAnInputIsRefused()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, output);
    QFETCH(QString, input);
    QFETCH(bool, manifest);
    writePatchFixtures();
    writeFile("m.json", R"({"pictures": [{"patch": "b.wlt"}, {"patch": "a.wlt"}]})");
    QVERIFY(QDir(FDir->path()).mkdir("sub"));
    // A symbolic link whose relative target resolves in the test folder, next to the link.
    if (output == "link")
        QVERIFY(QFile::link(input, path(output)));
    else if (output == "hard")
        QCOMPARE(link(QFile::encodeName(path(input)).constData(),
                      QFile::encodeName(path(output)).constData()),
                 0);
    // Kept to check that the input is unchanged after the refusal.
    const QByteArray before = readFile(input);
    // Manifest rows read m.json, which names b.wlt and a.wlt. Patch rows give the same two patches
    // directly, with a.wlt second.
    const QStringList arguments = manifest
                                      ? QStringList{"build", "--manifest", "m.json", "-o", output}
                                      : QStringList{"build", "-o", output, "b.wlt", "a.wlt"};

    const Run run = zmrpack(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    // The input is named first, the output second, each as given on the command line.
    QCOMPARE(QString::fromUtf8(run.err),
             "zmrpack: '" + input + "' and '" + output + "' are the same file\n");
    QVERIFY(readFile(input) == before);
#else
    QSKIP("needs symbolic and hard links");
#endif
}

void TestZmrpack::fullDiskFailsTheBuild_data()
{
    QTest::addColumn<int>("patchSize");
    QTest::addColumn<int>("fileSizeCap");

    // A 1 MiB cap reached while the 3 MiB patch is being copied.
    QTest::newRow("while a patch is copied") << 3 * 1024 * 1024 << 1024 * 1024;
    // A package of 16 + 32 + 16 + 2 × 3000 = 6064 bytes against a 4096 cap: everything up to the
    // last bytes fits.
    QTest::newRow("while the last bytes are written") << 3000 << 4096;
    // A cap of 40 lies between the header's end at 16 and the entry table's end at 48.
    QTest::newRow("within the entry table") << 100 << 40;
}

// The disk fills up part-way (a cap on the size of the files zmrpack writes, which fails the
// write with EFBIG): the error names the package and the system's reason, and the package
// that was there stays.
void TestZmrpack::fullDiskFailsTheBuild()
{
#ifdef Q_OS_UNIX
    QFETCH(int, patchSize);
    QFETCH(int, fileSizeCap);
    // patchSize is the patch's total size: the 32-byte header plus the pattern.
    writeFile("big.wlt", patchBytes(1, 2, patternData(patchSize - 32, 'f')));
    writeFile("out.zmr", WorkedExample);

    ChildSetup setup;
    setup.fileSizeCap = fileSizeCap;
    // big.wlt twice, so the package holds two copies of its data.
    const Run run = zmrpack({"build", "-o", "out.zmr", "big.wlt", "big.wlt"}, setup);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    // The error names the package as given, then the system's reason for EFBIG.
    QCOMPARE(run.err, QByteArray("zmrpack: out.zmr: Stream write error: File too large\n"));
    QVERIFY(readFile("out.zmr") == WorkedExample);
    // Hidden entries included: no temporary or partial file may remain beside the package.
    QCOMPARE(QDir(FDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"big.wlt", "out.zmr"}));
#else
    QSKIP("needs a per-process file size limit");
#endif
}

void TestZmrpack::targetThatIsNoRegularFileIsRefused_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("throughLink");
    // Each kind as the target itself, plus one symbolic link to a FIFO.
    for (const Kind kind : {Kind::Fifo, Kind::Socket, Kind::Device})
        QTest::addRow("%s", kindName(kind)) << kind << false;
    QTest::newRow("symbolic link to a FIFO") << Kind::Fifo << true;
}

// The node stays what it was; nothing is written, not even into a FIFO.
void TestZmrpack::targetThatIsNoRegularFileIsRefused()
{
#ifdef Q_OS_UNIX
    QFETCH(Kind, kind);
    QFETCH(bool, throughLink);
    writePatchFixtures();
    // Making a device node needs root, so other users skip that row.
    if (kind == Kind::Device && !isRoot())
        QSKIP("making a device node needs root");
    QCOMPARE(makeNode(kind, path("node.zmr")), QString());
    const QString target = throughLink ? QStringLiteral("link.zmr") : QStringLiteral("node.zmr");
    if (throughLink)
        QVERIFY(QFile::link("node.zmr", path(target)));
    // Taken before the run, so mode, inode and device number can be compared after it.
    const struct stat before = statOf(path("node.zmr"));

    const Run run = zmrpack({"build", "-o", target, "a.wlt"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    // The message names the path as given, which is the link in the link row.
    QCOMPARE(run.err, "zmrpack: Cannot create file " + target.toUtf8() + ": Not a regular file\n");
    const struct stat after = statOf(path("node.zmr"));
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_rdev, before.st_rdev);
#else
    QSKIP("needs FIFOs, sockets and device nodes");
#endif
}

void TestZmrpack::replacedPackageKeepsModeOwnerAndGroup_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("foreignOwner"); // needs root

    QTest::newRow("0444") << 0444 << false;
    // 02644 includes the set-group-ID bit, which must survive too.
    QTest::newRow("2644") << 02644 << false;
    QTest::newRow("0640, another owner and group") << 0640 << true;
    QTest::newRow("2664, another owner and group") << 02664 << true;
}

void TestZmrpack::replacedPackageKeepsModeOwnerAndGroup()
{
#ifdef Q_OS_UNIX
    QFETCH(int, mode);
    QFETCH(bool, foreignOwner);
    if (foreignOwner && !isRoot())
        QSKIP("giving a file to another user and group needs root");
    writePatchFixtures();
    writeFile("out.zmr", QByteArray(10, 'x'));
    const QByteArray name = QFile::encodeName(path("out.zmr"));
    // 4321 and 5432 need not be existing users or groups; handing the file to them needs root.
    const uid_t owner = foreignOwner ? 4321 : geteuid();
    const gid_t group = foreignOwner ? 5432 : getegid();
    QVERIFY(chown(name.constData(), owner, group) == 0);
    // chmod comes after chown, which may clear the set-group-ID bit.
    QVERIFY(chmod(name.constData(), mode_t(mode)) == 0);

    const Run run = zmrpack({"build", "-o", "out.zmr", "a.wlt", "b.wlt"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    // Even with mode 0444 the build replaces the contents whole.
    QVERIFY(readFile("out.zmr") == WorkedExample);
    const struct stat after = statOf(path("out.zmr"));
    // Only permission and special bits are compared (07777), and as octal text, so a mismatch
    // reads like the row names.
    QCOMPARE(QString::number(after.st_mode & 07777, 8), QString::number(mode, 8));
    QCOMPARE(after.st_uid, owner);
    QCOMPARE(after.st_gid, group);
#else
    QSKIP("needs POSIX modes and owners");
#endif
}

void TestZmrpack::argumentThatIsNotUtf8IsRefused_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<int>("badArgument");

    // 0xE9 on its own is not valid UTF-8.
    const QByteArray e9 = "\xE9";
    // Arguments are counted from 1 at the command word: -o is argument 2 and the name argument 3.
    QTest::newRow("package to build")
        << QList<QByteArray>{"build", "-o", e9 + ".zmr", "a.wlt"} << 3;
    // The bad byte sits inside a --output=value argument, which counts as a single argument.
    QTest::newRow("package to build, in a folder")
        << QList<QByteArray>{"build", "--output=sub/" + e9 + ".zmr", "a.wlt"} << 2;
    QTest::newRow("patch") << QList<QByteArray>{"build", "-o", "out.zmr", "a.wlt", e9 + ".wlt"}
                           << 5;
    QTest::newRow("package to list") << QList<QByteArray>{"list", e9 + ".zmr"} << 2;
    // 0xD0 begins a two-byte sequence, but '.' follows instead of a continuation byte.
    QTest::newRow("cut-off UTF-8 sequence")
        << QList<QByteArray>{"list", QByteArray("\xD0") + ".zmr"} << 2;
    // Even the author, which names no file, is refused for not being UTF-8.
    QTest::newRow("author") << QList<QByteArray>{"build", "-o", "out.zmr", "-a", e9} << 5;
}

// Qt would read the byte E9 as U+FFFD and use the file whose name is that character's UTF-8
// bytes: with such files in place, none may be read or written.
void TestZmrpack::argumentThatIsNotUtf8IsRefused()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(int, badArgument);
    writePatchFixtures();
    QVERIFY(QDir(FDir->path()).mkdir("sub"));
    // U+FFFD, the character a bad byte would decode to, used to make decoy files.
    const QString replacement = QStringLiteral("\uFFFD");
    for (const QString &name : {replacement + ".zmr", "sub/" + replacement + ".zmr"})
        writeFile(name, WorkedExample);
    writeFile(replacement + ".wlt", WorkedExamplePatchB);
    // Only the test folder's top level; the decoy in sub is checked by reading it below.
    const QStringList before =
        QDir(FDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const Run run = zmrpackRawArguments(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    // The message starts by numbering the offending argument and quoting it.
    QVERIFY2(run.err.startsWith("zmrpack: argument " + QByteArray::number(badArgument) + ", \""),
             run.err);
    // The bad byte is shown escaped, so the message itself stays readable.
    QVERIFY2(run.err.contains("\\x"), run.err);
    QVERIFY2(run.err.contains("the name cannot be represented"), run.err);
    QCOMPARE(QDir(FDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(readFile(replacement + ".zmr") == WorkedExample);
    QVERIFY(readFile("sub/" + replacement + ".zmr") == WorkedExample);
}

void TestZmrpack::listEscapesControlBytesOfTheAuthor_data()
{
    QTest::addColumn<QByteArray>("author");
    QTest::addColumn<QByteArray>("shown");

    // Unescaped, the newline would start a line that looks like a second Count line.
    QTest::newRow("a line break faking a count")
        << QByteArray("A\nCount:    9\0\0", 16) << QByteArray("A\\x0ACount:    9");
    // Escape bytes become \x1B, so the terminal never sees a colour sequence.
    QTest::newRow("terminal escape")
        << QByteArray("\x1B[31mred\x1B[0m\0\0\0", 16) << QByteArray("\\x1B[31mred\\x1B[0m");
    QTest::newRow("bell, tab, carriage return, delete") << QByteArray("\a\t\r\x7F"
                                                                      "abc\0\0\0\0\0\0\0\0\0",
                                                                      16)
                                                        << QByteArray("\\x07\\x09\\x0D\\x7Fabc");
    // 0x98 has no character in code page 1251, so it is escaped; the bytes after it are plain
    // text.
    QTest::newRow("0x98, the byte code page 1251 leaves unassigned")
        << QByteArray("A\x98[31mB\0\0\0\0\0\0\0\0\0\0", 16) << QByteArray("A\\x98[31mB");
    // 0x9B, 0x80 and 0x9F are characters in code page 1251 and are shown as their UTF-8, not
    // escaped.
    QTest::newRow("0x9B, a sign in code page 1251, not a CSI")
        << QByteArray("\x9B\x80\x9F\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)
        << QByteArray("\xE2\x80\xBA\xD0\x82\xD1\x9F");
    // A literal backslash followed by x41 in the author passes through unchanged, while real
    // control bytes 0x01 and 0x1F are escaped.
    QTest::newRow("first and last control bytes kept apart from text")
        << QByteArray("\x01\x1F \xC8\xE2\xE0\xED \\x41\0\0\0\0", 16)
        << QByteArray("\\x01\\x1F Иван \\x41");
}

void TestZmrpack::listEscapesControlBytesOfTheAuthor()
{
    QFETCH(QByteArray, author);
    QFETCH(QByteArray, shown);
    // The author block is exactly 16 bytes in every row; the zero padding is in the literals.
    QCOMPARE(author.size(), 16);
    // One picture, so the listing has a fixed tail after the Author line.
    writeFile("p.zmr", packageBytes(hex("01000000"), author, {{1, 0x807F, 2, 3}}));

    const Run run = zmrpack({"list", "p.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, "Version:  1.0\nActivity: 0000\nAuthor:   " + shown
                          + "\nCount:    1\n\nPicNo  PIT data        Size  Activity\n"
                            "0001   00020000           3  807F\n");
}

void TestZmrpack::listMemoryDoesNotGrowWithTheTable_data()
{
    QTest::addColumn<quint32>("count");
    QTest::addColumn<bool>("brokenFirstEntry");

    QTest::newRow("4,194,304 pictures") << 4194304u << false;
    QTest::newRow("2^28 entries claimed, the first one broken") << (1u << 28) << true;
}

// Both run within an address space of 192 MiB, which a table read whole (4 GiB for 2^28
// entries) or a listing built in memory (hundreds of MiB for 4,194,304 lines) would burst.
void TestZmrpack::listMemoryDoesNotGrowWithTheTable()
{
    // The address-space cap below cannot hold AddressSanitizer's reserve, so under it this test is
    // skipped.
    ZMR_SKIP_UNDER_ADDRESS_SANITIZER(Sanitizers::AddressSpaceCapReason);
    QFETCH(quint32, count);
    QFETCH(bool, brokenFirstEntry);

    // A 16-byte header plus 16 bytes per entry; length adds the 16-byte author block. That gives
    // 67,108,896 bytes for 4,194,304 entries and 4,294,967,328 for 2^28.
    const qint64 tableEnd = 16 + 16 * qint64(count);
    const qint64 length = tableEnd + 16;
    {
        // The QFile lives only in this block, so it is closed and its data written before zmrpack
        // opens the file.
        QFile file(path("many.zmr"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first 12 header bytes of an empty package (signature, version 1.0, activity 0, four
        // zero bytes), then the count at byte 12. The author passed here is cut away with the
        // rest.
        QVERIFY(file.write(packageBytes(hex("01000000"), {}, {}).left(12) + littleEndian(count, 4))
                == 16);
        if (brokenFirstEntry) {
            // A sparse file of the claimed length whose entries are all zero.
            if (!file.resize(length))
                QSKIP("the file system cannot hold a sparse file of 4 GiB");
        } else {
            // Pictures of size 0: every entry's offset is the end of the file.
            QByteArray chunk;
            // One 16-byte entry: number 0x000F, activity 0x807F, PIT data 7, offset at the end of
            // the file and size 0.
            const QByteArray entry = hex("0F00") + littleEndian(0x807F, 2) + littleEndian(7, 4)
                                     + littleEndian(quint32(length), 4) + littleEndian(0, 4);
            // 65,536 entries of 16 bytes make a 1 MiB chunk.
            for (int i = 0; i < 65536; ++i)
                chunk += entry;
            // 4,194,304 is 64 × 65,536, so whole chunks write exactly the table.
            for (quint32 i = 0; i < count; i += 65536)
                QCOMPARE(file.write(chunk), chunk.size());
            // The author block follows the table, so the file ends at length, where every offset
            // points.
            QCOMPARE(file.write(DefaultAuthor), 16);
        }
    }

    ChildSetup setup;
    // 192 MiB for the whole process.
    setup.addressSpaceCap = 192 * 1024 * 1024;
    // The listing goes to a file, so its size and ends can be read back without holding it in
    // memory here.
    setup.outputFile = path("listing.txt");
    const Run run = zmrpack({"list", "many.zmr"}, setup);
    QVERIFY(run.finished);
    QFile listing(setup.outputFile);
    QVERIFY(listing.open(QIODevice::ReadOnly));
    if (brokenFirstEntry) {
        QCOMPARE(run.exitCode, 1);
        // An all-zero entry has offset 0 where the end of the file, length, is expected.
        QCOMPARE(run.err, "zmrpack: many.zmr: entry 0 at byte 16: offset 0, expected "
                              + QByteArray::number(length) + "\n");
        // Nothing listed: the broken entry is found before any line is written.
        QCOMPARE(listing.size(), 0);
        return;
    }
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // 34 bytes per line, so 4,194,304 lines make 142,606,336 bytes.
    const QByteArray line = "000F   00070000           0  807F\n";
    const QByteArray head = "Version:  1.0\nActivity: 0000\nAuthor:   Korvel\xC2\xAE ZMR File\n"
                            "Count:    4194304\n\nPicNo  PIT data        Size  Activity\n";
    // Size, first line and last line are checked instead of reading the whole listing.
    QCOMPARE(listing.size(), head.size() + qint64(count) * line.size());
    QCOMPARE(listing.read(head.size() + line.size()), head + line);
    QVERIFY(listing.seek(listing.size() - line.size()));
    QCOMPARE(listing.readAll(), line);
}

void TestZmrpack::outputThatCannotBeWrittenFails_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("closedPipe"); // otherwise /dev/full
    QTest::addColumn<QString>("reason");

    // Lists many.zmr, whose 3000 lines are written below.
    const QStringList list{"list", "many.zmr"};
    // The text for ENOSPC, which writes to /dev/full always fail with.
    const QString diskFull = QStringLiteral("No space left on device");
    // The text for EPIPE, reported when the reader has closed the pipe.
    const QString brokenPipe = QStringLiteral("Broken pipe");
    QTest::newRow("list to /dev/full") << list << false << diskFull;
    QTest::newRow("list to a closed pipe") << list << true << brokenPipe;
    // Help and version output must report a failed write too, not only listings.
    QTest::newRow("help to /dev/full") << QStringList{"--help"} << false << diskFull;
    QTest::newRow("build help to a closed pipe")
        << QStringList{"build", "--help"} << true << brokenPipe;
    QTest::newRow("version to /dev/full") << QStringList{"--version"} << false << diskFull;
}

void TestZmrpack::outputThatCannotBeWrittenFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, closedPipe);
    QFETCH(QString, reason);
    QList<Entry> entries;
    for (int i = 0; i < 3000; ++i) // a listing of more than a pipe holds
        entries.append({quint16(i), 0x807F, quint32(i), 1});
    writeFile("many.zmr", packageBytes(hex("01000000"), DefaultAuthor, entries));

    ChildSetup setup;
    setup.closedOutput = closedPipe;
    // Without a closed pipe, standard output goes to /dev/full.
    if (!closedPipe)
        setup.outputFile = QStringLiteral("/dev/full");
    const Run run = zmrpack(arguments, setup);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    // Exit code 1 and one line naming standard output and the system's reason.
    QCOMPARE(QString::fromUtf8(run.err),
             "zmrpack: cannot write to standard output: " + reason + "\n");
}

// Runs the slots in order with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestZmrpack)
#include "tst_zmrpack.moc"
