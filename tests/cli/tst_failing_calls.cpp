// zmrpack with its system calls failing one at a time (the preloaded FailingCalls library):
// every occurrence of a call, with the errors a disk gives, interrupted, cut short or killed.
// Whatever fails, zmrpack either finishes the exact package (or listing) or says why, and the
// package that was there stays whole; a save reported done has synced its folder.

#include "support/FileNodes.h"
#include "support/PackageBytes.h"
#include "support/Sanitizers.h"
#include "support/ZmrpackProcess.h"
#include "support/ZmrpackTest.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

struct Run
{
    bool exited = false; // false when killed
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QStringList trace; // the calls that concerned the folder, when the run exited
};

// A small picture and one of 1.5 MiB, which the reading copy moves in two pieces.
const QList<PackageBytes::Picture> Pictures = {{5, 0x807F, 0x00020001,
                                                PackageBytes::patternData(300, 'a')},
                                               {7, 0x807F, 3,
                                                PackageBytes::patternData(1536 * 1024, 'c')}};
const QStringList PatchNames = {"a.wlt", "c.wlt"};
const QByteArray OldPackage = PackageBytes::packageBytes({.pictures = {{1, 0x807F, 2, "old"}}});
constexpr mode_t ReplacedMode = 0640;

QByteArray builtPackage()
{
    return PackageBytes::packageBytes({.pictures = Pictures});
}

// "EIO" and the like for the calls' errors, as the test rows name them.
QString whatName(const QString &what)
{
    static const QList<std::pair<int, const char *>> names = {
        {EIO, "EIO"},       {ENOSPC, "ENOSPC"}, {EDQUOT, "EDQUOT"}, {EACCES, "EACCES"},
        {EMFILE, "EMFILE"}, {EINTR, "EINTR"},   {EPERM, "EPERM"},   {EXDEV, "EXDEV"},
        {EEXIST, "EEXIST"}, {EINVAL, "EINVAL"}, {EPIPE, "EPIPE"},
    };
    for (const auto &[number, name] : names) {
        if (what == QString::number(number))
            return QString::fromLatin1(name);
    }
    return what;
}

// Where in the trace the N-th call of that name is ("*": the N-th call of any name); -1 when
// there is none.
qsizetype positionOf(const QStringList &trace, const QString &call, int occurrence)
{
    int seen = 0;
    for (qsizetype i = 0; i < trace.size(); ++i) {
        if ((call == "*" || trace[i] == call) && ++seen == occurrence)
            return i;
    }
    return -1;
}

// The call that puts the new package in place: the rename over the old one or, for a new
// file, the link that names it.
qsizetype publishingCall(const QStringList &trace)
{
    const qsizetype rename = trace.lastIndexOf("rename");
    return rename >= 0 ? rename : trace.lastIndexOf("linkat");
}

QString failureContext(const QString &rules, const Run &run)
{
    return QStringLiteral("with %1: exit %2 (%3), stderr \"%4\"")
        .arg(rules)
        .arg(run.exitCode)
        .arg(run.exited ? "exited" : "killed")
        .arg(QString::fromUtf8(run.err).trimmed());
}

// Waits until zmrpack holds at the call a "hold" rule names (it has opened the FIFO to read),
// runs `step` meanwhile and lets zmrpack go on. A zmrpack that ends or never gets there within
// a minute is not waited for.
void holdWhile(QProcess &process, const QString &fifo, const std::function<void()> &step)
{
    const QByteArray name = QFile::encodeName(fifo);
    QDeadlineTimer deadline(60000);
    int fd = -1;
    while (fd < 0 && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        fd = open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); // ENXIO: no reader yet
        if (fd < 0)
            process.waitForFinished(10);
    }
    if (fd < 0) {
        qWarning("zmrpack never reached the held call");
        return;
    }
    step();
    close(fd);
}

} // namespace

