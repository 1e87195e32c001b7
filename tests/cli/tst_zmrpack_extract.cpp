// zmrpack extract and the round trip: a package taken apart into patches and a manifest and
// built again comes back byte for byte, for packages laid out by the test and for packages
// that the program's own writer saves as the window makes them; files already in the folder
// are kept unless --force is given; a failure leaves no manifest.

#include "package/ZMR.h"
#include "support/FileNodes.h"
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

#ifdef Q_OS_LINUX
#include <sys/vfs.h>
#endif
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace PackageBytes;

namespace {

using ZmrpackProcess::availableMemory;

const Picture PictureA{5, 0x807F, 0x00020001, QByteArray(300, 'a')};
const Picture PictureB{12, 0x807F, 3, QByteArray(77, 'b')};
// The worked layout: a 16-byte header (signature at 0, version bytes at 4 and 5, activity at 6,
// reserved word at 8, count at 12), two 16-byte entries at 16 and 32, and the 16-byte author block
// at 48. PictureA's 300 bytes then take 64 to 363 and PictureB's 77 bytes take 364 to 440, so the
// package ends at byte 441. The refusal messages further down are built on these numbers.
const QByteArray WorkedExample = packageBytes({1, 0, 0, 0, Package().author, {PictureA, PictureB}});

QStringList folderEntries(const QString &folder)
{
    // Hidden and System are included so that dots, dangling symbolic links, FIFOs and sockets show
    // up. Sorting by name lets the result be compared with sorted expected lists.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                      | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A folder in memory when the system has one (/dev/shm): extract syncs every file it writes
// to the disk, which tens of thousands of pictures on a real disk make a matter of minutes.
std::unique_ptr<QTemporaryDir> memoryFolder()
{
    // Both checks are needed: a /dev/shm that exists but cannot be written falls back to the
    // default temporary folder.
    if (QFileInfo("/dev/shm").isDir() && QFileInfo("/dev/shm").isWritable())
        return std::make_unique<QTemporaryDir>("/dev/shm/zmrpack-test-XXXXXX");
    return std::make_unique<QTemporaryDir>();
}

// Tells whether a folder is on tmpfs by asking statfs for the file system type. Off Linux it
// always answers false, so the large row of the round trip is skipped there.
bool isInMemory(const QString &folder)
{
#ifdef Q_OS_LINUX
    struct statfs info = {};
    // The magic number is named TmpfsMagic in the code and is compared against statfs's f_type; it
    // is used for nothing else.
    constexpr long TmpfsMagic = 0x01021994;
    return statfs(QFile::encodeName(folder).constData(), &info) == 0 && info.f_type == TmpfsMagic;
#else
    Q_UNUSED(folder);
    return false;
#endif
}

} // namespace

// Each slot runs the zmrpack executable in the working folder FDir, through the base class's
// zmrpack() helper, and checks its exit code, its stderr and what is left on disk. The private
// helpers compare the extracted folder and manifest against the package bytes they came from.
class TestZmrpackExtract : public ZmrpackTest
{
    Q_OBJECT

private slots:
    void roundTripGivesTheSamePackage_data();
    void roundTripGivesTheSamePackage();
    void packageSavedByTheProgramRoundTrips_data();
    void packageSavedByTheProgramRoundTrips();

    void extractWritesPatchesAndManifest();
    void filesInTheFolderAreKeptWithoutForce_data();
    void filesInTheFolderAreKeptWithoutForce();
    void forceReplacesEachFile();
    void forceReplacesLinksAsNames_data();
    void forceReplacesLinksAsNames();
    void forceRefusesWhatIsNoRegularFile_data();
    void forceRefusesWhatIsNoRegularFile();
    void packageIsRefusedBeforeAnythingIsWritten_data();
    void packageIsRefusedBeforeAnythingIsWritten();
    void fullDiskLeavesNoManifest_data();
    void fullDiskLeavesNoManifest();
    void extractCopiesInBoundedMemory();
    void wrongCommandLine_data();
    void wrongCommandLine();

private:
    // Overrides the base's folder factory so each test folder is made by memoryFolder.
    std::unique_ptr<QTemporaryDir> makeFolder() const override { return memoryFolder(); }
    void checkRoundTrip(const QByteArray &package);
    void checkPatches(const QByteArray &package, const QString &folder);
    void checkManifest(const QByteArray &package, const QString &manifest, bool withLayout);
};

// Each patch in the folder is the 32-byte header with the number and the PIT data, zeros
// elsewhere, and the picture's data; nothing else is there but the manifest.
void TestZmrpackExtract::checkPatches(const QByteArray &package, const QString &folder)
{
    // Expected names are built from each entry's index, the entry count and the picture number.
    // Example: index 1 of 2 with number 12 gives "0002-000C.wlt".
    const QList<Entry> entries = entriesOf(package);
    QStringList expected{"manifest.json"};
    for (qsizetype i = 0; i < entries.size(); ++i)
        expected.append(patchName(i, entries.size(), entries[i].number));
    // The expected names are sorted to match folderEntries' name order, so any extra or missing
    // file fails the comparison.
    expected.sort();
    QCOMPARE(folderEntries(path(folder)), expected);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries[i];
        const QByteArray patch = readFile(folder + "/"
                                          + patchName(i, entries.size(), entry.number));
        const QByteArray data = package.mid(entry.offset, entry.size);
        // The bytes are compared by hand and the failure is raised with QFAIL, so the message
        // names the picture rather than printing whole patches. This matters for the 3 MiB row.
        if (patch != patchBytes(entry.number, entry.pitData, data))
            QFAIL(qPrintable(QStringLiteral("patch of picture %1 differs").arg(i)));
    }
}

