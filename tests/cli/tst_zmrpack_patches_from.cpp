// zmrpack build --patches-from: patch names read from a file, from standard input or from a
// FIFO, one a line, after those given as arguments; the names it refuses and how.

#include "support/FileNodes.h"
#include "support/PackageBytes.h"
#include "support/ZmrpackProcess.h"
#include "support/ZmrpackTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace FileNodes;
using PackageBytes::Package;
using PackageBytes::Picture;
using ZmrpackProcess::Run;

namespace {

// Checks zmrpack build --patches-from by running the program against files in the test's folder.
// prepare() writes three patch files, and build() passes a list of names through a file, through a
// pipe into standard input or through a FIFO. A list that is accepted must give a package byte for
// byte equal to one built from the same names given as arguments. A list that is refused must
// leave an existing out.zmr untouched and print an exact message. A wrong command line must exit
// with 2, print the usage and create no out.zmr.
const Picture PictureA{5, 0x807F, 0x00020001, QByteArray(300, 'a')};
const Picture PictureB{12, 0x807F, 3, QByteArray(77, 'b')};
const Picture PictureC{0x1234, 0x807F, 0xCAFEF00D, "ccc"};
// Written to out.zmr before a build, so that a run which must fail is checked by this content
// staying, and a run which succeeds must replace it.
const QByteArray OldContent = "an old package that must stay";

// Where the list comes from.
enum class Source { File, StandardInput, Fifo };

} // namespace

// Lets Source be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Source)

class TestZmrpackPatchesFrom : public ZmrpackTest
{
    Q_OBJECT

private slots:
    void namesFromAListBuildAsFromArguments_data();
    void namesFromAListBuildAsFromArguments();
    void wrongNameOrListIsRefused_data();
    void wrongNameOrListIsRefused();
    void patchesFromWithManifestIsAWrongCommandLine_data();
    void patchesFromWithManifestIsAWrongCommandLine();

private:
    void prepare() override;
    Run build(Source source, const QByteArray &list, const QStringList &arguments);
};

void TestZmrpackPatchesFrom::prepare()
{
    // The sub folder holds one patch, and the refusal rows also use it as a list path that is a
    // directory.
    QVERIFY(QDir(FDir->path()).mkdir("sub"));
    writeFile("a.wlt", PackageBytes::patchBytes(PictureA));
    writeFile("b.wlt", PackageBytes::patchBytes(PictureB));
    // The leading blank, the inner blanks and the Cyrillic letter make the list reader keep each
    // whole line as one name, with nothing trimmed or split.
    writeFile("sub/ c d ж.wlt", PackageBytes::patchBytes(PictureC));
}