class TestFailingCalls : public ZmrpackTest
{
    Q_OBJECT

private slots:
    void buildSurvivesEveryFailingCall_data();
    void buildSurvivesEveryFailingCall();
    void patchThatGetsShorterBeforeTheCopyFailsTheBuild();
    void savedPackageHasItsFolderSynced_data();
    void savedPackageHasItsFolderSynced();
    void extractSyncsOnceBeforeNamingAndTheFolderBeforeAndAfterTheManifest();
    void extractSurvivesEveryFailingCall_data();
    void extractSurvivesEveryFailingCall();
    void extractKilledLeavesNoHalfWrittenFile();
    void extractTakesOnlyNamesStillFree_data();
    void extractTakesOnlyNamesStillFree();
    void listSurvivesEveryFailingCall_data();
    void listSurvivesEveryFailingCall();

private:
    void prepare() override;
    void tidyUp() override;
    // Hides ZmrpackTest's: here zmrpack always runs with the failing-calls library.
    Run zmrpack(const QStringList &arguments, const QString &rules,
                const std::function<void()> &whileHeld = {});
    void resetFolder(bool replace);
    QStringList leftovers() const;
    QByteArray bytesOrNoFile(const QString &name) const;
    QString checkBuild(const Run &run, const QString &what, bool replace,
                       bool afterPublishing) const;

    std::unique_ptr<QTemporaryDir> FTraceDir;
    QHash<QString, QStringList> FCleanTraces;
};

void TestFailingCalls::prepare()
{
    ZMR_SKIP_UNDER_ADDRESS_SANITIZER(Sanitizers::PreloadReason);
    FTraceDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FTraceDir->isValid());
}

void TestFailingCalls::tidyUp()
{
    FTraceDir.reset();
}

Run TestFailingCalls::zmrpack(const QStringList &arguments, const QString &rules,
                              const std::function<void()> &whileHeld)
{
    const QString traceFile = FTraceDir->filePath("trace");
    QFile::remove(traceFile);
    ZmrpackProcess::ChildSetup setup;
    setup.environment = {{"LD_PRELOAD", QStringLiteral(FAILING_CALLS_PATH)},
                         {"ZMR_FAIL_FOLDER", QDir(FDir->path()).canonicalPath()},
                         {"ZMR_FAIL", rules},
                         {"ZMR_FAIL_TRACE", traceFile}};
    const QString holdFifo = FTraceDir->filePath("hold");
    if (whileHeld) {
        QFile::remove(holdFifo);
        if (mkfifo(QFile::encodeName(holdFifo).constData(), 0600) != 0)
            qWarning("cannot make the FIFO that holds zmrpack");
        setup.environment.insert("ZMR_FAIL_HOLD", holdFifo);
    }
    QProcess process;
    ZmrpackProcess::start(process, FDir->path(), arguments, setup);
    if (whileHeld)
        holdWhile(process, holdFifo, whileHeld);
    const ZmrpackProcess::Run result = ZmrpackProcess::finish(process);
    Run run;
    run.exited = result.finished;
    run.exitCode = result.finished ? result.exitCode : -1;
    run.out = result.out;
    run.err = result.err;
    QFile trace(traceFile);
    if (trace.open(QIODevice::ReadOnly))
        run.trace = QString::fromUtf8(trace.readAll()).split('\n', Qt::SkipEmptyParts);
    return run;
}

