// zmrpack's exit status by fault and by route: a fault gives the same status whichever way it
// came in (an option, a manifest, an argument naming a file), 2 for wrong input, 1 for a file or
// the system failing, and the message says which fault it was.

#include "support/PackageBytes.h"
#include "support/ZmrpackProcess.h"
#include "support/ZmrpackTest.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using PackageBytes::patchBytes;
using ZmrpackProcess::ChildSetup;
using ZmrpackProcess::Run;

// Expected exit codes, stored into the data table as int so that they compare directly with
// run.exitCode.
enum Status { WrongInput = 2, Failed = 1 };

// The 300 bytes of pattern data here are what the size row (77 against 300) and the broken package
// row ("size 300 runs past the end") quote, so changing that length changes those expected
// messages.
const QByteArray Patch = patchBytes(5, 0x00020001, PackageBytes::patternData(300), 'a');

// A package of one picture made of Patch.
QByteArray package()
{
    // One picture of Patch, shared by p.zmr and, one byte shorter, by broken.zmr.
    PackageBytes::Package package;
    package.pictures = {PackageBytes::pictureOf(Patch)};
    return PackageBytes::packageBytes(package);
}

} // namespace

// Each data row runs zmrpack once among the files prepare() writes, then checks the status, the
// message's start and what follows it.
class TestExitStatus : public ZmrpackTest
{
    Q_OBJECT

private slots:
    void statusFollowsTheFaultWhateverTheRoute_data();
    void statusFollowsTheFaultWhateverTheRoute();

protected:
    // short.wlt holds only Patch's first 31 bytes, so reading its header fails. broken.zmr lacks
    // the last byte, so entry 0's declared size reaches past the end.
    void prepare() override
    {
        writeFile("a.wlt", Patch);
        writeFile("short.wlt", Patch.left(31));
        writeFile("p.zmr", package());
        writeFile("broken.zmr", package().chopped(1));
        // A failed mkdir ends prepare() through QVERIFY, before the file inside it is written.
        QVERIFY(QDir(FDir->path()).mkdir("sub"));
        // Only the name matters: extract into sub meets this file and refuses it without --force.
        writeFile("sub/0001-0005.wlt", {});
    }
};

