// `cmake --install` into a staging folder: every file in its place and nothing else, the
// programs start from there, the desktop entry and the metainfo validate and point at the
// installed files, and zmrpack's manual page formats cleanly and knows every option.

#include "support/InstallSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace InstallSupport;

namespace {

// Source tree path fixed at build time, used to find the metainfo scripts, the README, the
// screenshots and the source files that installed copies must match byte for byte.
const QString SourceDir = QStringLiteral(ZMR_SOURCE_DIR);
// Passed to cmake --install as --prefix; with DESTDIR set to the staging folder, files land under
// FStage.path() + "/usr", which is what FRoot holds.
const QString Prefix = QStringLiteral("/usr");

// Whole content, or an empty array when the file cannot be opened, so a missing file and an empty
// file read the same and a comparison with real content fails instead of the read.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Regular files at any depth, hidden and system ones included so stray dot files count too, as
// paths relative to root; sorted so the list compares directly with a sorted expected list.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The keys of a desktop entry's [Desktop Entry] group.
QHash<QString, QString> desktopEntryKeys(const QByteArray &text)
{
    QHash<QString, QString> keys;
    bool inGroup = false;
    // Any line opening with '[' starts a group, and only lines after exactly "[Desktop Entry]" up
    // to the next header are read; the header test runs first so a header line also switches the
    // state. A line with '=' at index 0 has no key and is skipped; a repeated key overwrites the
    // earlier value, and "Name[ru]=x" is kept under the key "Name[ru]".
    for (const QString &line : QString::fromUtf8(text).split(u'\n')) {
        if (line.startsWith(u'['))
            inGroup = line == QLatin1String("[Desktop Entry]");
        const qsizetype equals = line.indexOf(u'=');
        if (inGroup && equals > 0)
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

// One screenshot element: true only when its type attribute is exactly "default", plus its caption
// text and image address; also used as the expected rows in metainfoScreenshots.
struct Screenshot
{
    bool isDefault;
    QString caption;
    QString image;
};

// Only the metainfo fields the tests check; binaries keep document order, because the test
// compares the list as a whole.
struct Metainfo
{
    QString id;
    QString launchable;
    QStringList binaries;
    QList<Screenshot> screenshots;
};

// Matches start elements by local name wherever they are nested, so a later id or launchable
// replaces an earlier one. caption and image are attached to the screenshot opened most recently,
// so they must come after a screenshot element. readElementText consumes through the end tag. A
// parse error only warns and the partial result is returned, so the comparisons that follow are
// what fail.
Metainfo parsedMetainfo(const QByteArray &xml)
{
    Metainfo info;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        if (name == u"id") {
            info.id = reader.readElementText();
        } else if (name == u"launchable") {
            info.launchable = reader.readElementText();
        } else if (name == u"binary") {
            info.binaries << reader.readElementText();
        } else if (name == u"screenshot") {
            const bool isDefault = reader.attributes().value(QLatin1String("type")) == u"default";
            info.screenshots.append(Screenshot{isDefault, {}, {}});
        } else if (name == u"caption") {
            // Requires a screenshot element to have come first; last() on an empty list is not
            // allowed.
            info.screenshots.last().caption = reader.readElementText();
        } else if (name == u"image") {
            info.screenshots.last().image = reader.readElementText();
        }
    }
    if (reader.hasError())
        qWarning() << "metainfo:" << reader.errorString();
    return info;
}

// The option names that a help text lists under "Options:".
QStringList optionsOfHelp(const QByteArray &help)
{
    // Keeps only the text from "Options:\n" up to the next blank line; without that heading,
    // section yields an empty string and the result is an empty list.
    const QString options = QString::fromUtf8(help)
                                .section(QStringLiteral("Options:\n"), 1)
                                .section(QStringLiteral("\n\n"), 0, 0);
    QStringList names;
    static const QRegularExpression option(QStringLiteral("^ +(-[a-z])?(?:, )?(--[a-z-]+)"),
                                           QRegularExpression::MultilineOption);
    for (auto match = option.globalMatch(options); match.hasNext();) {
        const auto found = match.next();
        names << found.captured(2);
        if (found.hasCaptured(1))
            names << found.captured(1);
    }
    return names;
}

// The option names in a line of a synopsis or a manual page's item heading, such as "-o" and
// "--output" in ".BI \-o " OUT.zmr" "\fR, \fP\-\-output " OUT.zmr".
QStringList optionNamesIn(QString line)
{
    // Matches only one-letter font changes such as \fB, \fR and \fP.
    static const QRegularExpression fontChange(QStringLiteral("\\\\f[A-Z]"));
    // The lookbehind rejects a dash that follows a word character or another dash, so "file-name"
    // gives nothing and "--output" is not also found as "-output".
    static const QRegularExpression optionName(QStringLiteral("(?<![-\\w])--?[a-z][a-z-]*"));
    // Turning roff's escaped hyphens into plain ones and dropping font changes leaves the example
    // above as ".BI -o " OUT.zmr" ", --output " OUT.zmr"", from which "-o" and "--output" are
    // matched.
    line.replace(QStringLiteral("\\-"), QStringLiteral("-")).remove(fontChange);
    QStringList names;
    for (auto name = optionName.globalMatch(line); name.hasNext();)
        names << name.next().captured();
    return names;
}

} // namespace

// initTestCase installs once into FStage. Every other test reads that staged tree or runs its
// programs, and a failure there stops the whole test case.
class TestInstall : public QObject
{
    Q_OBJECT

private:
    // DESTDIR of the single install. It lives as long as the test object, so the staged files last
    // across every test function, and QTemporaryDir removes it at the end.
    QTemporaryDir FStage;
    QString FRoot; // the prefix inside the staging folder

