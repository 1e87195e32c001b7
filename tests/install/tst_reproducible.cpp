// The same commit gives the same Debian package, byte for byte, wherever and whenever it is
// built. Two clones of the commit checked out here (with the working tree's uncommitted
// changes to tracked files applied to both) are built in two folders of different lengths:
// the second's files carry another modification time, and it is built later, under another
// umask and time zone. Each build configures, builds what the package holds and runs
// `cpack -G DEB` as the README's Install says, without ccache, so that neither build takes
// anything from the other. Both put the clone and its build folder side by side: moc includes
// each header by its path relative to the build folder, which goes into the debug information
// and from there into the build id that the stripped programs keep.
// Long: CTest label "reproducible" (`ctest -LE reproducible` skips it).

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

namespace {

const QString SourceDir = QStringLiteral(ZMR_SOURCE_DIR);

// How one of the two builds differs from the other.
struct Variant
{
    QString folder;   // the build's folder: the clone in src/, the build in build/
    mode_t umask;     // of every command of the build, the clone included
    QString timeZone; // TZ of every command
    qint64 fileTime;  // the clone's files' modification time, seconds since 1970; 0: as cloned
};

struct Command
{
    bool ok = false;
    QByteArray description; // the command line, exit status and output, for a failure message
    QByteArray out;
};

// Runs `program` to its end in `folder` with `environment`, under `umask` (-1: the test's own).
Command runIn(const QString &folder, const QString &program, const QStringList &arguments,
              const QProcessEnvironment &environment, int umask = -1,
              const QByteArray &input = QByteArray())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    if (umask >= 0)
        process.setChildProcessModifier([umask] { ::umask(mode_t(umask)); });
    process.start(program, arguments);
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    // CTest's timeout bounds the whole test; a build on a busy machine takes long.
    const bool finished = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit;
    Command result;
    result.out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    result.ok = finished && process.exitCode() == 0;
    result.description = (program + u' ' + arguments.join(u' ')).toLocal8Bit() + "\nin "
                         + folder.toLocal8Bit() + "\nexit " + QByteArray::number(process.exitCode())
                         + (finished ? "" : " (did not finish)") + "\n" + result.out.right(8000)
                         + err.right(8000);
    return result;
}

