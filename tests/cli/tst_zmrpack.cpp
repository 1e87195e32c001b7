// zmrpack run as a process: the files it writes, what it lists, and how it refuses.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

struct Run
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A picture patch: bytes 0-15, 18-19 and 24-31 are filler the importer must not use.
QByteArray patchBytes(quint16 picNo, quint32 pitData, int totalSize, char seed)
{
    QByteArray patch(totalSize, '\0');
    for (int i = 0; i < totalSize; ++i)
        patch[i] = char(seed + i * 7);
    for (int i = 0; i < 4; ++i)
        patch[20 + i] = char(pitData >> (8 * i));
    patch[16] = char(picNo & 0xFF);
    patch[17] = char(picNo >> 8);
    return patch;
}

QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

QByteArray littleEndian(quint32 value, int width)
{
    QByteArray bytes;
    for (int i = 0; i < width; ++i)
        bytes += char(value >> (8 * i));
    return bytes;
}

struct Entry
{
    quint16 picNo;
    quint16 activity;
    quint32 pitData;
    quint32 size;
};

// A package file laid out by the test itself: header, table, author block and data blocks of
// the given sizes, filled with a pattern.
QByteArray packageBytes(const QByteArray &versionAndActivity, const QByteArray &author,
                        const QList<Entry> &entries, quint32 reserved = 0)
{
    QByteArray bytes = "WLTS" + versionAndActivity + littleEndian(reserved, 4)
                       + littleEndian(quint32(entries.size()), 4);
    quint32 offset = 32 + 16 * quint32(entries.size());
    QByteArray data;
    for (const Entry &entry : entries) {
        bytes += littleEndian(entry.picNo, 2) + littleEndian(entry.activity, 2)
                 + littleEndian(entry.pitData, 4) + littleEndian(offset, 4)
                 + littleEndian(entry.size, 4);
        offset += entry.size;
        data += QByteArray(int(entry.size), char(entry.picNo));
    }
    return bytes + author + data;
}

const QByteArray DefaultAuthor = hex("4B6F7276656CAE205A4D522046696C65");

// The two-picture package from a 332-byte patch (number 5, PIT data 0x00020001) and a
// 109-byte patch (number 12, PIT data 3), written out byte by byte.
const QByteArray WorkedExamplePatchA = patchBytes(5, 0x00020001, 332, 'a');
const QByteArray WorkedExamplePatchB = patchBytes(12, 3, 109, 'b');
const QByteArray WorkedExample = hex("574C5453010000000000000002000000"
                                     "05007F800100020040000000"
                                     "2C010000"
                                     "0C007F80030000006C010000"
                                     "4D000000")
                                 + DefaultAuthor + WorkedExamplePatchA.mid(32)
                                 + WorkedExamplePatchB.mid(32);

const QByteArray WorkedExampleListing = "Version:  1.0\n"
                                        "Activity: 0000\n"
                                        "Author:   Korvel\xC2\xAE ZMR File\n"
                                        "Count:    2\n"
                                        "\n"
                                        "PicNo  PIT data        Size  Activity\n"
                                        "0005   00010002         300  807F\n"
                                        "000C   00030000          77  807F\n";

QByteArray withBytes(QByteArray bytes, int position, const QByteArray &replacement)
{
    return bytes.replace(position, replacement.size(), replacement);
}

} // namespace

class TestZmrpack : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buildWritesTheWorkedExample();
    void buildWithoutPatchesWritesAnEmptyPackage();
    void buildSetsHeaderAndAuthor_data();
    void buildSetsHeaderAndAuthor();
    void buildThenListRoundTrip();
    void failedBuildLeavesTargetAlone_data();
    void failedBuildLeavesTargetAlone();
    void buildReportsUnwritableTarget();

    void listShowsTheWorkedExample();
    void listShowsHeaderAndPictures_data();
    void listShowsHeaderAndPictures();
    void listReadsOnlyTableOfLargeFile();
    void listRefusesBrokenFiles_data();
    void listRefusesBrokenFiles();

    void wrongCommandLineShowsUsage_data();
    void wrongCommandLineShowsUsage();
    void helpAndVersion_data();
    void helpAndVersion();

private:
    Run zmrpack(const QStringList &arguments);
    QString path(const QString &name) const { return FDir->filePath(name); }
    void writeFile(const QString &name, const QByteArray &bytes);
    QByteArray readFile(const QString &name);
    void writePatchFixtures();

    std::unique_ptr<QTemporaryDir> FDir;
};