    // For example, staged("a/b") gives FStage.path() + "/usr/a/b"; FRoot is empty until
    // initTestCase sets it.
    QString staged(const QString &relative) const { return FRoot + u'/' + relative; }
    // Takes the folder as a C string so it can be a macro pasted to a literal, such as
    // ZMR_INSTALL_DATADIR "/applications".
    QString stagedOf(const char *relativeFolder, const QString &name) const
    {
        return staged(QString::fromUtf8(relativeFolder) + u'/' + name);
    }

    // Runs WriteMetainfo.cmake over `readme`; the written metainfo, or an empty text when the
    // script failed (its output then in `failure`).
    QByteArray writtenMetainfo(const QByteArray &readme, const QString &baseUrl,
                               QByteArray *failure)
    {
        // The README and the output live in a temporary folder removed on return, so the output is
        // read before that happens.
        QTemporaryDir dir;
        QFile readmeFile(dir.filePath(QStringLiteral("README.md")));
        // If the README cannot be written in full, an empty text is returned and failure is left
        // untouched.
        if (!readmeFile.open(QIODevice::WriteOnly) || readmeFile.write(readme) != readme.size())
            return {};
        readmeFile.close();
        const QString output = dir.filePath(QStringLiteral("out.metainfo.xml"));
        const QString scripts = SourceDir + QStringLiteral("/resources/linux/");
        // cmake's script mode sees -D definitions only when they come before -P, hence the order.
        const QStringList arguments{QStringLiteral("-DTEMPLATE=") + scripts
                                        + QStringLiteral("ZMRcreator.metainfo.xml.in"),
                                    QStringLiteral("-DOUTPUT=") + output,
                                    QStringLiteral("-DREADME=") + readmeFile.fileName(),
                                    QStringLiteral("-DZMR_APP_ID=") + AppId,
                                    QStringLiteral("-DSCREENSHOT_BASE_URL=") + baseUrl,
                                    QStringLiteral("-P"),
                                    scripts + QStringLiteral("WriteMetainfo.cmake")};
        const Run result = run(QStringLiteral(ZMR_CMAKE), arguments);
        if (!result.finished || result.exitCode != 0) {
            *failure = described(QStringLiteral("cmake"), arguments, result);
            return {};
        }
        return fileBytes(output);
    }

    // The text of an installed manual page, uncompressed.
    QByteArray manPage(const QString &program) const
    {
        // gzip -dc writes the unpacked text to standard output; any failure yields an empty text,
        // which callers check with isEmpty.
        const Run result =
            run(QStringLiteral("gzip"),
                {QStringLiteral("-dc"),
                 staged(QStringLiteral(ZMR_INSTALL_MANDIR "/man1/") + program + ".1.gz")});
        return result.finished && result.exitCode == 0 ? result.out : QByteArray();
    }

    // What the installed bash completion offers for the word being typed, the last of
    // `words`, one a line, run as bash-completion loads it: found by the command's name under
    // the data folders, here the staged one.
    QStringList completions(const QStringList &words, const QString &folder = QString()) const
    {
        // Each word goes inside single quotes, and an embedded quote becomes '\'' (close, escaped
        // quote, reopen), so it's becomes 'it'\''s'. An empty word becomes '', an empty element of
        // COMP_WORDS, which stands for a word not yet begun.
        QStringList quoted;
        for (const QString &word : words)
            quoted << u'\'' + QString(word).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
        // %1 takes the quoted words and %2 the folder, so file completions are relative to that
        // folder. Exit codes 4 and 3 tell a failed cd from a completion that could not be loaded.
        // COMP_CWORD indexes the last word and COMP_POINT sits at the end of the line. sed pulls
        // the function name after -F out of the complete -p output, and that function is called
        // with the command name, as bash would call it.
        const QString script =
            QStringLiteral("cd '%2' || exit 4\n"
                           ". /usr/share/bash-completion/bash_completion\n"
                           "__load_completion zmrpack || exit 3\n"
                           "COMP_WORDS=(%1); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                           "COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE}\n"
                           "$(complete -p zmrpack | sed 's/.*-F \\([^ ]*\\) .*/\\1/') zmrpack\n"
                           "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
                .arg(quoted.join(u' '), folder.isEmpty() ? FStage.path() : folder);
        // XDG_DATA_DIRS is narrowed to the staged data folder, so the completion can only be found
        // where it was installed. The user folder is pointed at the stage, which has no
        // completions folder of its own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                           staged(QStringLiteral(ZMR_INSTALL_DATADIR)));
        environment.insert(QStringLiteral("BASH_COMPLETION_USER_DIR"), FStage.path());
        const Run result = run(QStringLiteral("bash"), {QStringLiteral("-c"), script}, environment);
        // On failure a one-element list with the description is returned, so the QCOMPARE that
        // follows fails and shows it.
        if (!result.finished || result.exitCode != 0)
            return {QString::fromUtf8(described(QStringLiteral("bash"), {script}, result))};
        // Empty lines are dropped and the list sorted, so the order of COMPREPLY does not matter.
        QStringList offered = QString::fromUtf8(result.out).split(u'\n', Qt::SkipEmptyParts);
        offered.sort();
        return offered;
    }

