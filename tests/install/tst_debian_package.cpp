// `cpack -G DEB`: the package holds the installed files, its dependencies name the Debian
// package of every shared library the programs link and of every file the window loads at run
// time (Qt's plugins and Russian translation, the fonts), so that apt brings them all, and
// lintian accepts it.

#include "support/InstallSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace InstallSupport;

namespace {

// Builds the Debian package once with cpack into a temporary folder, then checks it with the
// system's own tools. dpkg-deb reads its contents and fields, and dpkg-query finds the installed
// package owning a file. ldd and objdump list what both programs link, fc-match finds font files,
// and lintian judges the package. Each data row of the dependency test is a file on this machine,
// whose owning package must appear in Depends. The helpers return empty strings when a tool fails,
// so a missing tool shows up as an empty owner or field.
const QString BuildDir = QStringLiteral(ZMR_BUILD_DIR);
// The two programs whose directly linked libraries must all be covered by Depends.
const QStringList Programs{BuildDir + QStringLiteral("/src/ZMRcreator"),
                           BuildDir + QStringLiteral("/src/cli/zmrpack")};

// Gives empty output both when the tool failed and when it printed nothing, and callers treat the
// two alike.
QString output(const QString &program, const QStringList &arguments)
{
    const Run result = run(program, arguments);
    return result.finished && result.exitCode == 0 ? QString::fromUtf8(result.out) : QString();
}

// The Debian package that holds `path`, trying the paths it may be registered under (with
// /usr merged, /lib/... and /usr/lib/... are the same file).
QString debianPackageOf(const QString &path)
{
    // Tries the path as given and also with its links resolved, because dpkg records the path it
    // installed, not where a link leads.
    QStringList candidates{path, QFileInfo(path).canonicalFilePath()};
    // Strips or adds /usr: /usr/lib/x.so adds /lib/x.so, since mid(4) drops "/usr", while
    // /lib/x.so adds /usr/lib/x.so.
    if (path.startsWith(QStringLiteral("/usr/")))
        candidates << path.mid(4);
    else
        candidates << QStringLiteral("/usr") + path;
    for (const QString &candidate : candidates) {
        const QString owner = output(QStringLiteral("dpkg-query"),
                                     {QStringLiteral("-S"), candidate});
        // dpkg-query -S prints the owner before a colon. The match keeps the text up to the first
        // colon, comma or blank, so 'pkg:amd64: /usr/lib/x.so' gives pkg.
        static const QRegularExpression package(QStringLiteral("^([^:, ]+)"));
        // The first candidate with an owner wins, and an empty string means that none has one.
        if (const auto match = package.match(owner); match.hasMatch())
            return match.captured(1);
    }
    return {};
}

// The shared libraries a program links (its DT_NEEDED entries), with the paths they load from.
QList<std::pair<QString, QString>> linkedLibraries(const QString &program)
{
    // Only lines of the form 'name => /path' are matched, so lines without a resolved path (the
    // vdso, the loader, 'not found') are left out.
    QHash<QString, QString> loaded; // name -> path, from ldd
    static const QRegularExpression lddLine(QStringLiteral("^\\s*(\\S+) => (/\\S+)"),
                                            QRegularExpression::MultilineOption);
    for (auto it = lddLine.globalMatch(output(QStringLiteral("ldd"), {program})); it.hasNext();) {
        const auto match = it.next();
        loaded.insert(match.captured(1), match.captured(2));
    }
    QList<std::pair<QString, QString>> libraries;
    static const QRegularExpression needed(QStringLiteral("^\\s*NEEDED\\s+(\\S+)"),
                                           QRegularExpression::MultilineOption);
    // objdump -p lists the NEEDED entries, the direct dependencies only, not the indirect ones
    // that ldd also shows.
    for (auto it =
             needed.globalMatch(output(QStringLiteral("objdump"), {QStringLiteral("-p"), program}));
         it.hasNext();) {
        const QString name = it.next().captured(1);
        // A library ldd did not resolve gets an empty path, which later fails the existence check.
        libraries.append({name, loaded.value(name)});
    }
    return libraries;
}

// The font file fontconfig gives for `family`, when it has that family itself.
QString fontFile(const QString &family)
{
    // The format prints the first family of the match, then its file, on two lines.
    const QStringList found = output(QStringLiteral("fc-match"),
                                     {QStringLiteral("-f"), QStringLiteral("%{family[0]}\n%{file}"),
                                      family})
                                  .split(u'\n');
    // fc-match answers even for a family it lacks, with a substitute, so the file counts only when
    // the family matches. Otherwise the result is empty and the row fails as not found.
    return found.size() == 2 && found[0] == family ? found[1] : QString();
}

// The package names of a Depends field, without versions; alternatives count as named.
QSet<QString> dependedPackages(const QString &depends)
{
    QSet<QString> names;
    // Splits on commas, then on '|'. For example 'a (>= 1), b | c:any' gives a, b and c: each
    // item's first word, with any :arch suffix dropped.
    for (const QString &alternatives : depends.split(u',')) {
        for (const QString &item : alternatives.split(u'|'))
            names.insert(item.trimmed().section(u' ', 0, 0).section(u':', 0, 0));
    }
    return names;
}

} // namespace