void TestExitStatus::statusFollowsTheFaultWhateverTheRoute_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("manifest");    // written as m.json when not empty
    QTest::addColumn<QString>("standardOutput"); // a file standard output goes to, if any
    // Left empty by most rows; only the list row sends standard output to a file.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // what the message starts with, after "zmrpack: "
    QTest::addColumn<bool>("usage");      // the command's usage follows the message

    // Every build row writes to out.zmr, which the test function requires not to exist afterwards:
    // no fault may leave a partial output.
    const QStringList build{"build", "-o", "out.zmr"};
    const QStringList fromManifest = build + QStringList{"--manifest", "m.json"};
    const QStringList withPatch{"a.wlt"};
    const QByteArray onePicture = R"({"pictures": [{"patch": "a.wlt"}]})";
    // Splices extra keys into the single picture object, e.g. "size": 77 gives {"pictures":
    // [{"patch": "a.wlt", "size": 77}]}.
    const auto withPicture = [](const QByteArray &keys) {
        return R"({"pictures": [{"patch": "a.wlt", )" + keys + "}]}";
    };
    // The values are streamed in the order the columns were added. The row name "fault, route"
    // keeps rows of one fault apart by route, and usage and standardOutput default to no usage and
    // no file.
    const auto row = [](const char *fault, const char *route, const QStringList &arguments,
                        const QByteArray &manifest, Status status, const QString &message,
                        bool usage = false, const QString &standardOutput = QString()) {
        QTest::addRow("%s, %s", fault, route)
            << arguments << manifest << standardOutput << int(status) << message << usage;
    };

    // Wrong input: 2, by an option (with the usage) and by a manifest (by its key).
    const QString longAuthor = "АБВГДЕЁЖЗИЙКЛМНОП";
    // longAuthor counts 17 Cyrillic letters, one more than the 16 the message says fit.
    row("author too long", "--author", build + QStringList{"--author", longAuthor} + withPatch, {},
        WrongInput, "author \"" + longAuthor + "\" has 17 characters, at most 16 fit", true);
    // A manifest fault names the file and the key before the fault's text and carries no usage,
    // whereas an option's fault carries the usage.
    row("author too long", "manifest", fromManifest,
        R"({"author": ")" + longAuthor.toUtf8() + R"("})", WrongInput,
        "m.json: author: \"" + longAuthor + "\" has 17 characters", false);
    // The manifest here is valid, one picture and no author, so only the option is at fault and
    // the option's form of the message is expected.
    row("author too long", "--author over a manifest",
        fromManifest + QStringList{"--author", longAuthor}, onePicture, WrongInput,
        "author \"" + longAuthor + "\" has 17 characters", true);
    row("author outside code page 1251", "--author",
        build + QStringList{"--author", "Ωmega"} + withPatch, {}, WrongInput,
        "author \"Ωmega\": the character \"Ω\" (U+03A9) does not exist in code page 1251", true);
    row("author outside code page 1251", "manifest", fromManifest, R"({"author": "Ωmega"})",
        WrongInput, "m.json: author: \"Ωmega\": the character \"Ω\" (U+03A9) does not exist");
    row("version out of range", "--version", build + QStringList{"--version", "256.0"}, {},
        WrongInput, "version \"256.0\": each part must be 0 to 255", true);
    row("version out of range", "manifest", fromManifest, R"({"version": "256.0"})", WrongInput,
        "m.json: version: \"256.0\": each part must be 0 to 255");
    row("version malformed", "--version", build + QStringList{"--version", "1"}, {}, WrongInput,
        "version \"1\" is not of the form MAJOR.MINOR", true);
    row("version malformed", "manifest", fromManifest, R"({"version": "1"})", WrongInput,
        "m.json: version: \"1\" is not of the form MAJOR.MINOR");
    row("activity with bit 8", "--activity", build + QStringList{"--activity", "0x0100"}, {},
        WrongInput, "activity \"0x0100\" sets some of bits 8 to 14", true);
    // The value is quoted as the manifest wrote it: a JSON string keeps its quotes, a number such
    // as 256 below stands bare.
    row("activity with bit 8", "manifest", fromManifest, R"({"activity": "0100"})", WrongInput,
        "m.json: activity: \"0100\" sets some of bits 8 to 14");
    row("activity with bit 8", "a manifest's picture", fromManifest,
        withPicture(R"("activity": 256)"), WrongInput,
        "m.json: pictures[0].activity: 256 sets some of bits 8 to 14");
    row("activity of 17 bits", "--activity", build + QStringList{"--activity", "65536"}, {},
        WrongInput, "activity \"65536\" does not fit in 16 bits", true);
    row("activity of 17 bits", "manifest", fromManifest, R"({"activity": 65536})", WrongInput,
        "m.json: activity: 65536 does not fit in 16 bits");
    row("unknown name", "option", build + QStringList{"--colour", "red"}, {}, WrongInput,
        "Unknown option 'colour'", true);
    row("unknown name", "manifest key", fromManifest, R"({"colour": "red"})", WrongInput,
        "m.json: colour: unknown key");
    // Only the prefix up to the column is fixed, since the rest depends on where the parser stops.
    row("not JSON", "manifest", fromManifest, "{\"author\": }", WrongInput,
        "m.json: line 1, column ");
    // The manifest's size contradicts the 300 bytes the patch file actually holds.
    row("size the patch contradicts", "manifest", fromManifest, withPicture(R"("size": 77)"),
        WrongInput, "m.json: pictures[0].size: 77, but the patch a.wlt holds 300 bytes");
    row("option given twice", "--version",
        build + QStringList{"--version", "1.0", "--version", "2.0"}, {}, WrongInput,
        "option --version given 2 times", true);

    // A file or the system failed: 1, a patch by its file, a manifest's patch by its key too.
    row("missing patch", "argument", build + QStringList{"gone.wlt"}, {}, Failed,
        "Cannot open file gone.wlt: No such file or directory");
    // A patch named by a manifest gets the key path in front of the same file error the argument
    // route gives.
    row("missing patch", "manifest", fromManifest, R"({"pictures": [{"patch": "gone.wlt"}]})",
        Failed, "m.json: pictures[0].patch: Cannot open file gone.wlt: No such file or directory");
    row("patch shorter than its header", "argument", build + QStringList{"short.wlt"}, {}, Failed,
        "short.wlt: Stream read error");
    row("patch shorter than its header", "manifest", fromManifest,
        R"({"pictures": [{"patch": "short.wlt"}]})", Failed,
        "m.json: pictures[0].patch: short.wlt: Stream read error");
    row("patch that is a folder", "argument", build + QStringList{"sub"}, {}, Failed,
        "Cannot open file sub: Is a directory");
    row("patch that is a folder", "manifest", fromManifest, R"({"pictures": [{"patch": "sub"}]})",
        Failed, "m.json: pictures[0].patch: Cannot open file sub: Is a directory");
    row("missing manifest", "--manifest", build + QStringList{"--manifest", "gone.json"}, {},
        Failed, "Cannot open file gone.json: No such file or directory");
    // Output naming an input is a file fault, status 1, not wrong input.
    row("output that is an input", "argument", QStringList{"build", "-o", "a.wlt", "a.wlt"}, {},
        Failed, "'a.wlt' and 'a.wlt' are the same file");
    row("output that is an input", "manifest",
        QStringList{"build", "-o", "a.wlt", "--manifest", "m.json"}, onePicture, Failed,
        "m.json: pictures[0].patch: 'a.wlt' and 'a.wlt' are the same file");
    row("unwritable output", "build from arguments",
        QStringList{"build", "-o", "gone/out.zmr", "a.wlt"}, {}, Failed,
        "Cannot create file gone/out.zmr: No such file or directory");
    row("unwritable output", "build from a manifest",
        QStringList{"build", "-o", "gone/out.zmr", "--manifest", "m.json"}, onePicture, Failed,
        "Cannot create file gone/out.zmr: No such file or directory");
    row("unwritable output", "extract", QStringList{"extract", "-d", "a.wlt", "p.zmr"}, {}, Failed,
        "a.wlt: not a folder");
    // /dev/full accepts the open but fails every write with ENOSPC, so only writing the listing
    // fails.
    row("unwritable output", "list", QStringList{"list", "p.zmr"}, {}, Failed,
        "cannot write to standard output: No space left on device", false, "/dev/full");
    // sub already holds the file extract would write.
    row("file to be overwritten", "extract", QStringList{"extract", "-d", "sub", "p.zmr"}, {},
        Failed, "sub/0001-0005.wlt exists; give --force");
    row("missing package", "list", QStringList{"list", "gone.zmr"}, {}, Failed,
        "Cannot open file gone.zmr: No such file or directory");
    row("missing package", "extract", QStringList{"extract", "-d", "x", "gone.zmr"}, {}, Failed,
        "Cannot open file gone.zmr: No such file or directory");
    row("package that breaks the layout", "list", QStringList{"list", "broken.zmr"}, {}, Failed,
        "broken.zmr: entry 0 at byte 16: size 300 runs past the end");
    row("package that breaks the layout", "extract",
        QStringList{"extract", "-d", "x", "broken.zmr"}, {}, Failed,
        "broken.zmr: entry 0 at byte 16: size 300 runs past the end");
}