// The file's bytes, or "<no file>" when there is none.
QByteArray TestFailingCalls::bytesOrNoFile(const QString &name) const
{
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// The patches, and the old package when the build is to replace one; nothing else.
void TestFailingCalls::resetFolder(bool replace)
{
    for (const QString &name : leftovers() + QStringList{"out.zmr"})
        QFile::remove(path(name));
    for (qsizetype i = 0; i < Pictures.size(); ++i) {
        const QByteArray patch = PackageBytes::patchBytes(Pictures[i]);
        if (bytesOrNoFile(PatchNames[i]) != patch)
            writeFile(PatchNames[i], patch);
    }
    if (!replace)
        return;
    writeFile("out.zmr", OldPackage);
    QVERIFY(chmod(QFile::encodeName(path("out.zmr")).constData(), ReplacedMode) == 0);
}

QStringList TestFailingCalls::leftovers() const
{
    QStringList names =
        QDir(FDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : PatchNames + QStringList{"out.zmr"})
        names.removeAll(name);
    return names;
}

// Empty when the run kept the rules, else what went wrong: exit 0 with the exact package in
// the mode it should have and nothing else written; or exit 1 with a message that ends with
// the system's reason and the old package whole (the new one whole when only the folder's
// sync after the rename failed), nothing left behind; or, killed, the old package or the new
// one whole, and at most the new package whole under a temporary name when the kill fell
// between the link and the rename.
QString TestFailingCalls::checkBuild(const Run &run, const QString &what, bool replace,
                                     bool afterPublishing) const
{
    const QByteArray expected = builtPackage();
    const QByteArray before = replace ? OldPackage : QByteArray("<no file>");
    const QByteArray target = bytesOrNoFile("out.zmr");
    bool isErrorNumber = false;
    const int error = what.toInt(&isErrorNumber);
    const bool mustFinish = what == "short" || (isErrorNumber && error == EINTR);

    if (!run.exited) {
        if (what != "kill")
            return "zmrpack did not exit";
        if (target != (afterPublishing ? expected : before))
            return "killed, the package is neither the old nor the new one whole";
        for (const QString &name : leftovers()) {
            if (bytesOrNoFile(name) != expected)
                return "killed, it left " + name + ", which is not the whole new package";
        }
        return {};
    }
    if (!leftovers().isEmpty())
        return "left behind: " + leftovers().join(", ");
    if (run.exitCode == 0) {
        struct stat status = {};
        stat(QFile::encodeName(path("out.zmr")).constData(), &status);
        const mode_t mask = umask(0);
        umask(mask);
        const mode_t mode = replace ? ReplacedMode : 0666 & ~mask;
        if (!run.err.isEmpty() || target != expected || (status.st_mode & 07777) != mode)
            return "exit 0 without the exact package in its mode";
        return {};
    }
    if (mustFinish)
        return "an interrupted or short call was not made again";
    const QByteArray reason = qt_error_string(error).toUtf8();
    if (run.exitCode != 1 || !run.err.startsWith("zmrpack: ")
        || !run.err.endsWith(": " + reason + "\n"))
        return "failed without the message and the system's reason";
    if (target != before && !(afterPublishing && target == expected))
        return "failed, and the old package is not whole";
    return {};
}

void TestFailingCalls::buildSurvivesEveryFailingCall_data()
{
    QTest::addColumn<QString>("background"); // rules in force for the whole run
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("what");

    const auto rows = [](const char *scenario, const QString &background, bool replace,
                         const QList<std::pair<QString, QList<int>>> &calls) {
        for (const auto &[call, errors] : calls) {
            for (const int error : errors) {
                const QString what = QString::number(error);
                QTest::addRow("%s: %s %s", scenario, qPrintable(call), qPrintable(whatName(what)))
                    << background << replace << call << what;
            }
        }
    };
    const auto others = [](const char *scenario, const QString &background, bool replace,
                           const QList<std::pair<QString, QString>> &calls) {
        for (const auto &[call, what] : calls) {
            QTest::addRow("%s: %s %s", scenario, qPrintable(call), qPrintable(what))
                << background << replace << call << what;
        }
    };

    rows("replace", {}, true,
         {{"open", {EIO, EACCES, EMFILE, EINTR}},
          {"pread", {EIO, EINTR}},
          {"lseek", {EIO}},
          {"close", {EIO}},
          {"write", {ENOSPC, EDQUOT, EIO, EINTR}},
          {"copy_file_range", {ENOSPC, EIO, EXDEV, EINTR}},
          {"fchmod", {EPERM}},
          {"fchown", {EPERM}},
          {"fdatasync", {EIO, ENOSPC, EINTR}},
          {"linkat", {EIO, ENOSPC}},
          {"rename", {EIO, ENOSPC}},
          {"fsync", {EIO, EINTR}}});
    others("replace", {}, true,
           {{"pread", "short"}, {"write", "short"}, {"copy_file_range", "short"}, {"*", "kill"}});

    rows("new file", {}, false,
         {{"open", {EIO, EACCES}}, {"linkat", {EIO, ENOSPC, EEXIST}}, {"fsync", {EIO}}});
    others("new file", {}, false, {{"*", "kill"}});

    // A file system without unnamed files: the package is written under a temporary name.
    const QString namedTemporary = "tmpfile * " + QString::number(EOPNOTSUPP);
    rows("named temporary file", namedTemporary, true,
         {{"open", {EIO, EACCES}},
          {"write", {ENOSPC, EIO}},
          {"lseek", {EIO}},
          {"fdatasync", {EIO}},
          {"rename", {EIO}},
          {"fsync", {EIO}}});

    // copy_file_range refused between these files: sendfile copies.
    const QString bySendfile = "copy_file_range * " + QString::number(EXDEV);
    rows("sendfile", bySendfile, true, {{"sendfile", {ENOSPC, EIO, EINTR}}});
    others("sendfile", bySendfile, true, {{"sendfile", "short"}});

    // Neither kernel copy works: the data is read and written a MiB at a time.
    const QString byReading = bySendfile + ",sendfile * " + QString::number(EINVAL);
    rows("reading", byReading, true, {{"pread", {EIO, EINTR}}, {"write", {ENOSPC, EINTR}}});
    others("reading", byReading, true, {{"pread", "short"}, {"write", "short"}});
}

// Each call of the row fails at each of its occurrences in turn, in a run of its own.
void TestFailingCalls::buildSurvivesEveryFailingCall()
{
    QFETCH(QString, background);
    QFETCH(bool, replace);
    QFETCH(QString, call);
    QFETCH(QString, what);
    const QStringList arguments = QStringList{"build", "-o", "out.zmr"} + PatchNames;

    // The calls of a run where nothing fails, once for each setting.
    QStringList &trace = FCleanTraces[background + (replace ? " replace" : " new")];
    if (trace.isEmpty()) {
        resetFolder(replace);
        const Run clean = zmrpack(arguments, background);
        QVERIFY2(checkBuild(clean, {}, replace, false).isEmpty(), qPrintable(clean.err));
        trace = clean.trace;
    }
    const qsizetype published = publishingCall(trace);
    QVERIFY(published >= 0);

    int occurrences = 0;
    for (int n = 1; positionOf(trace, call, n) >= 0; ++n) {
        resetFolder(replace);
        const QString rules = QStringLiteral("%1 %2 %3").arg(call).arg(n).arg(what)
                              + (background.isEmpty() ? QString() : "," + background);
        const Run run = zmrpack(arguments, rules);
        const bool afterPublishing = positionOf(trace, call, n) > published;
        const QString fault = checkBuild(run, what, replace, afterPublishing);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + ", " + failureContext(rules, run)));
        ++occurrences;
    }
    QVERIFY2(occurrences > 0, "the call never happens in this build");
}