// The manifest as Qt's JSON parser reads it: the package's properties and, per picture, the
// patch's name, its number and activity, and with the layout its PIT data, offset and size.
void TestZmrpackExtract::checkManifest(const QByteArray &package, const QString &manifest,
                                       bool withLayout)
{
    // A parse error makes object() empty. The error code is compared first, so a broken file is
    // reported as a parse failure and not as missing keys.
    QJsonParseError error{};
    const QJsonObject root = QJsonDocument::fromJson(readFile(manifest), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(root.keys(), QStringList({"activity", "author", "pictures", "version"}));
    QCOMPARE(root["author"].toString(), authorOf(package));
    // The version is the two header bytes at 4 and 5, each read as an unsigned decimal. For
    // example, bytes 255 and 7 give "255.7".
    QCOMPARE(root["version"].toString(),
             QStringLiteral("%1.%2").arg(quint8(package[4])).arg(quint8(package[5])));
    // The package activity is the 2-byte little-endian word at byte 6, written as four hex digits.
    // For example, 0x807F gives "807F".
    QCOMPARE(root["activity"].toString(), hexText(littleEndianAt(package, 6, 2), 4));
    const QJsonArray pictures = root["pictures"].toArray();
    const QList<Entry> entries = entriesOf(package);
    QCOMPARE(pictures.size(), entries.size());
    // Only list --json writes the layout keys (pitData, offset, size). The manifest written by
    // extract carries just the patch name, number and activity.
    const QStringList keys = withLayout ? QStringList{"activity", "number",  "offset",
                                                      "patch",    "pitData", "size"}
                                        : QStringList{"activity", "number", "patch"};
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject picture = pictures[i].toObject();
        const QString name = patchName(i, entries.size(), entries[i].number);
        // Only names, numbers and activities are checked per picture. Whether the layout values
        // are right shows up when the listed manifest is built back to the same bytes.
        const bool same = picture.keys() == keys && picture["patch"].toString() == name
                          && picture["number"].toString() == hexText(entries[i].number, 4)
                          && picture["activity"].toString() == hexText(entries[i].activity, 4);
        if (!same)
            QFAIL(qPrintable(QStringLiteral("picture %1 differs in %2").arg(i).arg(manifest)));
    }
}