// Sets the modification and access time of everything under `root`, links themselves.
bool touchAll(const QString &root, qint64 seconds)
{
    const timespec times[2]{{time_t(seconds), 0}, {time_t(seconds), 0}};
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QByteArray path = QFile::encodeName(it.next());
        ok = ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) == 0 && ok;
    }
    return ok;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestReproducible : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FWork;
    QProcessEnvironment FEnvironment;
    QString FCommit;
    qint64 FCommitTime = 0;
    QByteArray FUncommitted; // `git diff HEAD` of the source tree
    QList<Variant> FVariants;
    QStringList FPackages; // the .deb of each variant

    // Builds the commit's package as `variant` says: the package's path, or "" and what failed.
    std::pair<QString, QByteArray> buildPackage(const Variant &variant)
    {
        QProcessEnvironment environment = FEnvironment;
        environment.insert(QStringLiteral("TZ"), variant.timeZone);
        const QString source = variant.folder + QStringLiteral("/src");
        const QString build = variant.folder + QStringLiteral("/build");
        const auto step = [&](const QString &folder, const QString &program,
                              const QStringList &arguments, const QByteArray &input = {}) {
            const Command command = runIn(folder, program, arguments, environment,
                                          int(variant.umask), input);
            return command.ok ? QByteArray() : command.description;
        };
        if (!QDir().mkpath(variant.folder))
            return {{}, "cannot create " + QFile::encodeName(variant.folder)};
        const QString git = QStringLiteral("git");
        QByteArray failure = step(variant.folder, git,
                                  {QStringLiteral("clone"), QStringLiteral("--quiet"),
                                   QStringLiteral("--no-checkout"), SourceDir, source});
        if (failure.isEmpty())
            failure = step(source, git, {QStringLiteral("checkout"), QStringLiteral("--quiet"),
                                         QStringLiteral("--detach"), FCommit});
        if (failure.isEmpty() && !FUncommitted.isEmpty())
            failure = step(source, git, {QStringLiteral("apply"), QStringLiteral("--binary")},
                           FUncommitted);
        if (failure.isEmpty() && variant.fileTime != 0 && !touchAll(source, variant.fileTime))
            failure = "cannot set the times of the files in " + QFile::encodeName(source);
        const QString cmake = QStringLiteral(ZMR_CMAKE);
        if (failure.isEmpty())
            failure = step(variant.folder, cmake,
                           {QStringLiteral("-S"), source, QStringLiteral("-B"), build,
                            QStringLiteral("-G"), QStringLiteral(ZMR_CMAKE_GENERATOR),
                            QStringLiteral("-DCMAKE_BUILD_TYPE=RelWithDebInfo"),
                            QStringLiteral("-DCMAKE_CXX_COMPILER=" ZMR_CXX_COMPILER),
                            // cpack would build everything, the tests too, before it
                            // installs; the package needs only what it holds.
                            QStringLiteral("-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON")});
        if (failure.isEmpty())
            failure = step(variant.folder, cmake,
                           QStringList{QStringLiteral("--build"), build, QStringLiteral("--target")}
                               + QStringLiteral(ZMR_INSTALLED_TARGETS).split(u','));
        if (failure.isEmpty())
            failure = step(build, QStringLiteral(ZMR_CPACK),
                           {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                            build + QStringLiteral("/CPackConfig.cmake")});
        if (!failure.isEmpty())
            return {{}, failure};
        const QStringList debs = QDir(build).entryList({QStringLiteral("*.deb")}, QDir::Files);
        if (debs.size() != 1)
            return {{}, "cpack made " + debs.join(u' ').toLocal8Bit() + " in " + QFile::encodeName(build)};
        return {build + u'/' + debs.constFirst(), {}};
    }

    // The uncompressed tar of the package's files.
    QByteArray filesArchive(const QString &package)
    {
        const Command command = runIn(FWork.path(), QStringLiteral("dpkg-deb"),
                                      {QStringLiteral("--fsys-tarfile"), package}, FEnvironment);
        return command.ok ? command.out : QByteArray();
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
            QSKIP("git is not installed");
        FEnvironment = QProcessEnvironment::systemEnvironment();
        // The builds take the commit's time from git, as a build from a fresh clone does, and
        // compile everything themselves.
        for (const char *name : {"SOURCE_DATE_EPOCH", "CMAKE_CXX_COMPILER_LAUNCHER",
                                 "CMAKE_C_COMPILER_LAUNCHER", "CMAKE_GENERATOR", "CMAKE_BUILD_TYPE",
                                 "CXXFLAGS", "CFLAGS", "LDFLAGS", "DESTDIR"})
            FEnvironment.remove(QString::fromLatin1(name));
        FEnvironment.insert(QStringLiteral("CCACHE_DISABLE"), QStringLiteral("1"));
        const Command head = runIn(SourceDir, QStringLiteral("git"),
                                   {QStringLiteral("log"), QStringLiteral("-1"),
                                    QStringLiteral("--format=%H %ct")},
                                   FEnvironment);
        if (!head.ok) // no git checkout, or one that git refuses to read
            QSKIP(("git cannot read the source's commit: " + head.description).constData());
        const QStringList commit = QString::fromLatin1(head.out.trimmed()).split(u' ');
        QCOMPARE(commit.size(), 2);
        FCommit = commit[0];
        FCommitTime = commit[1].toLongLong();
        const Command diff = runIn(SourceDir, QStringLiteral("git"),
                                   {QStringLiteral("diff"), QStringLiteral("HEAD"),
                                    QStringLiteral("--binary")},
                                   FEnvironment);
        QVERIFY2(diff.ok, diff.description.constData());
        FUncommitted = diff.out;

        QVERIFY(FWork.isValid());
        FVariants = {
            {FWork.filePath(QStringLiteral("one")), 022, QStringLiteral("UTC"), 0},
            {FWork.filePath(QStringLiteral("second-build/in-a-folder-with-a-longer-name")), 077,
             QStringLiteral("Asia/Vladivostok"), 1000000000},
        };
        for (const Variant &variant : std::as_const(FVariants)) {
            const auto [package, failure] = buildPackage(variant);
            if (package.isEmpty())
                FWork.setAutoRemove(false);
            QVERIFY2(!package.isEmpty(), failure.constData());
            FPackages << package;
        }
    }

    void bothBuildsGiveTheSameBytes()
    {
        const QByteArray first = fileBytes(FPackages[0]);
        QVERIFY(!first.isEmpty());
        if (first == fileBytes(FPackages[1]))
            return;
        FWork.setAutoRemove(false);
        QByteArray report = "The packages differ; the builds are kept in "
                            + QFile::encodeName(FWork.path()) + "\n";
        if (QStandardPaths::findExecutable(QStringLiteral("diffoscope")).isEmpty()) {
            report += "Install diffoscope to see what differs.\n";
            for (const QString &package : std::as_const(FPackages)) {
                report += runIn(FWork.path(), QStringLiteral("dpkg-deb"),
                                {QStringLiteral("--contents"), package}, FEnvironment)
                              .out;
            }
        } else {
            report += runIn(FWork.path(), QStringLiteral("diffoscope"),
                            {QStringLiteral("--text"), QStringLiteral("-"),
                             QStringLiteral("--max-report-size"), QStringLiteral("300000"),
                             FPackages[0], FPackages[1]},
                            FEnvironment)
                          .out;
        }
        QFAIL(report.constData());
    }

    // Neither folder appears in the package's files, nor in the programs before they are
    // stripped.
    void noBuildFolderInTheFiles()
    {
        QList<std::pair<QString, QByteArray>> contents;
        for (qsizetype i = 0; i < FPackages.size(); ++i) {
            const QByteArray archive = filesArchive(FPackages[i]);
            QVERIFY(!archive.isEmpty());
            contents.append({FPackages[i], archive});
            const QString build = FVariants[i].folder + QStringLiteral("/build/");
            for (const char *program : {"src/ZMRcreator", "src/cli/zmrpack"}) {
                contents.append({build + QLatin1String(program),
                                 fileBytes(build + QLatin1String(program))});
                QVERIFY(!contents.constLast().second.isEmpty());
            }
        }
        for (const Variant &variant : std::as_const(FVariants)) {
            const QByteArray folder = QFile::encodeName(variant.folder);
            for (const auto &[name, bytes] : std::as_const(contents))
                QVERIFY2(!bytes.contains(folder), qPrintable(name + QStringLiteral(" holds ")
                                                             + variant.folder));
        }
    }

    // Every file of the package is dated with the commit, and so is the changelog's entry.
    void datesAreTheCommits()
    {
        QProcessEnvironment utc = FEnvironment;
        utc.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        const QString package = FPackages[0];
        const Command listing = runIn(FWork.path(), QStringLiteral("tar"),
                                      {QStringLiteral("-tvf-"), QStringLiteral("--full-time")}, utc,
                                      -1, filesArchive(package));
        QVERIFY2(listing.ok, listing.description.constData());
        const QString commitTime = QDateTime::fromSecsSinceEpoch(FCommitTime, Qt::UTC)
                                       .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QStringList lines = QString::fromUtf8(listing.out).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        for (const QString &line : lines)
            QVERIFY2(line.contains(u' ' + commitTime + u' '), qPrintable(line + u'\n' + commitTime));

        const Command compressed = runIn(FWork.path(), QStringLiteral("tar"),
                                         {QStringLiteral("-xOf-"), QStringLiteral("--wildcards"),
                                          QStringLiteral("*/changelog.gz")},
                                         utc, -1, filesArchive(package));
        QVERIFY2(compressed.ok, compressed.description.constData());
        const Command changelog = runIn(FWork.path(), QStringLiteral("gzip"), {QStringLiteral("-dc")},
                                        utc, -1, compressed.out);
        QVERIFY2(changelog.ok, changelog.description.constData());
        const QString text = QString::fromUtf8(changelog.out);
        static const QRegularExpression trailer(QStringLiteral("^ -- .+>  (.+)$"),
                                                QRegularExpression::MultilineOption);
        const auto match = trailer.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        const QDateTime date = QDateTime::fromString(match.captured(1), Qt::RFC2822Date);
        QVERIFY2(date.isValid(), qPrintable(match.captured(1)));
        QCOMPARE(date.toSecsSinceEpoch(), FCommitTime);
    }
};

QTEST_GUILESS_MAIN(TestReproducible)
#include "tst_reproducible.moc"