// A patch cut short after it was checked, while zmrpack holds before its first copy: the copy
// finds it shorter than its entry says, and the package that was there stays.
void TestFailingCalls::patchThatGetsShorterBeforeTheCopyFailsTheBuild()
{
    resetFolder(true);
    writeFile("long.wlt", PackageBytes::patchBytes(9, 9, PackageBytes::patternData(200000 - 32)));

    const Run run = zmrpack({"build", "-o", "out.zmr", "long.wlt", "a.wlt"},
                            "copy_file_range 1 hold",
                            [&] { QVERIFY(QFile::resize(path("long.wlt"), 100000)); });
    QVERIFY(run.exited);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray("zmrpack: long.wlt: Stream read error\n"));
    QVERIFY(bytesOrNoFile("out.zmr") == OldPackage);
    QCOMPARE(leftovers(), QStringList{"long.wlt"});
}

void TestFailingCalls::savedPackageHasItsFolderSynced_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("replacing a package") << true;
    QTest::newRow("a new package") << false;
}

// The folder is opened and synced after the package takes its name, and a failed sync there
// fails the build: until the folder is on the disk, the old file may come back. The message
// says that the new package is in place all the same.
void TestFailingCalls::savedPackageHasItsFolderSynced()
{
    QFETCH(bool, replace);
    resetFolder(replace);
    const Run run = zmrpack(QStringList{"build", "-o", "out.zmr"} + PatchNames, {});
    QCOMPARE(run.exitCode, 0);
    const qsizetype published = publishingCall(run.trace);
    QVERIFY(published >= 0);
    QCOMPARE(run.trace.mid(run.trace.size() - 3), QStringList({"open", "fsync", "close"}));
    QVERIFY(run.trace.size() - 3 > published);

    resetFolder(replace);
    const QString rules = "fsync 1 " + QString::number(EIO);
    const Run failed = zmrpack(QStringList{"build", "-o", "out.zmr"} + PatchNames, rules);
    QCOMPARE(failed.exitCode, 1);
    QCOMPARE(QString::fromUtf8(failed.err),
             "zmrpack: out.zmr: the new file is in place, but syncing its folder "
                 + QDir(FDir->path()).absolutePath()
                 + " to the disk failed: " + qt_error_string(EIO) + "\n");
    QVERIFY(bytesOrNoFile("out.zmr") == builtPackage());
}