void TestZmrpack::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestZmrpack::cleanup()
{
    FDir.reset();
}

Run TestZmrpack::zmrpack(const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(FDir->path());
    process.start(QStringLiteral(ZMRPACK_PATH), arguments);
    Run run;
    run.finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

void TestZmrpack::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestZmrpack::readFile(const QString &name)
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return "<no such file>";
    return file.readAll();
}

void TestZmrpack::writePatchFixtures()
{
    writeFile("a.wlt", WorkedExamplePatchA);
    writeFile("b.wlt", WorkedExamplePatchB);
    writeFile("header-only.wlt", patchBytes(0xFFFF, 0x12345678, 32, 'h'));
    writeFile("short.wlt", patchBytes(1, 1, 31, 's'));
    writeFile("empty.wlt", {});
    QVERIFY(QDir(FDir->path()).mkdir("folder"));
}

void TestZmrpack::buildWritesTheWorkedExample()
{
    writePatchFixtures();
    writeFile("out.zmr", QByteArray(1000, 'x'));  // a longer file is replaced whole

    const Run run = zmrpack({"build", "-o", "out.zmr", "a.wlt", "b.wlt"});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(WorkedExample.size(), 441);
    QCOMPARE(readFile("out.zmr"), WorkedExample);
}

void TestZmrpack::buildWithoutPatchesWritesAnEmptyPackage()
{
    const Run run = zmrpack({"build", "--output", "empty.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile("empty.zmr"), hex("574C5453010000000000000000000000") + DefaultAuthor);
}

void TestZmrpack::buildSetsHeaderAndAuthor_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("versionAndActivity");  // header bytes 4 to 7
    QTest::addColumn<QByteArray>("author");

    const QByteArray defaults = hex("01000000");
    QTest::newRow("defaults") << QStringList{} << defaults << DefaultAuthor;
    QTest::newRow("author of no characters")
        << QStringList{"--author", ""} << defaults << QByteArray(16, '\0');
    QTest::newRow("short Cyrillic author, zero-padded")
        << QStringList{"-a", "Иван"} << defaults << hex("C8E2E0ED000000000000000000000000");
    QTest::newRow("16 Cyrillic characters, no terminator")
        << QStringList{"--author", "АБВГДЕЁЖЗИЙКЛМНО"} << defaults
        << hex("C0C1C2C3C4C5A8C6C7C8C9CACBCCCDCE");
    QTest::newRow("signs of code page 1251")
        << QStringList{"--author=Проба № 1 ©"} << defaults
        << hex("CFF0EEE1E020B9203120A90000000000");
    QTest::newRow("lowest version") << QStringList{"--version", "0.0"} << hex("00000000")
                                    << DefaultAuthor;
    QTest::newRow("highest version") << QStringList{"--version", "255.255"} << hex("FFFF0000")
                                     << DefaultAuthor;
    QTest::newRow("version with leading zeros") << QStringList{"--version=007.010"}
                                                << hex("070A0000") << DefaultAuthor;
    QTest::newRow("activity decimal") << QStringList{"--activity", "32895"} << hex("01007F80")
                                      << DefaultAuthor;
    QTest::newRow("activity 0x") << QStringList{"--activity", "0x80FF"} << hex("0100FF80")
                                 << DefaultAuthor;
    QTest::newRow("activity 0X, lower-case digits")
        << QStringList{"--activity", "0X80ff"} << hex("0100FF80") << DefaultAuthor;
    QTest::newRow("activity $") << QStringList{"--activity", "$8001"} << hex("01000180")
                                << DefaultAuthor;
    QTest::newRow("activity profiles only") << QStringList{"--activity", "255"}
                                            << hex("0100FF00") << DefaultAuthor;
    QTest::newRow("activity zero in hexadecimal") << QStringList{"--activity", "$0"}
                                                  << hex("01000000") << DefaultAuthor;
    QTest::newRow("all together")
        << QStringList{"--activity=0x8000", "--version", "2.3", "-a", "Z"} << hex("02030080")
        << hex("5A000000000000000000000000000000");
}

void TestZmrpack::buildSetsHeaderAndAuthor()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, versionAndActivity);
    QFETCH(QByteArray, author);

    const Run run = zmrpack(QStringList{"build", "-o", "out.zmr"} + options);
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile("out.zmr"), "WLTS" + versionAndActivity + QByteArray(8, '\0') + author);
}