// extract, build from its manifest; list --json into the extracted folder, build from that.
void TestZmrpackExtract::checkRoundTrip(const QByteArray &package)
{
    writeFile("p.zmr", package);

    // A successful extract prints nothing at all: both stdout and stderr must be empty.
    auto run = zmrpack({"extract", "p.zmr", "-d", "out"});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray());
    checkPatches(package, "out");
    // QCOMPARE and QFAIL in a helper only leave that helper. The test's failed state is checked
    // here so a bad folder does not go on to a build.
    if (QTest::currentTestFailed())
        return;
    checkManifest(package, "out/manifest.json", false);
    if (QTest::currentTestFailed())
        return;

    // The build reads the patches named in the manifest from the manifest's own folder. The
    // rebuilt file must equal the original byte for byte.
    run = zmrpack({"build", "--manifest", "out/manifest.json", "-o", "again.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(readFile("again.zmr") == package, "the rebuilt package differs");

    // stdout of list is sent straight into out/listed.json. That puts the listed manifest beside
    // the extracted patches, so its patch names resolve when it is built. It is also why run.out
    // is not checked.
    ZmrpackProcess::ChildSetup toFile;
    toFile.outputFile = path("out/listed.json");
    run = zmrpack({"list", "--json", "p.zmr"}, toFile);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    checkManifest(package, "out/listed.json", true);
    if (QTest::currentTestFailed())
        return;
    run = zmrpack({"build", "--manifest", "out/listed.json", "-o", "listed.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(readFile("listed.zmr") == package, "the package built from list differs");
}

void TestZmrpackExtract::roundTripGivesTheSamePackage_data()
{
    QTest::addColumn<QByteArray>("package");

    // A picture with no data, but with a number, activity and PIT data that are not zero, checks
    // that empty pictures keep their entries.
    const Picture empty{0x0100, 0x807F, 0x11223344, {}};
    QTest::newRow("no pictures") << packageBytes({});
    QTest::newRow("a picture of size 0 between two")
        << packageBytes({1, 0, 0, 0, Package().author, {PictureA, empty, PictureB}});
    QTest::newRow("pictures of size 0 only")
        << packageBytes({1, 0, 0, 0, Package().author, {empty, empty}});
    QTest::newRow("the same picture twice")
        << packageBytes({1, 0, 0, 0, Package().author, {PictureA, PictureA}});
    // The author block is filled to all 16 bytes, so there is no zero byte ending the text inside
    // the block.
    QTest::newRow("author of 16 characters") << packageBytes(
        {1, 0, 0, 0, QByteArray::fromHex("C0C1C2C3C4C5A8C6C7C8C9CACBCCCDCE"), {PictureB}});
    QTest::newRow("author all zero") << packageBytes({1, 0, 0, 0, QByteArray(16, '\0'), {}});
    // The author holds characters that JSON has to escape (quote, line break, backslash, DEL) and
    // bytes above 7F. The round trip checks they come back as the same bytes.
    QTest::newRow("author with a line break, quotes, DEL and the byte 98")
        << packageBytes({1, 0, 0, 0, QByteArray("\"A\nB\\\x7F\x98\xAE\0\0\0\0\0\0\0\0", 16), {}});
    // Every field is at its lowest, and one picture has data of size 0 after one of size 1.
    QTest::newRow("lowest: version 0.0, activities 0, numbers and PIT data 0")
        << packageBytes({0, 0, 0, 0, Package().author, {{0, 0, 0, "x"}, {0, 0, 0, {}}}});
    QTest::newRow("highest: version 255.255, activities 80FF, numbers FFFF, PIT data all ones")
        << packageBytes({255,
                         255,
                         0x80FF,
                         0,
                         Package().author,
                         {{0xFFFF, 0x80FF, 0xFFFFFFFF, "y"},
                          {0xFFFF, 0x8000, 0, "zz"},
                          {0x8000, 0x00FF, 0x80000001, {}}}});
    // 3 << 20 is 3 × 1,048,576 bytes, which is 3 MiB.
    QTest::newRow("a picture of 3 MiB")
        << packageBytes({1,
                         0,
                         0x8000,
                         0,
                         Package().author,
                         {{0x080F, 0x807F, 0x00010002, patternData(3 << 20, 1)}, PictureB}});

    // 65,535 pictures with varied fields. For example, i = 3 gives number 23757 (3 × 7919),
    // activity 0x8003 (bit 15 set because i is odd), PIT data 3 × 2654435761 truncated to 32 bits,
    // and 3 bytes of data. Numbers and PIT data wrap in their quint16 and quint32 fields.
    Package many;
    for (quint32 i = 0; i < 65535; ++i) {
        // The activity takes only bits 0 to 7 and bit 15 from i, so it never sets bits 8 to 14 and
        // the package stays one that extract accepts.
        many.pictures.append({quint16(i * 7919), quint16((i & 0xFF) | (i & 1) << 15),
                              i * 2654435761u, patternData(i % 4, i)});
    }
    QTest::newRow("65,535 pictures") << packageBytes(many);
}

void TestZmrpackExtract::roundTripGivesTheSamePackage()
{
    QFETCH(QByteArray, package);
    // Only the 65,535-picture row has more than 1000 entries. Every file extract writes is synced,
    // so on a real disk that row is skipped.
    if (entriesOf(package).size() > 1000 && !isInMemory(FDir->path()))
        QSKIP("tens of thousands of synced files need a folder in memory (/dev/shm)");
    checkRoundTrip(package);
}

void TestZmrpackExtract::packageSavedByTheProgramRoundTrips_data()
{
    QTest::addColumn<QString>("recipe");
    QTest::newRow("new package") << "new";
    QTest::newRow("pictures as added") << "added";
    QTest::newRow("every property edited") << "edited";
}

// Made as the window makes it: patches added from files, numbers and activities stored with
// SetItem, the header's version and activity and the author block set, then SaveToFile.
void TestZmrpackExtract::packageSavedByTheProgramRoundTrips()
{
    QFETCH(QString, recipe);
    // a.wlt is added twice and header-only.wlt has no data. This gives the writer a repeated patch
    // and a picture of size 0.
    writeFile("a.wlt", patchBytes(5, 0x00020001, patternData(300, 3), '\xEE'));
    writeFile("b.wlt", patchBytes(12, 3, patternData(77, 4)));
    writeFile("header-only.wlt", patchBytes(0xFFFF, 0x12345678, {}));

    // The package is built through TGraphicPack, the program's own type, so the bytes under test
    // are the ones its SaveToFile writes and not ones laid out by PackageBytes.
    TGraphicPack pack;
    if (recipe != "new") {
        // With "new" nothing is added, so the saved package has no pictures at all.
        for (const char *patch : {"a.wlt", "b.wlt", "header-only.wlt", "a.wlt"})
            pack.AddFromFile(path(patch));
    }
    if (recipe == "edited") {
        pack.Header.VerMajor = 255;
        pack.Header.VerMinor = 7;
        pack.Header.Activity = EncodeActivity(true,
                                              {true, false, true, false, true, false, true, false});
        pack.Author = AuthorBlock(QStringLiteral("АБВГДЕЁЖЗИЙКЛМНО"));
        // Each entry is read with GetItem before its number and activity change, so SetItem stores
        // back the fields the test does not touch.
        TPictureEntry entry{};
        pack.GetItem(0, entry);
        entry.PicNo = 0xFFFF;
        entry.Activity = EncodeActivity(false, {});
        pack.SetItem(0, entry);
        pack.GetItem(2, entry);
        entry.PicNo = 0;
        entry.Activity = EncodeActivity(true, {true, true, true, true, true, true, true, true});
        pack.SetItem(2, entry);
    }
    QVERIFY(pack.SaveToFile(path("saved.zmr")));
    const QByteArray saved = readFile("saved.zmr");
    // The saved count must agree with the entries read from the file: 0 for "new", and 4 for the
    // other recipes.
    QCOMPARE(entriesOf(saved).size(), qsizetype(pack.Header.Count));

    checkRoundTrip(saved);
}

void TestZmrpackExtract::extractWritesPatchesAndManifest()
{
    writeFile("p.zmr", WorkedExample);
    // The package comes after -d, and the folder and both of its parents do not exist yet. Extract
    // has to create the whole path.
    const auto run = zmrpack({"extract", "-d", "new/deeper/out", "p.zmr"});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);

    QCOMPARE(folderEntries(path("new/deeper/out")),
             QStringList({"0001-0005.wlt", "0002-000C.wlt", "manifest.json"}));
    // A patch is 16 zero bytes, then the number as 4 little-endian bytes (05000000), then the PIT
    // data as 4 little-endian bytes (01000200 for 0x00020001), then 8 zero bytes, and then the
    // picture's 300 bytes.
    QCOMPARE(readFile("new/deeper/out/0001-0005.wlt").toHex(),
             (QByteArray::fromHex("00000000000000000000000000000000"
                                  "0500000001000200"
                                  "0000000000000000")
              + PictureA.data)
                 .toHex());
    // The same 32-byte header for PictureB: number 12 as 0c000000 and PIT data 3 as 03000000.
    QCOMPARE(readFile("new/deeper/out/0002-000C.wlt").left(32).toHex(),
             QByteArray("000000000000000000000000000000000c00000003000000"
                        "0000000000000000"));
    const QJsonDocument manifest = QJsonDocument::fromJson(
        readFile("new/deeper/out/manifest.json"));
    // The default author is compared after JSON decoding, so the check covers the text and not how
    // the file escapes it.
    QCOMPARE(manifest.object(),
             QJsonObject({{"author", "Korvel\u00AE ZMR File"},
                          {"version", "1.0"},
                          {"activity", "0000"},
                          {"pictures", QJsonArray{QJsonObject{{"patch", "0001-0005.wlt"},
                                                              {"number", "0005"},
                                                              {"activity", "807F"}},
                                                  QJsonObject{{"patch", "0002-000C.wlt"},
                                                              {"number", "000C"},
                                                              {"activity", "807F"}}}}}));
}

// clang-format off
void TestZmrpackExtract::filesInTheFolderAreKeptWithoutForce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");

    QTest::newRow("a patch of the same name") << "0002-000C.wlt" << "file";
    QTest::newRow("a manifest") << "manifest.json" << "file";
    // The link's target is resolved from out/, so it points at elsewhere.wlt in the test folder,
    // which does not exist.
    QTest::newRow("a symbolic link to nowhere") << "0001-0005.wlt" << "dangling link";
    QTest::newRow("a folder of a patch's name") << "0001-0005.wlt" << "folder";
}
// clang-format on

// Nothing in the folder changes and nothing is added, not even through a dangling link.
void TestZmrpackExtract::filesInTheFolderAreKeptWithoutForce()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    writeFile("p.zmr", WorkedExample);
    // notes.txt is a file extract never writes, so it shows whether the refusal leaves files of
    // other names alone.
    QVERIFY(QDir(FDir->path()).mkdir("out"));
    writeFile("out/notes.txt", "mine");
    // Each row puts one of the names extract would write in the way, as a file, a folder or a
    // dangling link.
    if (kind == "file")
        writeFile("out/" + name, "old");
    else if (kind == "folder")
        QVERIFY(QDir(path("out")).mkdir(name));
    else
        QVERIFY(QFile::link("../elsewhere.wlt", path("out/" + name)));
    const QStringList before = folderEntries(path("out"));

    const auto run = zmrpack({"extract", "p.zmr", "-d", "out"});
    QVERIFY(run.finished);
    // Exit code 1 means the command line was right but the work was refused. No Usage text is
    // expected.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.err),
             "zmrpack: out/" + name + " exists; give --force to replace the files in out\n");
    // The folder listing is the same as before, so not even a temporary file is left behind by the
    // refused run.
    QCOMPARE(folderEntries(path("out")), before);
    QCOMPARE(readFile("out/notes.txt"), QByteArray("mine"));
    if (kind == "file")
        QCOMPARE(readFile("out/" + name), QByteArray("old"));
    // Writing through the dangling link would have created elsewhere.wlt next to out/.
    QVERIFY(!QFile::exists(path("elsewhere.wlt")));
}