// zmrpack build -o out.zmr [arguments...] --patches-from, the list given by `source`.
Run TestZmrpackPatchesFrom::build(Source source, const QByteArray &list,
                                  const QStringList &arguments)
{
    // Names passed in `arguments` sit before --patches-from on the command line, so they come
    // before the list's names.
    const QStringList command = QStringList{"build", "-o", "out.zmr"} + arguments;
    switch (source) {
    case Source::File:
        writeFile("names.txt", list);
        return zmrpack(command + QStringList{"--patches-from", "names.txt"});
    case Source::StandardInput: {
        QProcess process;
        // '-' names standard input, and the process is started with the test's folder.
        ZmrpackProcess::start(process, FDir->path(), command + QStringList{"--patches-from", "-"});
        process.write(list);
        // Closing the write channel gives zmrpack end of file. Without it, its read of standard
        // input would not end and the run would not finish.
        process.closeWriteChannel();
        return ZmrpackProcess::finish(process);
    }
    case Source::Fifo: {
        // FedFifo is given names.fifo and the list bytes. When it reports a failure, a default Run
        // is returned and zmrpack is not run.
        FedFifo fifo(path("names.fifo"), list);
        if (!fifo.failure().isEmpty())
            return {};
        return zmrpack(command + QStringList{"--patches-from", "names.fifo"});
    }
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

void TestZmrpackPatchesFrom::namesFromAListBuildAsFromArguments_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<QByteArray>("list");     // "$DIR" stands for the test's folder
    QTest::addColumn<QStringList>("before");  // the patches given as arguments
    QTest::addColumn<QStringList>("patches"); // all of them, as arguments would give them

    const QByteArray twoLines = "a.wlt\nb.wlt\n";
    QTest::newRow("file") << Source::File << twoLines << QStringList()
                          << QStringList{"a.wlt", "b.wlt"};
    QTest::newRow("standard input")
        << Source::StandardInput << twoLines << QStringList() << QStringList{"a.wlt", "b.wlt"};
    QTest::newRow("FIFO") << Source::Fifo << twoLines << QStringList()
                          << QStringList{"a.wlt", "b.wlt"};
    QTest::newRow("last line without a line feed")
        << Source::File << QByteArray("a.wlt\nb.wlt") << QStringList()
        << QStringList{"a.wlt", "b.wlt"};
    QTest::newRow("empty lines are skipped")
        << Source::File << QByteArray("\n\na.wlt\n\n\nb.wlt\n\n") << QStringList()
        << QStringList{"a.wlt", "b.wlt"};
    // Names may repeat, and each one becomes its own entry, so 2 arguments plus 2 list lines give
    // 4 entries.
    QTest::newRow("the arguments first, then the list, names again")
        << Source::File << twoLines << QStringList{"b.wlt", "a.wlt"}
        << QStringList{"b.wlt", "a.wlt", "a.wlt", "b.wlt"};
    // $DIR is replaced by the folder in both the list and the expected names before the run, which
    // makes the second line an absolute name.
    QTest::newRow("blanks and Cyrillic belong to the name, absolute names")
        << Source::StandardInput << QByteArray("sub/ c d ж.wlt\n$DIR/a.wlt\n./b.wlt\n")
        << QStringList() << QStringList{"sub/ c d ж.wlt", "$DIR/a.wlt", "./b.wlt"};
    // An empty list with no arguments must still succeed, equal to a build given no patches, with
    // zero entries.
    QTest::newRow("empty file: no pictures")
        << Source::File << QByteArray() << QStringList() << QStringList();
    QTest::newRow("empty standard input, patches as arguments")
        << Source::StandardInput << QByteArray() << QStringList{"a.wlt"} << QStringList{"a.wlt"};
    QByteArray many;
    QStringList manyPatches;
    // Even i gives the absolute Cyrillic name and odd i gives b.wlt, so there are 1,500 of each.
    // The $DIR in `many` is only replaced later, in the test.
    for (int i = 0; i < 3000; ++i) {
        const QString name = i % 2 == 0 ? "$DIR/sub/ c d ж.wlt" : "b.wlt";
        many += name.toUtf8() + '\n';
        manyPatches << name;
    }
    QTest::newRow("3,000 names, more than one read of the list holds")
        << Source::File << many << QStringList() << manyPatches;
}

// The same package, byte for byte, as from the names given as arguments.
void TestZmrpackPatchesFrom::namesFromAListBuildAsFromArguments()
{
    QFETCH(Source, source);
    QFETCH(QByteArray, list);
    QFETCH(QStringList, before);
    QFETCH(QStringList, patches);
    // The list is raw bytes, so the folder goes in through QFile::encodeName, while the expected
    // names stay QStrings.
    list.replace("$DIR", QFile::encodeName(FDir->path()));
    patches.replaceInStrings("$DIR", FDir->path());

    // The reference package goes to its own file, expected.zmr, so out.zmr is left for the run
    // under test.
    const Run fromArguments = zmrpack(QStringList{"build", "-o", "expected.zmr"} + patches);
    QCOMPARE(fromArguments.exitCode, 0);
    // Prefilled, so a run that never wrote out.zmr fails the byte comparison below.
    writeFile("out.zmr", OldContent);
    const Run run = build(source, list, before);
    QVERIFY(run.finished);
    // Success must also leave standard error empty.
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile("out.zmr"), readFile("expected.zmr"));
    // One entry per name, duplicates included: 4 for the row whose arguments and list both name
    // a.wlt and b.wlt.
    QCOMPARE(PackageBytes::entriesOf(readFile("out.zmr")).size(), patches.size());
}