void TestZmrpack::buildThenListRoundTrip()
{
    writePatchFixtures();
    const Run build = zmrpack({"build", "-o", "mixed.zmr", "--author", "Иван Петров",
                               "--version", "2.5", "--activity", "$8003", "b.wlt",
                               "header-only.wlt", "b.wlt"});
    QVERIFY(build.finished);
    QCOMPARE(build.exitCode, 0);

    const Run list = zmrpack({"list", "mixed.zmr"});
    QVERIFY(list.finished);
    QCOMPARE(list.err, QByteArray());
    QCOMPARE(list.exitCode, 0);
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
    QTest::addColumn<QStringList>("arguments");  // after "build -o out.zmr"
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QStringList patch{"a.wlt"};
    QTest::newRow("author of 17 characters")
        << QStringList{"--author", "АБВГДЕЁЖЗИЙКЛМНОП"} + patch << 1
        << "author \"АБВГДЕЁЖЗИЙКЛМНОП\" has 17 characters, at most 16 fit";
    QTest::newRow("author with a Greek letter")
        << QStringList{"--author", "Ωmega"} + patch << 1
        << "the character \"Ω\" (U+03A9) does not exist in code page 1251";
    QTest::newRow("author with a character beyond 16 bits")
        << QStringList{"--author", "ok 😀"} + patch << 1 << "(U+1F600) does not exist";

    const QString badVersion = "is not of the form MAJOR.MINOR";
    const QString versionRange = "each part must be 0 to 255";
    const QList<std::pair<const char *, QString>> versions = {
        {"256.0", versionRange}, {"0.256", versionRange}, {"1", badVersion},
        {"1.2.3", badVersion},   {"1.", badVersion},      {".1", badVersion},
        {"a.b", badVersion},     {"-1.0", badVersion},    {"1,0", badVersion},
        {"", badVersion},        {" 1.0", badVersion},    {"0x1.0", badVersion},
        {"99999999999.0", versionRange},
    };
    for (const auto &[text, message] : versions) {
        QTest::addRow("version \"%s\"", text)
            << QStringList{"--version", text} + patch << 2 << message;
    }

    const QString notANumber = "is not a number";
    const QString tooWide = "does not fit in 16 bits";
    const QString reservedBits = "sets some of bits 8 to 14";
    const QList<std::pair<const char *, QString>> activities = {
        {"65536", tooWide},       {"0x10000", tooWide},        {"$FFFFFFFFFFFFFFFFF", tooWide},
        {"256", reservedBits},    {"0x0100", reservedBits},    {"$7F00", reservedBits},
        {"65535", reservedBits},  {"0x4000", reservedBits},    {"abc", notANumber},
        {"0x", notANumber},       {"$", notANumber},           {"-1", notANumber},
        {"+1", notANumber},       {"0x80GF", notANumber},      {"", notANumber},
        {"12 ", notANumber},      {"x80", notANumber},         {"1e3", notANumber},
    };
    for (const auto &[text, message] : activities) {
        QTest::addRow("activity \"%s\"", text)
            << QStringList{"--activity", text} + patch << 2 << message;
    }

    QTest::newRow("missing patch") << QStringList{"a.wlt", "missing.wlt"} << 1
                                   << "Cannot open file missing.wlt";
    QTest::newRow("folder as patch") << QStringList{"folder"} << 1 << "Cannot open file folder";
    QTest::newRow("patch of 31 bytes after a good one")
        << QStringList{"a.wlt", "short.wlt"} << 1 << "short.wlt: Stream read error";
    QTest::newRow("empty patch") << QStringList{"empty.wlt", "a.wlt"} << 1
                                 << "empty.wlt: Stream read error";
    QTest::newRow("unknown option after patches")
        << QStringList{"a.wlt", "--colour", "red"} << 2 << "Unknown option 'colour'";
    QTest::newRow("output given twice") << QStringList{"-o", "other.zmr", "a.wlt"} << 2
                                        << "option --output given 2 times";
}