// Old patches and the old manifest are replaced, other files stay, no temporary file is left.
void TestZmrpackExtract::forceReplacesEachFile()
{
    writeFile("p.zmr", WorkedExample);
    QVERIFY(QDir(FDir->path()).mkdir("out"));
    // notes.txt gets "old" too, and it must keep it: --force replaces only the names extract
    // itself writes.
    for (const char *name : {"0001-0005.wlt", "0002-000C.wlt", "manifest.json", "notes.txt"})
        writeFile(QStringLiteral("out/") + name, "old");

    const auto run = zmrpack({"extract", "--force", "p.zmr", "-d", "out"});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(folderEntries(path("out")),
             QStringList({"0001-0005.wlt", "0002-000C.wlt", "manifest.json", "notes.txt"}));
    QCOMPARE(readFile("out/notes.txt"), QByteArray("old"));
    QCOMPARE(readFile("out/0002-000C.wlt"), patchBytes(PictureB));
    // Building from the replaced manifest gives the package back, so the old "old" manifest is
    // truly gone.
    const auto rebuilt = zmrpack({"build", "--manifest", "out/manifest.json", "-o", "q.zmr"});
    QCOMPARE(rebuilt.exitCode, 0);
    QVERIFY(readFile("q.zmr") == WorkedExample);
}