// The patches' data is on the disk, with one sync for all of them, before any takes its name;
// their names are on the disk before the manifest naming them takes its own, with one sync of
// the folder for all of them rather than one each.
void TestFailingCalls::extractSyncsOnceBeforeNamingAndTheFolderBeforeAndAfterTheManifest()
{
    PackageBytes::Package package;
    for (int i = 0; i < 20; ++i)
        package.pictures.append({quint16(i), 0x807F, quint32(i), QByteArray(10, char(i))});
    writeFile("p.zmr", PackageBytes::packageBytes(package));
    QVERIFY(QDir(FDir->path()).mkdir("out"));

    const Run run = zmrpack({"extract", "p.zmr", "-d", "out"}, {});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.trace.count("linkat"), 21);
    QCOMPARE(run.trace.count("syncfs"), 1);
    QCOMPARE(run.trace.count("fdatasync"), 0);
    QCOMPARE(run.trace.count("fsync"), 2);
    QVERIFY(run.trace.indexOf("syncfs") < run.trace.indexOf("linkat"));
    const qsizetype manifestLink = run.trace.lastIndexOf("linkat");
    const qsizetype lastPatchLink = run.trace.lastIndexOf("linkat", manifestLink - 1);
    const qsizetype firstSync = run.trace.indexOf("fsync");
    QVERIFY(lastPatchLink < firstSync && firstSync < manifestLink);
    QVERIFY(run.trace.lastIndexOf("fsync") > manifestLink);
}

void TestFailingCalls::extractSurvivesEveryFailingCall_data()
{
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("error");

    const QString noUnnamedFiles = "tmpfile * " + QString::number(EOPNOTSUPP);
    for (const QString &background : {QString(), noUnnamedFiles}) {
        // Unnamed files take their names by a link, files of temporary names by a rename.
        QList<std::pair<QString, QList<int>>> calls = {
            {"open", {EIO, EACCES, EMFILE}},
            {"write", {ENOSPC, EIO}},
            {"copy_file_range", {ENOSPC, EIO}},
            {"syncfs", {EIO}},
            {background.isEmpty() ? "linkat" : "rename", {EIO, ENOSPC}},
            {"fsync", {EIO}},
        };
        if (background.isEmpty())
            calls.append({"tmpfile", {EIO, ENOSPC}});
        for (const auto &[call, errors] : calls) {
            for (const int error : errors) {
                QTest::addRow("%s%s %s",
                              background.isEmpty() ? "" : "no unnamed files: ", qPrintable(call),
                              qPrintable(whatName(QString::number(error))))
                    << background << call << error;
            }
        }
    }
}