void TestExitStatus::statusFollowsTheFaultWhateverTheRoute()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, manifest);
    QFETCH(QString, standardOutput);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(bool, usage);
    // Rows without a manifest write no m.json, so "missing manifest" reads the absent gone.json.
    if (!manifest.isEmpty())
        writeFile("m.json", manifest);
    ChildSetup setup;
    setup.outputFile = standardOutput;

    const Run run = zmrpack(arguments, setup);
    // A child that did not finish fails here, before its exit code means anything.
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, status);
    const QString err = QString::fromUtf8(run.err);
    // On failure the child's whole standard error is printed.
    QVERIFY2(err.startsWith("zmrpack: " + message), run.err);
    // The message is one line; the usage of the command, if any, follows after an empty line.
    const QString afterMessage = err.section(u'\n', 1);
    // section(u'\n', 1) is all text after the first newline. With a usage that begins with the
    // empty line and then "Usage: zmrpack" and the command, the first argument, e.g. build.
    // Without one nothing may follow the message line.
    if (usage)
        QVERIFY2(afterMessage.startsWith("\nUsage: zmrpack " + arguments.constFirst()), run.err);
    else
        QCOMPARE(afterMessage, QString());
    // out.zmr is the build rows' output and x the extract rows' target folder; no failing run may
    // leave either behind.
    QVERIFY(!QFile::exists(path("out.zmr")));
    QVERIFY(!QFile::exists(path("x")));
}

// The test runs the child process only, so no GUI application object is created.
QTEST_GUILESS_MAIN(TestExitStatus)
#include "tst_exit_status.moc"