// clang-format off
void TestZmrpackExtract::forceReplacesLinksAsNames_data()
{
    QTest::addColumn<QString>("name");   // in out/
    QTest::addColumn<QString>("kind");   // "link" or "hard link"
    QTest::addColumn<QString>("target"); // relative to out/

    QTest::newRow("a link to a file outside") << "0001-0005.wlt" << "link" << "../outside.txt";
    QTest::newRow("a hard link to a file outside") << "0002-000C.wlt" << "hard link" << "../outside.txt";
    QTest::newRow("a manifest linked outside") << "manifest.json" << "link" << "../outside.txt";
    QTest::newRow("a patch linked to the other") << "0001-0005.wlt" << "link" << "0002-000C.wlt";
    QTest::newRow("a patch hard-linked to the other") << "0001-0005.wlt" << "hard link" << "0002-000C.wlt";
    QTest::newRow("a patch linked to the manifest") << "0002-000C.wlt" << "link" << "manifest.json";
    QTest::newRow("the manifest linked to a patch") << "manifest.json" << "link" << "0001-0005.wlt";
    QTest::newRow("the manifest hard-linked to a patch") << "manifest.json" << "hard link" << "0001-0005.wlt";
    QTest::newRow("a link to the package") << "0001-0005.wlt" << "link" << "../p.zmr";
}
// clang-format on