class TestDebianPackage : public QObject
{
    Q_OBJECT

private:
    // Holds the built .deb for the whole run.
    QTemporaryDir FOutput;
    // Path of the single .deb, set by initTestCase and read by every test.
    QString FPackage;

private slots:
    void initTestCase()
    {
        QVERIFY(FOutput.isValid());
        // --config takes the build tree's CPack configuration, and -B puts the output in the
        // temporary folder.
        const QStringList arguments{QStringLiteral("-G"),
                                    QStringLiteral("DEB"),
                                    QStringLiteral("--config"),
                                    BuildDir + QStringLiteral("/CPackConfig.cmake"),
                                    QStringLiteral("-B"),
                                    FOutput.path()};
        const Run result = run(QStringLiteral(ZMR_CPACK), arguments);
        QVERIFY2(result.finished && result.exitCode == 0,
                 described(QStringLiteral("cpack"), arguments, result).constData());
        const QStringList packages =
            QDir(FOutput.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
        // Exactly one .deb must come out, so FPackage names it without doubt.
        QCOMPARE(packages.size(), 1);
        FPackage = FOutput.filePath(packages.constFirst());
    }

    void packageHoldsTheInstalledFiles()
    {
        const QString listing = output(QStringLiteral("dpkg-deb"),
                                       {QStringLiteral("--contents"), FPackage});
        QStringList files;
        // Matches the lines of regular files (mode starting with '-', owner, size, date, time,
        // ./usr/path) and keeps the part after usr/, so folders and links are not compared.
        static const QRegularExpression fileLine(
            QStringLiteral("^-\\S+\\s+\\S+\\s+\\d+\\s+\\S+\\s+\\S+\\s+\\./usr/(\\S+)$"),
            QRegularExpression::MultilineOption);
        for (auto it = fileLine.globalMatch(listing); it.hasNext();)
            files << it.next().captured(1);
        files.sort();
        QStringList expected = installedFiles();
        // Both lists are sorted, so only the set of files matters, not the order of the listing.
        expected.sort();
        QCOMPARE(files, expected);
    }

    void dependsOnWhatTheProgramsLoad_data()
    {
        QTest::addColumn<QString>("file");

        // Plugins and translations are loaded at run time, not linked, so objdump would not show
        // them, and they are listed by their paths in this machine's Qt.
        const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
        QTest::newRow("X11 platform plugin") << plugins + QStringLiteral("/platforms/libqxcb.so");
        QTest::newRow("SVG icon engine") << plugins + QStringLiteral("/iconengines/libqsvgicon.so");
        QTest::newRow("SVG image format") << plugins + QStringLiteral("/imageformats/libqsvg.so");
        QTest::newRow("Qt's Russian translation")
            << QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
        // The faces that stand in for the layout's fonts, and the default face.
        for (const char *family : {"Liberation Sans", "Liberation Serif", "Liberation Mono",
                                   "Comic Neue", "DejaVu Sans"})
            QTest::newRow(family) << fontFile(QString::fromLatin1(family));
        // Row names start with the program's file name, so a library that both programs link gets
        // two distinct rows.
        for (const QString &program : Programs) {
            for (const auto &[name, path] : linkedLibraries(program))
                QTest::newRow(qPrintable(QFileInfo(program).fileName() + u' ' + name)) << path;
        }
    }

    void dependsOnWhatTheProgramsLoad()
    {
        QFETCH(QString, file);
        // An empty path, from an unresolved library or an unmatched font, fails here.
        QVERIFY2(QFileInfo::exists(file), "not found on this machine");
        const QString owner = debianPackageOf(file);
        QVERIFY2(!owner.isEmpty(), qPrintable(file));
        const QString depends = output(QStringLiteral("dpkg-deb"),
                                       {QStringLiteral("--field"), FPackage,
                                        QStringLiteral("Depends")});
        QVERIFY2(dependedPackages(depends).contains(owner),
                 qPrintable(owner + QStringLiteral(" in ") + depends));
    }

    void dependsOnEachPackageOnce()
    {
        const QString depends = output(QStringLiteral("dpkg-deb"),
                                       {QStringLiteral("--field"), FPackage,
                                        QStringLiteral("Depends")});
        QStringList names;
        // Alternatives are not split here, so each comma item counts once, by its first word with
        // any :arch dropped, and a package named by two items fails.
        for (const QString &item : depends.split(u','))
            names << item.trimmed().section(u' ', 0, 0).section(u':', 0, 0);
        QVERIFY(!names.isEmpty());
        for (const QString &name : std::as_const(names))
            QVERIFY2(names.count(name) == 1, qPrintable(name + QStringLiteral(" in ") + depends));
    }

    // Debian's checker finds nothing wrong with the package: no error, no warning.
    void lintianAcceptsThePackage()
    {
        // --fail-on makes lintian exit nonzero on an error or a warning, and --tag-display-limit 0
        // removes the limit on how often a tag is shown.
        const QStringList arguments{QStringLiteral("--fail-on"), QStringLiteral("error,warning"),
                                    QStringLiteral("--tag-display-limit"), QStringLiteral("0"),
                                    FPackage};
        const Run result = run(QStringLiteral("lintian"), arguments);
        QVERIFY2(result.finished, "lintian did not finish");
        // Lines starting E: or W: in the output also fail the test, not only the exit code.
        static const QRegularExpression tag(QStringLiteral("^[EW]: "),
                                            QRegularExpression::MultilineOption);
        QVERIFY2(result.exitCode == 0 && !QString::fromUtf8(result.out).contains(tag),
                 described(QStringLiteral("lintian"), arguments, result).constData());
    }

    // The window runs natively under a Wayland compositor where Qt's Wayland plugin is
    // installed, and through X11 where it is not.
    void recommendsTheWaylandPlugin()
    {
        const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath)
                               + QStringLiteral("/platforms/libqwayland-generic.so");
        // Skipped rather than failed where the plugin is missing, since no owner can be looked up.
        if (!QFileInfo::exists(plugin))
            QSKIP("Qt's Wayland plugin is not installed on this machine");
        const QString owner = debianPackageOf(plugin);
        QVERIFY2(!owner.isEmpty(), qPrintable(plugin));
        const QString recommends = output(QStringLiteral("dpkg-deb"),
                                          {QStringLiteral("--field"), FPackage,
                                           QStringLiteral("Recommends")});
        // Looked for in Recommends, not Depends.
        QVERIFY2(dependedPackages(recommends).contains(owner),
                 qPrintable(owner + QStringLiteral(" in ") + recommends));
    }
};

QTEST_GUILESS_MAIN(TestDebianPackage)
#include "tst_debian_package.moc"