// Each call of the row fails at each of its occurrences in turn: extract either finishes, the
// patches and the manifest exact, or says why with the system's reason and leaves nothing of
// its own behind, not even the folder it made.
void TestFailingCalls::extractSurvivesEveryFailingCall()
{
    QFETCH(QString, background);
    QFETCH(QString, call);
    QFETCH(int, error);
    PackageBytes::Package package;
    for (int i = 0; i < 4; ++i)
        package.pictures.append({quint16(i), 0x807F, quint32(i), QByteArray(3000, char(i))});
    const QByteArray packageBytes = PackageBytes::packageBytes(package);
    writeFile("p.zmr", packageBytes);
    const QStringList arguments{"extract", "p.zmr", "-d", "out"};
    const Run clean = zmrpack(arguments, background);
    QCOMPARE(clean.exitCode, 0);
    const QByteArray manifest = bytesOrNoFile("out/manifest.json");

    int occurrences = 0;
    for (int n = 1; positionOf(clean.trace, call, n) >= 0; ++n, ++occurrences) {
        QVERIFY(QDir(path("out")).removeRecursively());
        const QString rules = QStringLiteral("%1 %2 %3").arg(call).arg(n).arg(error)
                              + (background.isEmpty() ? QString() : "," + background);
        const Run run = zmrpack(arguments, rules);
        const QString context = failureContext(rules, run);
        QVERIFY2(run.exited, qPrintable(context));
        if (run.exitCode == 0) {
            QVERIFY2(run.err.isEmpty() && bytesOrNoFile("out/manifest.json") == manifest,
                     qPrintable(context));
            for (int i = 0; i < 4; ++i) {
                QVERIFY2(bytesOrNoFile("out/" + PackageBytes::patchName(i, 4, quint16(i)))
                             == PackageBytes::patchBytes(package.pictures[i]),
                         qPrintable(context));
            }
            continue;
        }
        QVERIFY2(run.exitCode == 1 && run.err.startsWith("zmrpack: ")
                     && run.err.endsWith(": " + qt_error_string(error).toUtf8() + "\n"),
                 qPrintable(context));
        QVERIFY2(!QFileInfo::exists(path("out")), qPrintable("out is left, " + context));
    }
    QVERIFY2(occurrences > 0, "the call never happens in this extract");
}

// Killed at any call: no temporary file is left, every patch that took its name is whole, and
// a manifest is there only with every patch it names, so that it builds the package.
void TestFailingCalls::extractKilledLeavesNoHalfWrittenFile()
{
    PackageBytes::Package package;
    for (int i = 0; i < 6; ++i)
        package.pictures.append({quint16(i), 0x807F, quint32(i), QByteArray(5000, char(i))});
    const QByteArray packageBytes = PackageBytes::packageBytes(package);
    writeFile("p.zmr", packageBytes);
    const Run clean = zmrpack({"extract", "p.zmr", "-d", "out"}, {});
    QCOMPARE(clean.exitCode, 0);
    QVERIFY(clean.trace.size() > 20);

    for (qsizetype n = 1; n <= clean.trace.size(); ++n) {
        QVERIFY(QDir(path("out")).removeRecursively());
        const QString rules = QStringLiteral("* %1 kill").arg(n);
        const Run run = zmrpack({"extract", "p.zmr", "-d", "out"}, rules);
        QVERIFY2(!run.exited, qPrintable(failureContext(rules, run)));
        const QStringList left =
            QDir(path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &name : left) {
            if (name == "manifest.json")
                continue;
            const int index = name.left(4).toInt() - 1; // the place, counted from 1
            QVERIFY2(index >= 0 && index < 6
                         && name == PackageBytes::patchName(index, 6, quint16(index)),
                     qPrintable(name + " left, " + rules));
            QVERIFY2(bytesOrNoFile("out/" + name)
                         == PackageBytes::patchBytes(package.pictures[index]),
                     qPrintable(name + " is not whole, " + rules));
        }
        if (left.contains("manifest.json")) {
            QCOMPARE(left.size(), 7);
            const Run rebuilt = zmrpack({"build", "--manifest", "out/manifest.json", "-o", "q.zmr"},
                                        {});
            QCOMPARE(rebuilt.exitCode, 0);
            QVERIFY(bytesOrNoFile("q.zmr") == packageBytes);
        }
    }
}