// A link at a name is replaced by a file of its own, as tar does: the file the link leads to
// stays as it was, and no two names in the folder are one file, so that the manifest builds
// the package again.
void TestZmrpackExtract::forceReplacesLinksAsNames()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, target);
    writeFile("p.zmr", WorkedExample);
    writeFile("outside.txt", "mine");
    QVERIFY(QDir(FDir->path()).mkdir("out"));
    for (const char *other : {"0001-0005.wlt", "0002-000C.wlt", "manifest.json"})
        writeFile(QStringLiteral("out/") + other, "old");
    // The plain file is removed first so that a link can take its name. The other two names stay
    // as regular files that hold "old".
    QVERIFY(QFile::remove(path("out/" + name)));
    // A hard link needs the target as a path, while a symbolic link keeps the relative text as
    // written. That text is resolved from out/.
    const QByteArray targetPath = QFile::encodeName(path("out/" + target));
    const QByteArray linkPath = QFile::encodeName(path("out/" + name));
    if (kind == "link")
        QCOMPARE(symlink(QFile::encodeName(target).constData(), linkPath.constData()), 0);
    else
        QCOMPARE(link(targetPath.constData(), linkPath.constData()), 0);

    const auto run = zmrpack({"extract", "--force", "p.zmr", "-d", "out"});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile("outside.txt"), QByteArray("mine"));
    QVERIFY(readFile("p.zmr") == WorkedExample);
    for (const char *written : {"0001-0005.wlt", "0002-000C.wlt", "manifest.json"}) {
        // S_ISREG together with a link count of 1 shows that each written name is a new regular
        // file, shared with no other name and no file outside the folder.
        const struct stat status = FileNodes::statOf(path("out/") + written);
        QVERIFY2(S_ISREG(status.st_mode) && status.st_nlink == 1, written);
    }
    QCOMPARE(readFile("out/0001-0005.wlt"), patchBytes(PictureA));
    const auto rebuilt = zmrpack({"build", "--manifest", "out/manifest.json", "-o", "q.zmr"});
    QCOMPARE(rebuilt.exitCode, 0);
    QVERIFY(readFile("q.zmr") == WorkedExample);
#else
    QSKIP("symbolic and hard links of Unix");
#endif
}

// clang-format off
void TestZmrpackExtract::forceRefusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a folder") << "folder" << "Is a directory";
    QTest::newRow("a FIFO") << "FIFO" << "Not a regular file";
    QTest::newRow("a socket") << "socket" << "Not a regular file";
    QTest::newRow("a device") << "device node" << "Not a regular file";
}
// clang-format on