void TestZmrpack::failedBuildLeavesTargetAlone()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    writePatchFixtures();
    const QStringList command = QStringList{"build", "-o", "out.zmr"} + arguments;

    const Run withoutTarget = zmrpack(command);
    QVERIFY(withoutTarget.finished);
    QCOMPARE(withoutTarget.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(withoutTarget.err).contains(message), withoutTarget.err);
    QVERIFY(withoutTarget.err.startsWith("zmrpack: "));
    QCOMPARE(withoutTarget.err.contains("Usage: zmrpack build"), exitCode == 2);
    QVERIFY(!QFile::exists(path("out.zmr")));
    QVERIFY(!QFile::exists(path("other.zmr")));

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
    const Run run = zmrpack({"build", "-o", "no-such-folder/out.zmr", "a.wlt"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray("zmrpack: Cannot create file no-such-folder/out.zmr\n"));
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
    QTest::newRow("author up to the first zero byte")
        << packageBytes(hex("01000000"), QByteArray("AB\0CD", 5) + QByteArray(11, 'x'), {})
        << "Version:  1.0\nActivity: 0000\nAuthor:   AB\nCount:    0\n" + columns;
    QTest::newRow("empty author")
        << packageBytes(hex("01000000"), QByteArray(16, '\0'), {})
        << "Version:  1.0\nActivity: 0000\nAuthor:\nCount:    0\n" + columns;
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
    QByteArray head = packageBytes(hex("01000000"), DefaultAuthor, {{7, 0x807F, 1, 0}});
    head.replace(28, 4, littleEndian(size, 4));
    writeFile("large.zmr", head);
    QFile file(path("large.zmr"));
    if (!file.resize(head.size() + qint64(size)))
        QSKIP("the file system cannot hold a sparse file of 3 GB");

    const Run run = zmrpack({"list", "large.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.endsWith("0007   00010000  3000000000  807F\n"), run.out);
}

void TestZmrpack::listRefusesBrokenFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    const QByteArray example = WorkedExample;
    QTest::newRow("empty file") << QByteArray()
                                << "0 bytes long, shorter than the 32 bytes of a package";
    QTest::newRow("31 bytes") << example.left(31) << "31 bytes long, shorter than the 32 bytes";
    QTest::newRow("bad signature")
        << withBytes(example, 3, "s")
        << "bytes 0 to 3: signature 57 4C 54 73, expected 57 4C 54 53 (\"WLTS\")";
    QTest::newRow("a patch, not a package") << WorkedExamplePatchA << "signature";
    QTest::newRow("count beyond the file")
        << withBytes(example, 12, littleEndian(100, 4))
        << "header at byte 12: count 100 needs 1632 bytes for the header, the entry table and "
           "the author block, but the file is 441 bytes long";
    QTest::newRow("table cut short")
        << example.left(40) << "count 2 needs 64 bytes for the header, the entry table and "
                               "the author block, but the file is 40 bytes long";
    QTest::newRow("count of 2^32 - 1")
        << withBytes(example, 12, littleEndian(0xFFFFFFFF, 4)) << "count 4294967295 needs";
    QTest::newRow("first offset wrong") << withBytes(example, 24, littleEndian(65, 4))
                                        << "entry 0 at byte 16: offset 65, expected 64";
    QTest::newRow("second offset wrong") << withBytes(example, 40, littleEndian(363, 4))
                                         << "entry 1 at byte 32: offset 363, expected 364";
    QTest::newRow("first size too small") << withBytes(example, 28, littleEndian(299, 4))
                                          << "entry 1 at byte 32: offset 364, expected 363";
    QTest::newRow("first size past the end")
        << withBytes(example, 28, littleEndian(1000, 4))
        << "entry 0 at byte 16: size 1000 runs past the end of the file: the block would end "
           "at byte 1064, the file is 441 bytes long";
    QTest::newRow("last block cut short")
        << example.left(440)
        << "entry 1 at byte 32: size 77 runs past the end of the file: the block would end at "
           "byte 441, the file is 440 bytes long";
    QTest::newRow("trailing garbage")
        << example + "xyz"
        << "the package ends at byte 441, but the file is 444 bytes long: 3 bytes of trailing "
           "data";
    QTest::newRow("empty package with trailing garbage")
        << packageBytes(hex("01000000"), DefaultAuthor, {}) + "\n"
        << "the package ends at byte 32, but the file is 33 bytes long";
    QTest::newRow("offset wraps past 4 GiB")
        << withBytes(withBytes(example, 28, littleEndian(0xFFFFFFFF, 4)), 40,
                     littleEndian(63, 4))
        << "entry 0 at byte 16: size 4294967295 runs past the end of the file";
}

void TestZmrpack::listRefusesBrokenFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    writeFile("broken.zmr", content);

    const Run run = zmrpack({"list", "broken.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());  // nothing listed before the whole layout was checked
    QVERIFY2(run.err.startsWith("zmrpack: broken.zmr: "), run.err);
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err);
    QVERIFY(!run.err.contains("Usage:"));
}

void TestZmrpack::wrongCommandLineShowsUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("usage");

    const QString mainUsage = "Usage: zmrpack COMMAND";
    const QString buildUsage = "Usage: zmrpack build -o OUT.zmr";
    const QString listUsage = "Usage: zmrpack list";
    QTest::newRow("nothing") << QStringList{} << "no command given" << mainUsage;
    QTest::newRow("no such command") << QStringList{"pack", "x.zmr"}
                                     << "unknown command \"pack\"" << mainUsage;
    QTest::newRow("command in capitals") << QStringList{"BUILD", "-o", "out.zmr"}
                                         << "unknown command \"BUILD\"" << mainUsage;
    QTest::newRow("unknown option first") << QStringList{"-x", "build"} << "Unknown option 'x'"
                                          << mainUsage;
    QTest::newRow("build without -o") << QStringList{"build", "a.wlt"}
                                      << "no package file to write" << buildUsage;
    QTest::newRow("build with empty -o") << QStringList{"build", "-o", "", "a.wlt"}
                                         << "no package file to write" << buildUsage;
    QTest::newRow("-o without value") << QStringList{"build", "-o"}
                                      << "Missing value after '-o'" << buildUsage;
    QTest::newRow("--activity without value") << QStringList{"build", "-o", "out.zmr", "--activity"}
                                              << "Missing value after '--activity'"
                                              << buildUsage;
    QTest::newRow("unknown build option") << QStringList{"build", "-o", "out.zmr", "--bogus"}
                                          << "Unknown option 'bogus'" << buildUsage;
    QTest::newRow("list without file") << QStringList{"list"} << "no package file to list"
                                       << listUsage;
    QTest::newRow("list with two files") << QStringList{"list", "a.zmr", "b.zmr"}
                                         << "one package file at a time, 2 given" << listUsage;
    QTest::newRow("unknown list option") << QStringList{"list", "--all", "a.zmr"}
                                         << "Unknown option 'all'" << listUsage;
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
    QVERIFY2(err.startsWith("zmrpack: " + message), run.err);
    QVERIFY2(err.contains("\n\n" + usage), run.err);
    QVERIFY(!QFile::exists(path("out.zmr")));
}