// clang-format off
void TestFailingCalls::extractTakesOnlyNamesStillFree_data()
{
    QTest::addColumn<QString>("background"); // rules in force for the whole run
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("name");    // in out/, planted once the patches are written
    QTest::addColumn<QString>("planted"); // "link", "hard link", "file" or "folder"
    QTest::addColumn<QString>("message"); // after "zmrpack: ", %1 the name; empty for success

    const QString taken = "out/%1 appeared while extract ran; give --force to replace the files in out\n";
    const QString noUnnamedFiles = "tmpfile * " + QString::number(EOPNOTSUPP);
    for (const QString &background : {QString(), noUnnamedFiles}) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s%s", background.isEmpty() ? "" : "no unnamed files: ", name)
                   << background;
        };
        row("a link to a file outside") << false << "0002-000C.wlt" << "link" << taken;
        row("a link to nowhere") << false << "0003-0007.wlt" << "dangling link" << taken;
        row("a hard link to a file outside") << false << "0001-0005.wlt" << "hard link" << taken;
        row("a file at the manifest's name") << false << "manifest.json" << "file" << taken;
        row("a link at the manifest's name") << false << "manifest.json" << "link" << taken;
        row("--force: a link, replaced as a name") << true << "0002-000C.wlt" << "link" << "";
        row("--force: a hard link, replaced as a name")
            << true << "0001-0005.wlt" << "hard link" << "";
        row("--force: a link at the manifest's name") << true << "manifest.json" << "link" << "";
        row("--force: a folder") << true << "0002-000C.wlt" << "folder"
                                 << "Cannot create file out/%1: Is a directory\n";
    }
}
// clang-format on

// A name taken in the folder while extract writes the patches (between its first look at the
// folder and the naming): without --force extract stops, removes what it wrote and leaves the
// planted name and whatever it leads to alone; with --force a link is replaced as a name.
// Nothing outside the folder changes either way.
void TestFailingCalls::extractTakesOnlyNamesStillFree()
{
    QFETCH(QString, background);
    QFETCH(bool, force);
    QFETCH(QString, name);
    QFETCH(QString, planted);
    QFETCH(QString, message);
    PackageBytes::Package package;
    for (const quint16 number : {5, 12, 7})
        package.pictures.append({number, 0x807F, number, QByteArray(100, char(number))});
    const QByteArray packageBytes = PackageBytes::packageBytes(package);
    writeFile("p.zmr", packageBytes);
    writeFile("outside.txt", "mine");
    QVERIFY(QDir(FDir->path()).mkdir("out"));
    writeFile("out/notes.txt", "notes");

    const QString target = path("out/" + name);
    const auto plant = [&] {
        if (planted == "link")
            QVERIFY(QFile::link("../outside.txt", target));
        else if (planted == "dangling link")
            QVERIFY(QFile::link("../new.txt", target));
        else if (planted == "hard link")
            QCOMPARE(link(QFile::encodeName(path("outside.txt")).constData(),
                          QFile::encodeName(target).constData()),
                     0);
        else if (planted == "folder")
            QVERIFY(QDir().mkdir(target));
        else
            writeFile("out/" + name, "planted");
    };
    const QStringList arguments = QStringList{"extract", "p.zmr", "-d", "out"}
                                  + (force ? QStringList{"--force"} : QStringList());
    const Run run =
        zmrpack(arguments, "syncfs 1 hold" + (background.isEmpty() ? "" : "," + background), plant);
    QVERIFY(run.exited);

    QCOMPARE(bytesOrNoFile("outside.txt"), QByteArray("mine"));
    QCOMPARE(QDir(FDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"out", "outside.txt", "p.zmr"}));
    if (message.isEmpty()) {
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QVERIFY(S_ISREG(FileNodes::statOf(target).st_mode));
        QCOMPARE(FileNodes::statOf(target).st_nlink, nlink_t(1));
        const Run rebuilt = zmrpack({"build", "--manifest", "out/manifest.json", "-o", "q.zmr"},
                                    {});
        QCOMPARE(rebuilt.exitCode, 0);
        QVERIFY(bytesOrNoFile("q.zmr") == packageBytes);
        return;
    }
    QCOMPARE(QString::fromUtf8(run.err), "zmrpack: " + message.arg(name));
    QCOMPARE(run.exitCode, 1);
    QStringList left = QDir(path("out"))
                           .entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                      | QDir::NoDotAndDotDot);
    QCOMPARE(left, QStringList({name, "notes.txt"}));
    if (planted == "file")
        QCOMPARE(bytesOrNoFile("out/" + name), QByteArray("planted"));
}