// Checked before anything is written, and without opening what is there (a FIFO would block):
// the old manifest and the other patch stay.
void TestZmrpackExtract::forceRefusesWhatIsNoRegularFile()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    writeFile("p.zmr", WorkedExample);
    QVERIFY(QDir(FDir->path()).mkdir("out"));
    const QString node = path("out/0002-000C.wlt");
    // The node at the second patch's name stands in the way. The first patch's name and the
    // manifest hold ordinary old files.
    if (kind == "folder") {
        QVERIFY(QDir().mkdir(node));
    } else {
        const auto nodeKind = kind == "FIFO"     ? FileNodes::Kind::Fifo
                              : kind == "socket" ? FileNodes::Kind::Socket
                                                 : FileNodes::Kind::Device;
        // makeNode returns a message when it cannot make the node, for example a device node
        // without the needed rights. The row is then skipped with that message.
        if (const QString failure = FileNodes::makeNode(nodeKind, node); !failure.isEmpty())
            QSKIP(qPrintable(failure));
    }
    writeFile("out/manifest.json", "old");
    writeFile("out/0001-0005.wlt", "old");

    // -f is used here, so the short spelling of --force is exercised as well.
    const auto run = zmrpack({"extract", "-f", "p.zmr", "-d", "out"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    // A folder is reported with the system's "Is a directory" text. The other kinds share one
    // message, because extract refuses them before opening anything.
    QCOMPARE(QString::fromUtf8(run.err),
             "zmrpack: Cannot create file out/0002-000C.wlt: " + reason + "\n");
    // The old files stay, so the check happens for every name before the first write.
    QCOMPARE(readFile("out/manifest.json"), QByteArray("old"));
    QCOMPARE(readFile("out/0001-0005.wlt"), QByteArray("old"));
    QCOMPARE(folderEntries(path("out")),
             QStringList({"0001-0005.wlt", "0002-000C.wlt", "manifest.json"}));
#else
    QSKIP("FIFOs, sockets and device nodes of Unix");
#endif
}

// clang-format off
void TestZmrpackExtract::packageIsRefusedBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<QString>("message");  // after "zmrpack: p.zmr: "

    // Returns WorkedExample with bytes overwritten at a given offset. The length of the package
    // never changes, except in the trailing-data row, which appends a byte.
    const auto changed = [](qsizetype at, const QByteArray &bytes) {
        return QByteArray(WorkedExample).replace(at, bytes.size(), bytes);
    };
    const QString undescribable = "; a manifest cannot describe it, so nothing is extracted";
    QTest::newRow("signature") << changed(0, "WLTX")
                               << "bytes 0 to 3: signature 57 4C 54 58, expected 57 4C 54 53";
    // 40 entries of 16 bytes after the 16-byte header already need 656 bytes, well past the 441
    // the file has.
    QTest::newRow("count past the end") << changed(12, littleEndian(40, 4))
                                        << "header at byte 12: count 40 needs";
    // The second entry's offset sits at 32 + 8 = 40. It must be 64 + 300 = 364, directly after the
    // first picture's data.
    QTest::newRow("an offset") << changed(40, littleEndian(365, 4))
                               << "entry 1 at byte 32: offset 365, expected 364";
    // One appended byte makes the file 442 bytes, while the entries end the package at 441.
    QTest::newRow("trailing data") << WorkedExample + "x"
                                   << "the package ends at byte 441, but the file is 442";
    // The size at byte 44 becomes 78, and 364 + 78 = 442 runs one byte past the end of the file.
    QTest::newRow("a broken last entry after good ones")
        << changed(44, littleEndian(78, 4)) << "entry 1 at byte 32: size 78 runs past";
    // These two cases are structurally readable but hold bytes a manifest has no field for, so
    // their messages carry the undescribable suffix.
    QTest::newRow("reserved word") << changed(8, littleEndian(1, 4))
                                   << "header at byte 8: reserved word 00000001, not 0"
                                          + undescribable;
    // Bit 8 is set in the package activity at byte 6. Bits 8 to 14 are not allowed in a package
    // activity or in a picture activity.
    QTest::newRow("package activity with bit 8")
        << changed(6, littleEndian(0x0100, 2))
        << "header at byte 6: activity 0100 sets some of bits 8 to 14";
    QTest::newRow("second picture's activity with bit 14")
        << changed(34, littleEndian(0xC07F, 2))
        << "entry 1 at byte 32: activity C07F sets some of bits 8 to 14";
    // The author block starts at 48, so its 16th byte is at 63. A non-zero byte there after the
    // text's ending zero cannot be kept by a manifest.
    QTest::newRow("author block with a byte after its end")
        << changed(48, QByteArray("Ivan\0\0\0\0\0\0\0\0\0\0\0!", 16))
        << "author block at byte 48: byte 21 at byte 63 follows the zero byte that ends the "
           "text" + undescribable;
}
// clang-format on

void TestZmrpackExtract::packageIsRefusedBeforeAnythingIsWritten()
{
    QFETCH(QByteArray, package);
    QFETCH(QString, message);
    writeFile("p.zmr", package);

    const auto run = zmrpack({"extract", "p.zmr", "-d", "out"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).startsWith("zmrpack: p.zmr: " + message), run.err);
    // Only the package is left in the test folder: out/ is not created when the package is
    // refused.
    QCOMPARE(folderEntries(FDir->path()), QStringList({"p.zmr"}));
}

void TestZmrpackExtract::fullDiskLeavesNoManifest_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("failingFile");

    const QByteArray big = packageBytes(
        {1, 0, 0, 0, Package().author, {PictureA, {7, 0x807F, 1, patternData(3 << 20, 7)}}});
    Package many;
    // 3000 pictures of one byte each make patches of 33 bytes, all under the cap. The manifest,
    // with a name, a number and an activity per picture, goes past 64 KiB.
    for (quint16 i = 0; i < 3000; ++i)
        many.pictures.append({i, 0x807F, i, "d"});
    QTest::newRow("while the second picture is copied, folder made by extract")
        << big << false << "0002-0007.wlt";
    QTest::newRow("while the second picture is copied, folder there before")
        << big << true << "0002-0007.wlt";
    QTest::newRow("while the manifest is written")
        << packageBytes(many) << false << "manifest.json";
}