void TestZmrpackPatchesFrom::wrongNameOrListIsRefused_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("listName"); // the list to name instead of names.txt, if any
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // the whole of standard error

    // An empty listName means build() writes `list` as usual. A non-empty one is handed to
    // --patches-from as it stands, and `list` is unused.
    const auto row = [](const char *name, Source source, const QByteArray &list, int exitCode,
                        const QString &message, const QString &listName = QString()) {
        QTest::newRow(name) << source << list << listName << exitCode << message;
    };
    const QString notUtf8 = "the name cannot be represented: it is not valid UTF-8";
    // Bad bytes appear in the message as \xHH, so the expected text spells them with a doubled
    // backslash. Malformed lists exit with 2.
    row("a name that is not UTF-8, line 2", Source::File, "a.wlt\n\xE9.wlt\nb.wlt\n", 2,
        "zmrpack: names.txt: line 2, \"\\xE9.wlt\": " + notUtf8 + "\n");
    row("a cut-off UTF-8 sequence at the end, from standard input", Source::StandardInput,
        "a.wlt\n\n\xD0", 2, "zmrpack: standard input: line 3, \"\\xD0\": " + notUtf8 + "\n");
    row("a name that is not UTF-8, from a FIFO", Source::Fifo, "\xFF", 2,
        "zmrpack: names.fifo: line 1, \"\\xFF\": " + notUtf8 + "\n");
    // The explicit length keeps the embedded NUL, where a char pointer alone would stop at it.
    row("a NUL byte", Source::File, QByteArray("a.wlt\nb.wlt\0.junk\n", 19), 2,
        "zmrpack: names.txt: line 2, \"b.wlt\\x00.junk\": the name holds a NUL byte, which no "
        "file name may hold\n");
    row("CR LF line ends", Source::File, "a.wlt\r\nb.wlt\r\n", 2,
        "zmrpack: names.txt: line 1, \"a.wlt\\x0D\": the name holds a carriage return: the "
        "names are separated by line feeds alone, not CR LF\n");
    // The message quotes just the first 40 bytes of the 5,000-byte line, followed by an ellipsis.
    row("a line longer than a file name", Source::File, "a.wlt\n" + QByteArray(5000, 'x'), 2,
        "zmrpack: names.txt: line 2, \"" + QString(40, 'x')
            + "…\": longer than 4095 bytes, more than a file name may be\n");
    // Reading /dev/zero never reaches a line feed, so the NUL error is the one reported, naming
    // the list by the path given and showing 40 escaped NULs.
    row("/dev/zero: a NUL byte at once", Source::File, {}, 2,
        "zmrpack: /dev/zero: line 1, \"" + QString("\\x00").repeated(40)
            + "…\": the name holds a NUL byte, which no file name may hold\n",
        "/dev/zero");
    // A list or patch that cannot be opened exits with 1, unlike the malformed lists above.
    row("a list that is missing", Source::File, {}, 1,
        "zmrpack: Cannot open file gone.txt: No such file or directory\n", "gone.txt");
    row("a list that is a folder", Source::File, {}, 1,
        "zmrpack: Cannot open file sub: Is a directory\n", "sub");
    row("a patch that is missing", Source::File, "a.wlt\ngone.wlt\n", 1,
        "zmrpack: Cannot open file gone.wlt: No such file or directory\n");
    // The list and the output are the same file, so it is refused before out.zmr is read as names
    // or overwritten.
    row("the list is the package to write", Source::File, {}, 1,
        "zmrpack: 'out.zmr' and 'out.zmr' are the same file\n", "out.zmr");
}

// Nothing is written: the old package stays.
void TestZmrpackPatchesFrom::wrongNameOrListIsRefused()
{
    QFETCH(Source, source);
    QFETCH(QByteArray, list);
    QFETCH(QString, listName);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    writeFile("out.zmr", OldContent);

    // Rows with a listName skip build() and give no patches as arguments.
    const Run run = listName.isEmpty()
                        ? build(source, list, {})
                        : zmrpack({"build", "-o", "out.zmr", "--patches-from", listName});
    QVERIFY(run.finished);
    // The whole of standard error is compared exactly, not just a prefix.
    QCOMPARE(QString::fromUtf8(run.err), message);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(readFile("out.zmr"), OldContent);
}

void TestZmrpackPatchesFrom::patchesFromWithManifestIsAWrongCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("with --manifest")
        << QStringList{"--manifest", "m.json", "--patches-from", "names.txt"}
        << "patches given both in the list names.txt and in the manifest m.json: give them "
           "one way";
    // The order of the options does not change the refusal, and the list is named '-' in the
    // message.
    QTest::newRow("with --manifest, from standard input")
        << QStringList{"--patches-from", "-", "--manifest", "m.json"}
        << "patches given both in the list - and in the manifest m.json";
    QTest::newRow("an empty name")
        << QStringList{"--patches-from", ""} << "--patches-from given an empty file name";
    // The = form counts as a second use of the option.
    QTest::newRow("given twice") << QStringList{"--patches-from", "names.txt",
                                                "--patches-from=names.txt"}
                                 << "option --patches-from given 2 times";
    QTest::newRow("without its value")
        << QStringList{"--patches-from"} << "Missing value after '--patches-from'";
}

// Refused with the usage before anything is read: standard input is left alone.
void TestZmrpackPatchesFrom::patchesFromWithManifestIsAWrongCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // The manifest and names.txt both exist and name real patches, so any refusal comes from the
    // command line alone.
    writeFile("m.json", R"({"pictures": [{"patch": "a.wlt"}]})");
    writeFile("names.txt", "b.wlt\n");

    const Run run = zmrpack(QStringList{"build", "-o", "out.zmr"} + arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    // The message is only a prefix, and the usage text follows it.
    QVERIFY2(run.err.startsWith("zmrpack: " + message.toUtf8()), run.err);
    QVERIFY2(run.err.contains("\n\nUsage: zmrpack build -o OUT.zmr"), run.err);
    // This test never writes out.zmr beforehand, so its absence shows that nothing was created.
    QVERIFY(!QFile::exists(path("out.zmr")));
}

QTEST_GUILESS_MAIN(TestZmrpackPatchesFrom)
#include "tst_zmrpack_patches_from.moc"