// clang-format off
void TestFailingCalls::listSurvivesEveryFailingCall_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("messageStart");  // before the system's reason

    const QString reading = "zmrpack: many.zmr: Stream read error: ";
    const QString output = "zmrpack: cannot write to standard output: ";
    const QList<std::tuple<QString, int, QString>> errors = {
        {"open", EIO, "zmrpack: Cannot open file many.zmr: "},
        {"open", EACCES, "zmrpack: Cannot open file many.zmr: "},
        {"open", EINTR, {}},
        {"pread", EIO, reading},
        {"pread", EINTR, {}},
        {"write", ENOSPC, output},
        {"write", EPIPE, output},
        {"write", EINTR, {}},
        {"close", EIO, {}},
    };
    for (const auto &[call, error, messageStart] : errors) {
        const QString what = QString::number(error);
        QTest::addRow("%s %s", qPrintable(call), qPrintable(whatName(what)))
            << call << what << messageStart;
    }
    QTest::newRow("pread short") << "pread" << "short" << QString();
    QTest::newRow("write short") << "write" << "short" << QString();
}
// clang-format on

// A listing longer than one write: either all of it, or exit 1 with the file and the reason.
void TestFailingCalls::listSurvivesEveryFailingCall()
{
    QFETCH(QString, call);
    QFETCH(QString, what);
    QFETCH(QString, messageStart);

    PackageBytes::Package many;
    for (int i = 0; i < 4000; ++i)
        many.pictures.append({quint16(i), 0x807F, quint32(i), QByteArray(1, char(i))});
    writeFile("many.zmr", PackageBytes::packageBytes(many));
    const Run clean = zmrpack({"list", "many.zmr"}, {});
    QCOMPARE(clean.exitCode, 0);
    QVERIFY(clean.out.count('\n') == 4006);

    int occurrences = 0;
    for (int n = 1; positionOf(clean.trace, call, n) >= 0; ++n) {
        const QString rules = QStringLiteral("%1 %2 %3").arg(call).arg(n).arg(what);
        const Run run = zmrpack({"list", "many.zmr"}, rules);
        const QString context = failureContext(rules, run);
        QVERIFY2(run.exited, qPrintable(context));
        if (messageStart.isEmpty()) {
            QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), qPrintable(context));
            QVERIFY2(run.out == clean.out, qPrintable(context));
        } else {
            const QString reason = qt_error_string(what.toInt());
            QVERIFY2(run.exitCode == 1, qPrintable(context));
            QCOMPARE(QString::fromUtf8(run.err), messageStart + reason + "\n");
        }
        ++occurrences;
    }
    QVERIFY2(occurrences > 0, "the call never happens in this listing");
}

QTEST_GUILESS_MAIN(TestFailingCalls)
#include "tst_failing_calls.moc"