void TestZmrpack::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("whole");  // the one text shown is the whole output

    QTest::newRow("--version") << QStringList{"--version"} << QStringList{"zmrpack 0.9\n"}
                               << true;
    QTest::newRow("-v") << QStringList{"-v"} << QStringList{"zmrpack 0.9\n"} << true;
    const QStringList mainHelp{"Usage: zmrpack COMMAND", "build  Build a package",
                               "list   Check a package file", "-v, --version"};
    QTest::newRow("--help") << QStringList{"--help"} << mainHelp << false;
    QTest::newRow("-h") << QStringList{"-h"} << mainHelp << false;
    QTest::newRow("build --help")
        << QStringList{"build", "--help"}
        << QStringList{"Usage: zmrpack build -o OUT.zmr [options] [PATCH.wlt...]",
                       "--author <TEXT>", "--version <MAJOR.MINOR>", "--activity <N>",
                       "Without patches the package\nholds no pictures"}
        << false;
    QTest::newRow("help wins over a missing -o")
        << QStringList{"build", "-h", "a.wlt"} << QStringList{"Usage: zmrpack build"} << false;
    QTest::newRow("list --help")
        << QStringList{"list", "--help"}
        << QStringList{"Usage: zmrpack list [options] PACKAGE.zmr", "PIT data  the PIT data"}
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
    for (const QString &text : shown)
        QVERIFY2(QString::fromUtf8(run.out).contains(text), qPrintable(text));
    if (whole)
        QCOMPARE(run.out, shown.constFirst().toUtf8());
}

QTEST_GUILESS_MAIN(TestZmrpack)
#include "tst_zmrpack.moc"