// The disk fills up part-way (a cap on the size of each file zmrpack writes): the error names
// the file, the patches written are removed again and no manifest is left.
void TestZmrpackExtract::fullDiskLeavesNoManifest()
{
#ifdef Q_OS_UNIX
    QFETCH(QByteArray, package);
    QFETCH(bool, folderExists);
    QFETCH(QString, failingFile);
    writeFile("p.zmr", package);
    if (folderExists) {
        QVERIFY(QDir(FDir->path()).mkdir("out"));
        writeFile("out/notes.txt", "mine");
    }

    ZmrpackProcess::ChildSetup setup;
    // The child's size cap per file makes writes past 64 KiB fail, which behaves like a disk
    // filling up part-way.
    setup.fileSizeCap = 64 * 1024;
    const auto run = zmrpack({"extract", "p.zmr", "-d", "out"}, setup);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    // The error names the file that failed, relative to the folder that was given, followed by the
    // stream's error text.
    QVERIFY2(run.err.startsWith("zmrpack: out/" + failingFile.toUtf8() + ": "), run.err);
    QVERIFY2(run.err.contains("Stream write error"), run.err);
    QVERIFY(!QFile::exists(path("out/manifest.json")));
    // When extract made the folder itself, the folder is removed again. A folder that was there
    // before keeps only its own file.
    if (folderExists)
        QCOMPARE(folderEntries(path("out")), QStringList({"notes.txt"}));
    else
        QVERIFY(!QFileInfo::exists(path("out")));
#else
    QSKIP("needs a per-process file size limit");
#endif
}

// Four pictures of 128 MiB within an address space of 192 MiB: no picture is held whole.
void TestZmrpackExtract::extractCopiesInBoundedMemory()
{
    // The address-space cap cannot be used together with AddressSanitizer, so the test is skipped
    // under it.
    ZMR_SKIP_UNDER_ADDRESS_SANITIZER(Sanitizers::AddressSpaceCapReason);
    constexpr qint64 MiB = 1024 * 1024;
    // The test process itself holds the four pictures, the 512 MiB package built from them and
    // each patch it reads back.
    if (availableMemory() < 3 * 1024 * MiB)
        QSKIP("needs 3 GiB of free memory");
    Package package;
    for (quint16 i = 0; i < 4; ++i)
        package.pictures.append({i, 0x807F, i, patternData(128 * MiB, i)});
    const QByteArray bytes = packageBytes(package);
    writeFile("big.zmr", bytes);

    ZmrpackProcess::ChildSetup setup;
    // With 192 MiB of address space the child has far less room than the 512 MiB package and
    // little above one 128 MiB picture. Extract can only succeed by copying in pieces.
    setup.addressSpaceCap = 192 * MiB;
    const auto run = zmrpack({"extract", "big.zmr", "-d", "out"}, setup);
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // Every patch is compared whole against the header plus its data.
    for (quint16 i = 0; i < 4; ++i) {
        QVERIFY2(readFile("out/" + patchName(i, 4, i)) == patchBytes(package.pictures[i]),
                 qPrintable(patchName(i, 4, i)));
    }
}

void TestZmrpackExtract::wrongCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("no folder") << QStringList{"extract", "p.zmr"} << 2
                               << "no folder to write into: give it with -d DIR";
    QTest::newRow("no package") << QStringList{"extract", "-d", "out"} << 2
                                << "no package file to extract";
    QTest::newRow("two packages") << QStringList{"extract", "-d", "out", "p.zmr", "p.zmr"} << 2
                                  << "one package file at a time, 2 given";
    QTest::newRow("folder given twice") << QStringList{"extract", "-d", "a", "-d", "b", "p.zmr"}
                                        << 2 << "option --directory given 2 times";
    // Exit code 1 marks a failure while running; no Usage line follows it.
    QTest::newRow("missing package") << QStringList{"extract", "-d", "out", "gone.zmr"} << 1
                                     << "Cannot open file gone.zmr: No such file or directory";
    // Here p.zmr, an existing file, is given as the folder. The next row asks for a folder inside
    // that file.
    QTest::newRow("folder that is a file")
        << QStringList{"extract", "-d", "p.zmr", "p.zmr"} << 1 << "p.zmr: not a folder";
    QTest::newRow("folder that cannot be made")
        << QStringList{"extract", "-d", "p.zmr/sub", "p.zmr"} << 1
        << "Cannot create folder p.zmr/sub: Not a directory";
}

void TestZmrpackExtract::wrongCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    writeFile("p.zmr", WorkedExample);

    const auto run = zmrpack(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    // The message must be the first line of stderr, ending in a line break, with nothing before
    // it.
    QVERIFY2(run.err.startsWith("zmrpack: " + message.toUtf8() + "\n"), run.err);
    QCOMPARE(run.err.contains("Usage: zmrpack extract -d DIR"), exitCode == 2);
    // No row creates anything: a refused command line leaves just the package in the test folder.
    QCOMPARE(folderEntries(FDir->path()), QStringList({"p.zmr"}));
}

QTEST_GUILESS_MAIN(TestZmrpackExtract)
#include "tst_zmrpack_extract.moc"