    // --no-net keeps validation offline, so screenshot addresses are not fetched. A failed
    // QVERIFY2 here returns only from this helper, but the calling test is already marked failed.
    void verifyValidMetainfo(const QString &path)
    {
        const QStringList arguments{QStringLiteral("validate"), QStringLiteral("--no-net"), path};
        const Run result = run(QStringLiteral("appstreamcli"), arguments);
        QVERIFY2(result.finished && result.exitCode == 0,
                 described(QStringLiteral("appstreamcli"), arguments, result).constData());
    }

private slots:
    // Runs once before every other test; a failure here makes QTest skip the rest of the test
    // case.
    void initTestCase()
    {
        QVERIFY(FStage.isValid());
        // FRoot is set before the install runs, so staged() points at the right place even if the
        // install fails.
        FRoot = FStage.path() + Prefix;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // DESTDIR puts every installed path under the staging folder, absolute ones too, which
        // lets the second comparison in stagedTreeHoldsExactlyTheInstalledFiles catch them.
        environment.insert(QStringLiteral("DESTDIR"), FStage.path());
        const QStringList arguments{QStringLiteral("--install"), QStringLiteral(ZMR_BUILD_DIR),
                                    QStringLiteral("--prefix"), Prefix};
        // --prefix overrides the prefix the build tree was configured with, so paths under the
        // stage do not depend on that configuration.
        const Run result = run(QStringLiteral(ZMR_CMAKE), arguments, environment);
        QVERIFY2(result.finished && result.exitCode == 0,
                 described(QStringLiteral("cmake"), arguments, result).constData());
    }

    void stagedTreeHoldsExactlyTheInstalledFiles()
    {
        // Sorted because filesUnder sorts its result. A missing file, an extra file or a misplaced
        // file all show up as a list difference.
        QStringList expected = installedFiles();
        expected.sort();
        QCOMPARE(filesUnder(FRoot), expected);
        QCOMPARE(filesUnder(FStage.path()).size(), expected.size()); // nothing outside the prefix
    }

    void stagedFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<QString>("sameAs"); // a source file it is a copy of, or empty

        // Keys are path endings mapped to the source file the installed one must equal. For
        // example, a staged icon ending in ".svg" is compared with WindowIcon.svg.
        const QHash<QString, QString> copies{
            {QStringLiteral(".svg"), QStringLiteral("/resources/icons/WindowIcon.svg")},
            {QStringLiteral("/completions/zmrpack"),
             QStringLiteral("/resources/linux/zmrpack.bash-completion")},
            {QStringLiteral("/copyright"), QStringLiteral("/resources/linux/copyright")}};
        for (const QString &path : installedFiles()) {
            // The trailing "/" keeps a folder whose name merely begins with the bin folder's name
            // from counting as the bin folder.
            const bool program = path.startsWith(QStringLiteral(ZMR_INSTALL_BINDIR "/"));
            QString copyOf;
            for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
                // Any path ending in a key gets that key's source file; a path ending in none
                // keeps an empty string, which skips the byte comparison.
                if (path.endsWith(it.key()))
                    copyOf = SourceDir + it.value();
            }
            QTest::newRow(qPrintable(path)) << path << program << copyOf;
        }
    }

    // The executable flag is checked both ways, so a program must be executable and a data file
    // must not be. Every file must be readable by others, a regular file rather than a symlink,
    // and non-empty.
    void stagedFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        QFETCH(QString, sameAs);

        const QFileInfo info(staged(path));
        QVERIFY2(info.isFile() && !info.isSymLink(), qPrintable(info.filePath()));
        QVERIFY(info.size() > 0);
        QCOMPARE(info.isExecutable(), executable);
        QVERIFY(info.permissions().testFlag(QFileDevice::ReadOther));
        if (!sameAs.isEmpty())
            QCOMPARE(fileBytes(info.filePath()), fileBytes(sameAs));
    }

    // The installed programs run without the build tree (no library or path from it).
    void stagedProgramsStart()
    {
        // --version must print exactly "zmrpack ", the configured version and a newline, nothing
        // more.
        const QString zmrpack = staged(QStringLiteral(ZMR_INSTALL_BINDIR "/zmrpack"));
        const Run version = run(zmrpack, {QStringLiteral("--version")});
        QVERIFY2(version.finished && version.exitCode == 0,
                 described(zmrpack, {QStringLiteral("--version")}, version).constData());
        QCOMPARE(version.out, QByteArray("zmrpack " ZMR_VERSION "\n"));

        // The window program has no option that ends it: it must still be up after a while.
        QProcess window;
        // The window program is started straight from the staged bin folder, with no arguments.
        window.start(staged(QStringLiteral(ZMR_INSTALL_BINDIR "/ZMRcreator")), {});
        QVERIFY(window.waitForStarted());
        // If it has ended within 2000 ms, it could not start from the staged tree, and its
        // standard error output is shown. Either way it is then killed and reaped so no process
        // outlives the test.
        const bool ended = window.waitForFinished(2000);
        const QByteArray output = window.readAllStandardError();
        window.kill();
        window.waitForFinished();
        QVERIFY2(!ended, output.constData());
    }

    void desktopEntryValidates()
    {
        const QString entry = stagedOf(ZMR_INSTALL_DATADIR "/applications",
                                       AppId + QStringLiteral(".desktop"));
        // Exit status alone is not enough, as the next comment says, so both output streams must
        // be empty too.
        const Run result = run(QStringLiteral("desktop-file-validate"), {entry});
        // Hints and warnings are printed with exit status 0: accept none of them.
        QVERIFY2(result.finished && result.exitCode == 0 && result.out.isEmpty()
                     && result.err.isEmpty(),
                 described(QStringLiteral("desktop-file-validate"), {entry}, result).constData());
    }

    void desktopEntryStartsTheInstalledProgramWithItsIcon()
    {
        const auto keys = desktopEntryKeys(fileBytes(
            stagedOf(ZMR_INSTALL_DATADIR "/applications", AppId + QStringLiteral(".desktop"))));
        QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
        // Only the first word of Exec is the program; for "Exec=ZMRcreator %F" it is "ZMRcreator".
        // It must be an executable in the staged bin folder.
        const QString program = keys.value(QStringLiteral("Exec")).section(u' ', 0, 0);
        QVERIFY2(QFileInfo(stagedOf(ZMR_INSTALL_BINDIR, program)).isExecutable(),
                 qPrintable(program));
        // Icon names an icon without an extension; the staged scalable hicolor folder must hold
        // that name with ".svg" added.
        QVERIFY(QFileInfo::exists(
            stagedOf(ZMR_INSTALL_DATADIR "/icons/hicolor/scalable/apps",
                     keys.value(QStringLiteral("Icon")) + QStringLiteral(".svg"))));
        QVERIFY(!keys.contains(QStringLiteral("MimeType")));
        static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
        // Name and Comment each need an English value and a [ru] value, and the English one may
        // hold no Cyrillic letter. Only Comment[ru] must actually contain Cyrillic, so Name[ru]
        // may repeat the Latin name.
        for (const char *key : {"Name", "Comment"}) {
            const QString english = keys.value(QString::fromLatin1(key));
            const QString russian = keys.value(QString::fromLatin1(key) + QStringLiteral("[ru]"));
            QVERIFY2(!english.isEmpty() && !russian.isEmpty(), key);
            QVERIFY2(!english.contains(cyrillic), key);
        }
        QVERIFY(keys.value(QStringLiteral("Comment[ru]")).contains(cyrillic));
    }

    void metainfoValidates()
    {
        verifyValidMetainfo(
            stagedOf(ZMR_INSTALL_DATADIR "/metainfo", AppId + QStringLiteral(".metainfo.xml")));
    }

    void metainfoNamesTheInstalledEntryAndPrograms()
    {
        const Metainfo info = parsedMetainfo(fileBytes(
            stagedOf(ZMR_INSTALL_DATADIR "/metainfo", AppId + QStringLiteral(".metainfo.xml"))));
        // launchable must name the staged desktop file. binaries must be exactly these two, in
        // this order, and each must be executable in the staged bin folder.
        QCOMPARE(info.id, AppId);
        QVERIFY(QFileInfo::exists(stagedOf(ZMR_INSTALL_DATADIR "/applications", info.launchable)));
        QCOMPARE(info.binaries,
                 QStringList({QStringLiteral("ZMRcreator"), QStringLiteral("zmrpack")}));
        for (const QString &binary : info.binaries)
            QVERIFY2(QFileInfo(stagedOf(ZMR_INSTALL_BINDIR, binary)).isExecutable(),
                     qPrintable(binary));
    }

    void metainfoScreenshots_data()
    {
        QTest::addColumn<QByteArray>("readme");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QList<Screenshot>>("expected");

        // The first caption holds &, < and > to check that the script escapes them for XML. The
        // logo lies outside docs/screenshots and "[a link]" is no image, so only two screenshots
        // are expected, in README order.
        const QByteArray readme =
            "# Title\n\n![Пакет & <его> свойства; вид](docs/screenshots/main-package.png)\n"
            "Text ![logo](resources/icons/Logo.svg) and [a link](docs/screenshots/x.png)\n"
            "![About](docs/screenshots/about.png)\n";
        // Expected image addresses are the base address followed by "/docs/screenshots/" and the
        // file name.
        const QString url = QStringLiteral("https://example.org/zmr/docs/screenshots/");
        const QList<Screenshot> both{{true, QStringLiteral("Пакет & <его> свойства; вид"),
                                      url + QStringLiteral("main-package.png")},
                                     {false, QStringLiteral("About"),
                                      url + QStringLiteral("about.png")}};
        QTest::newRow("README order, first default")
            << readme << QStringLiteral("https://example.org/zmr") << both;
        // Extra trailing slashes on the base must collapse, giving the same addresses as the row
        // above.
        QTest::newRow("trailing slash")
            << readme << QStringLiteral("https://example.org/zmr//") << both;
        // With no base address the script must still succeed, just without screenshots; the same
        // is expected for a README with no pictures.
        QTest::newRow("no base address") << readme << QString() << QList<Screenshot>();
        QTest::newRow("no pictures")
            << QByteArray("# Title\n") << QStringLiteral("https://example.org")
            << QList<Screenshot>();
    }

    // Compared field by field, since Screenshot has no operator== for QCOMPARE to use. The written
    // text is then validated under the installed file's name, so appstreamcli sees the same file
    // name it does after install.
    void metainfoScreenshots()
    {
        QFETCH(QByteArray, readme);
        QFETCH(QString, baseUrl);
        QFETCH(QList<Screenshot>, expected);

        QByteArray failure;
        const QByteArray xml = writtenMetainfo(readme, baseUrl, &failure);
        QVERIFY2(!xml.isEmpty(), failure.constData());
        const Metainfo info = parsedMetainfo(xml);
        QCOMPARE(info.id, AppId);
        QCOMPARE(info.screenshots.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(info.screenshots[i].caption, expected[i].caption);
            QCOMPARE(info.screenshots[i].image, expected[i].image);
            QCOMPARE(info.screenshots[i].isDefault, expected[i].isDefault);
        }
        QTemporaryDir dir;
        QFile written(dir.filePath(AppId + QStringLiteral(".metainfo.xml")));
        QVERIFY(written.open(QIODevice::WriteOnly) && written.write(xml) == xml.size());
        written.close();
        verifyValidMetainfo(written.fileName());
    }

    void metainfoRefusesAnAddressThatIsNotHttps_data()
    {
        QTest::addColumn<QString>("baseUrl");
        // None of these is an https address with a host: plain http, a file address, a bare
        // relative path and https without a host.
        QTest::newRow("http") << QStringLiteral("http://example.org/zmr");
        QTest::newRow("file") << QStringLiteral("file:///usr/share/zmr");
        QTest::newRow("path") << QStringLiteral("docs");
        QTest::newRow("no host") << QStringLiteral("https:///x");
    }

    void metainfoRefusesAnAddressThatIsNotHttps()
    {
        QFETCH(QString, baseUrl);
        QByteArray failure;
        QVERIFY(writtenMetainfo("![a](docs/screenshots/a.png)\n", baseUrl, &failure).isEmpty());
        QVERIFY2(failure.contains("https://"), failure.constData());
    }

    // Every picture in docs/screenshots is shown by the README the way the metainfo reads it.
    void everyScreenshotOfTheRepositoryReachesTheMetainfo()
    {
        // Only .png files directly in the folder are checked, and the test is skipped when there
        // are none.
        const QDir shots(SourceDir + QStringLiteral("/docs/screenshots"));
        const QStringList pictures = shots.entryList({QStringLiteral("*.png")}, QDir::Files);
        if (pictures.isEmpty())
            QSKIP("docs/screenshots holds no pictures");
        QByteArray failure;
        const QByteArray xml = writtenMetainfo(fileBytes(SourceDir + QStringLiteral("/README.md")),
                                               QStringLiteral("https://example.org"), &failure);
        QVERIFY2(!xml.isEmpty(), failure.constData());
        QStringList listed;
        for (const Screenshot &shot : parsedMetainfo(xml).screenshots)
            listed << shot.image.section(u'/', -1);
        for (const QString &picture : pictures)
            QVERIFY2(listed.contains(picture), qPrintable(picture));
    }

    void manPageFormatsWithoutWarnings_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("ZMRcreator") << QStringLiteral("ZMRcreator");
        QTest::newRow("zmrpack") << QStringLiteral("zmrpack");
    }

    // groff needs a file path, so the unpacked page is written to a temporary file first.
    void manPageFormatsWithoutWarnings()
    {
        QFETCH(QString, program);
        QTemporaryDir dir;
        const QString page = dir.filePath(program + QStringLiteral(".1"));
        QFile file(page);
        const QByteArray text = manPage(program);
        QVERIFY(!text.isEmpty());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        file.close();
        // -ww turns on every warning and -z discards the formatted output, so only diagnostics
        // remain, and any text on standard error fails the test.
        const QStringList arguments{QStringLiteral("-man"), QStringLiteral("-ww"),
                                    QStringLiteral("-z"), page};
        const Run result = run(QStringLiteral("groff"), arguments);
        QVERIFY2(result.finished && result.exitCode == 0 && result.err.isEmpty(),
                 described(QStringLiteral("groff"), arguments, result).constData());
        // Named as whatis and apropos look it up: "NAME \- what it does".
        QVERIFY(text.contains("\n.SH NAME\n" + program.toLatin1() + " \\- "));
    }

    // Compressed at the highest level and without a name or time in the header, as Debian
    // asks, so that equal texts make equal packages.
    void compressedDocuments_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &path : installedFiles()) {
            if (path.endsWith(QStringLiteral(".gz")))
                QTest::newRow(qPrintable(path)) << path;
        }
    }

    void compressedDocuments()
    {
        QFETCH(QString, path);
        const QByteArray bytes = fileBytes(staged(path));
        // A gzip header takes 10 bytes, so anything not longer has no compressed data at all.
        QVERIFY(bytes.size() > 10);
        QCOMPARE(bytes.left(3), QByteArray("\x1f\x8b\x08")); // gzip, deflate
        QCOMPARE(quint8(bytes[3]) & 0x08, 0);                // no file name stored
        QCOMPARE(bytes.mid(4, 4), QByteArray(4, '\0'));      // no time stored
        QCOMPARE(quint8(bytes[8]), quint8(2));               // the highest level
        // gzip -t unpacks without writing anything and fails on a broken stream or checksum.
        const Run unpacked = run(QStringLiteral("gzip"), {QStringLiteral("-t"), staged(path)});
        QVERIFY(unpacked.finished && unpacked.exitCode == 0);
    }

    void manPageDescribesEveryOption_data()
    {
        QTest::addColumn<QStringList>("command");
        // An empty command means zmrpack's own options, those given before any command.
        QTest::newRow("zmrpack") << QStringList();
        QTest::newRow("build") << QStringList{QStringLiteral("build")};
        QTest::newRow("list") << QStringList{QStringLiteral("list")};
        QTest::newRow("extract") << QStringList{QStringLiteral("extract")};
    }

    void manPageDescribesEveryOption()
    {
        QFETCH(QStringList, command);
        const QString zmrpack = staged(QStringLiteral(ZMR_INSTALL_BINDIR "/zmrpack"));
        const QStringList arguments = command + QStringList{QStringLiteral("--help")};
        const Run help = run(zmrpack, arguments);
        QVERIFY2(help.finished && help.exitCode == 0,
                 described(zmrpack, arguments, help).constData());
        // Requiring --help in the list also checks that the help text was parsed at all.
        const QStringList options = optionsOfHelp(help.out);
        QVERIFY2(options.contains(QStringLiteral("--help")), help.out.constData());

        QString page = QString::fromUtf8(manPage(QStringLiteral("zmrpack")));
        page.replace(QStringLiteral("\\-"), QStringLiteral("-"));
        // Each option heads an item of its own (the line after .TP), not only an example.
        for (const QString &option : options) {
            // The line after .TP must hold the option, with a character before it that is neither
            // '-' nor a lowercase letter, and a line end or such a character after it. So
            // "\fB--output" matches through "B", while "--out" inside "--output" does not, and
            // neither does "-o" inside "--output". A fresh pattern is built for each option.
            const QRegularExpression item(QStringLiteral("^\\.TP.*\n.*[^-a-z]")
                                              + QRegularExpression::escape(option)
                                              + QStringLiteral("($|[^-a-z])"),
                                          QRegularExpression::MultilineOption);
            QVERIFY2(page.contains(item), qPrintable(option));
        }
    }

    // bash-completion finds zmrpack's completion where it is installed, and the completion
    // offers each command's options exactly as its --help lists them.
    void bashCompletionOffersEveryOption_data() { manPageDescribesEveryOption_data(); }

    void bashCompletionOffersEveryOption()
    {
        QFETCH(QStringList, command);
        const QString zmrpack = staged(QStringLiteral(ZMR_INSTALL_BINDIR "/zmrpack"));
        const Run help = run(zmrpack, command + QStringList{QStringLiteral("--help")});
        // The help run's exit status is not checked here; an empty option list fails on the next
        // line instead.
        QStringList options = optionsOfHelp(help.out);
        options.sort();
        QVERIFY(!options.isEmpty());
        QCOMPARE(completions(QStringList{QStringLiteral("zmrpack")} + command
                             + QStringList{QStringLiteral("-")}),
                 options);
    }

    // The manual page's OPTIONS section lists each command's options exactly as the completion
    // offers them, and so as --help lists them: an option new in the program and missing from
    // the page fails here, and so does one left in the page after it went from the program.
    // Its subsections say whose options they hold: "Options of COMMAND", "Options of every
    // command", "Options before a command" (zmrpack's own); each item's heading, the line
    // after .TP, names its option.
    void manPageListsTheOptionsTheCompletionOffers_data() { manPageDescribesEveryOption_data(); }

    void manPageListsTheOptionsTheCompletionOffers()
    {
        QFETCH(QStringList, command);
        // Completing an empty word after zmrpack gives the command names, used to check each
        // "Options of COMMAND" title.
        const QStringList commands = completions({QStringLiteral("zmrpack"), QString()});
        const QString page = QString::fromUtf8(manPage(QStringLiteral("zmrpack")));
        // Everything from the OPTIONS heading up to the next .SH heading. The first ".SS " falls
        // right at the start, so its empty leading part is dropped by SkipEmptyParts; any other
        // text before the first .SS would be taken as a subsection and fail.
        const QString options = page.section(QStringLiteral("\n.SH OPTIONS\n"), 1)
                                    .section(QStringLiteral("\n.SH "), 0, 0);
        QVERIFY(!options.isEmpty());

        static const QRegularExpression subsectionStart(QStringLiteral("^\\.SS "),
                                                        QRegularExpression::MultilineOption);
        static const QRegularExpression heading(QStringLiteral("^\\.TP[^\n]*\n([^\n]*)"),
                                                QRegularExpression::MultilineOption);
        QStringList listed;
        for (const QString &subsection : options.split(subsectionStart, Qt::SkipEmptyParts)) {
            QString title = subsection.section(u'\n', 0, 0);
            // Quotes are removed, so `.SS "Options of build"` gives the title "Options of build".
            title.remove(u'"');
            bool applies = false;
            // This exact title is tested before the "Options of " prefix; otherwise "every
            // command" would be taken as a command name and fail.
            if (title == QLatin1String("Options of every command")) {
                applies = true;
            } else if (title == QLatin1String("Options before a command")) {
                applies = command.isEmpty();
            } else if (title.startsWith(QLatin1String("Options of "))) {
                const QString of = title.mid(QStringLiteral("Options of ").size());
                QVERIFY2(commands.contains(of), qPrintable(title));
                // The title applies only when it names exactly the command of this row.
                applies = command == QStringList{of};
            } else {
                QFAIL(qPrintable(QStringLiteral("OPTIONS holds a part for no command: ") + title));
            }
            // Only headings of subsections that apply are read. An option listed twice stays twice
            // and makes the comparison fail.
            for (auto item = heading.globalMatch(subsection); applies && item.hasNext();)
                listed << optionNamesIn(item.next().captured(1));
        }
        listed.sort();
        QVERIFY(!listed.isEmpty());
        QCOMPARE(listed, completions(QStringList{QStringLiteral("zmrpack")} + command
                                     + QStringList{QStringLiteral("-")}));
    }

    // The README's synopsis of zmrpack names each option of a command, --help aside, by one of
    // its names, and names no option that the command does not have.
    void readmeSynopsisNamesEveryOption_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *command : {"build", "list", "extract"})
            QTest::newRow(command) << QString::fromLatin1(command);
    }

    void readmeSynopsisNamesEveryOption()
    {
        QFETCH(QString, command);
        const QString readme = QString::fromUtf8(
            fileBytes(SourceDir + QStringLiteral("/README.md")));
        // The synopsis is the text between the first two bare "```\n" fences after the "##
        // zmrpack" heading, so a fence opened with a language name would shift the block.
        const QString synopsis = readme.section(QStringLiteral("\n## zmrpack\n"), 1)
                                     .section(QStringLiteral("```\n"), 1, 1);
        // Only lines starting with "zmrpack ", the command and a space are read, and only after
        // that prefix, so the command word is not taken for an option.
        const QString start = QStringLiteral("zmrpack ") + command + u' ';
        QStringList named;
        for (const QString &line : synopsis.split(u'\n')) {
            if (line.startsWith(start))
                named << optionNamesIn(line.mid(start.size()));
        }
        QVERIFY2(!named.isEmpty(), qPrintable(synopsis));

        const Run help = run(staged(QStringLiteral(ZMR_INSTALL_BINDIR "/zmrpack")),
                             {command, QStringLiteral("--help")});
        const QString options = QString::fromUtf8(help.out)
                                    .section(QStringLiteral("Options:\n"), 1)
                                    .section(QStringLiteral("\n\n"), 0, 0);
        // Same pattern as in optionsOfHelp, but each short name is kept with its long name,
        // because naming either one is enough.
        static const QRegularExpression option(QStringLiteral("^ +(-[a-z])?(?:, )?(--[a-z-]+)"),
                                               QRegularExpression::MultilineOption);
        QStringList known;
        for (auto match = option.globalMatch(options); match.hasNext();) {
            const auto found = match.next();
            const QString shortName = found.captured(1);
            const QString longName = found.captured(2);
            // known also gets an empty string for options with no short name; optionNamesIn never
            // yields an empty name, so that entry matches nothing.
            known << shortName << longName;
            if (longName != QLatin1String("--help")) {
                QVERIFY2(named.contains(longName)
                             || (!shortName.isEmpty() && named.contains(shortName)),
                         qPrintable(longName));
            }
        }
        for (const QString &name : std::as_const(named))
            QVERIFY2(known.contains(name), qPrintable(name));
    }

    void bashCompletionOffersTheCommands()
    {
        const Run help = run(staged(QStringLiteral(ZMR_INSTALL_BINDIR "/zmrpack")),
                             {QStringLiteral("--help")});
        QStringList commands;
        // A command line in the help is two spaces, a lowercase word and two spaces; for example "
        // build  Build a package" gives "build". Option lines start with a dash and so are not
        // matched.
        static const QRegularExpression command(QStringLiteral("^  ([a-z]+)  "),
                                                QRegularExpression::MultilineOption);
        const QString listed = QString::fromUtf8(help.out).section(QStringLiteral("Commands:"), 1);
        for (auto it = command.globalMatch(listed); it.hasNext();)
            commands << it.next().captured(1);
        commands.sort();
        QVERIFY(!commands.isEmpty());
        QCOMPARE(completions({QStringLiteral("zmrpack"), QString()}), commands);
        // A begun word narrows the offer to the matching command.
        QCOMPARE(completions({QStringLiteral("zmrpack"), QStringLiteral("ex")}),
                 QStringList{QStringLiteral("extract")});
    }

    // Each argument is completed with the files it takes, and folders to reach them.
    void bashCompletionOffersFiles_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("expected");
        // "d" is a folder, offered alongside the files so they can be reached inside it. "a b.wlt"
        // comes back as it stands, space unescaped, because the raw COMPREPLY entries are printed.
        const QStringList patches{QStringLiteral("a b.wlt"), QStringLiteral("c.wlt"),
                                  QStringLiteral("d")};
        const QStringList packages{QStringLiteral("d"), QStringLiteral("p.zmr")};
        QTest::newRow("build's patches") << QStringList{"build", ""} << patches;
        QTest::newRow("build's patches, begun")
            << QStringList{"build", "a"} << QStringList{"a b.wlt"};
        QTest::newRow("build -o") << QStringList{"build", "-o", ""} << packages;
        // The words "--output", "=", "" are how bash splits "--output=" at '='; the value after it
        // must still be completed with packages.
        QTest::newRow("build --output=") << QStringList{"build", "--output", "=", ""} << packages;
        QTest::newRow("build --manifest")
            << QStringList{"build", "--manifest", ""} << QStringList{"d", "m.json"};
        QTest::newRow("build --patches-from, any file")
            << QStringList{"build", "--patches-from", ""}
            << QStringList{"a b.wlt", "c.wlt", "d", "m.json", "notes.txt", "p.zmr"};
        QTest::newRow("build --patches-from=")
            << QStringList{"build", "--patches-from", "=", "n"} << QStringList{"notes.txt"};
        // --author takes free text, so no files are offered; an unknown command gets nothing
        // either.
        QTest::newRow("build --author") << QStringList{"build", "--author", ""} << QStringList();
        QTest::newRow("list") << QStringList{"list", "--json", ""} << packages;
        QTest::newRow("extract's package") << QStringList{"extract", "-d", "d", ""} << packages;
        // -d takes a folder, so only "d" is offered.
        QTest::newRow("extract -d") << QStringList{"extract", "-d", ""} << QStringList{"d"};
        QTest::newRow("unknown command") << QStringList{"bogus", ""} << QStringList();
    }

    void bashCompletionOffersFiles()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, expected);
        // A fresh folder per row, with the same empty files and one subfolder, so every row sees
        // the same listing; completions runs from there.
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("d")));
        for (const char *name : {"a b.wlt", "c.wlt", "p.zmr", "m.json", "notes.txt"}) {
            QFile file(folder.filePath(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(completions(QStringList{QStringLiteral("zmrpack")} + words, folder.path()),
                 expected);
    }
};

// QTest runs without a GUI application object; the window program is only ever started as a
// separate process.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
