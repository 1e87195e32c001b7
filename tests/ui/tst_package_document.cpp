// The document without a window: New, the unsaved flag and the caption it announces, Save and
// Save As with their failures and a stopped save, adding patch files, the window's edits and
// the signals its views follow.

#include "platform/core/Exceptions.h"
#include "support/FileNodes.h"
#include "support/PackageBytes.h"
#include "support/PackageDocumentState.h"
#include "ui/PackageDocument.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using FileNodes::Kind;
using FileNodes::makeNode;
using PackageBytes::readFile;
using PackageBytes::writeFile;
using PackageBytes::writePatch;

namespace {

// The name fileName() reports after New, before any save has given the document a path.
const QString NewName = QStringLiteral("Новый пакет");

// Lists the picture number of each entry in package order, duplicates kept, so a whole add is
// compared in one check; package() must be non-null, which init's New ensures.
QList<int> picNos(const PackageDocument &document)
{
    QList<int> numbers;
    for (const TPictureEntry &entry : document.package()->Entries())
        numbers << entry.PicNo;
    return numbers;
}

} // namespace

// Each test slot runs on a fresh temporary folder and a document that has already run New, both
// made by init.
class TestPackageDocument : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before every test slot and every data row, so files and entries from one
    // row never reach the next; New here makes package() non-null for the helpers.
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        FDocument = std::make_unique<PackageDocument>();
        FDocument->NewPackage();
    }

    void newPackage()
    {
        // A document of its own, because the shared one has run New already and this test needs
        // the state before New.
        PackageDocument document;
        QVERIFY(!document.package());
        QSignalSpy captions(&document, &PackageDocument::captionChanged);
        document.NewPackage();
        QVERIFY(document.package());
        QCOMPARE(document.package()->Header.Count, 0u);
        QCOMPARE(document.fileName(), NewName);
        QVERIFY(document.neverSaved());
        QVERIFY(!document.modified());
        QCOMPARE(captions.size(), 1);
        QCOMPARE(captions.first().first().toString(),
                 QStringLiteral("Korvel® ZMR Creator - Новый пакет"));
    }

    // The caption is announced when it changes, and only then.
    void flagAndNameAnnounceTheCaption()
    {
        // The spy starts after init's New, so that caption is not counted. Of the five calls only
        // three change something: the first flag set, the new name and the flag cleared; repeating
        // a value announces nothing.
        QSignalSpy captions(FDocument.get(), &PackageDocument::captionChanged);
        PackageDocumentState::setModified(*FDocument, true);
        PackageDocumentState::setModified(*FDocument, true);
        PackageDocumentState::setFileName(*FDocument, QStringLiteral("/tmp/a: b.zmr"));
        PackageDocumentState::setFileName(*FDocument, QStringLiteral("/tmp/a: b.zmr"));
        PackageDocumentState::setModified(*FDocument, false);
        QCOMPARE(captions.size(), 3);
        QCOMPARE(captions.at(0).first().toString(),
                 QStringLiteral("Korvel® ZMR Creator - Новый пакет *"));
        // The caption shows the file name without its folder: "/tmp/a: b.zmr" becomes "a: b.zmr",
        // with the colon and space kept.
        QCOMPARE(captions.at(1).first().toString(),
                 QStringLiteral("Korvel® ZMR Creator - a: b.zmr *"));
        QCOMPARE(captions.at(2).first().toString(),
                 QStringLiteral("Korvel® ZMR Creator - a: b.zmr"));
        // Giving the document a name ends its never-saved state.
        QVERIFY(!FDocument->neverSaved());
    }

    void saveAsTakesTheNameOnceWritten()
    {
        const QString target = FDir->filePath(QStringLiteral("set1.zmr"));
        PackageDocumentState::setModified(*FDocument, true);
        QVERIFY(FDocument->saveAs(target));
        // The empty package comes to 32 bytes on disk.
        QCOMPARE(readFile(target).size(), 32);
        QCOMPARE(FDocument->fileName(), target);
        QVERIFY(!FDocument->modified());

        // Save writes to that name and clears the flag again.
        FDocument->setVersion(7, 0);
        QVERIFY(FDocument->save());
        // Byte 4 of the file holds the major version set just before.
        QCOMPARE(readFile(target).at(4), char(7));
        QVERIFY(!FDocument->modified());
    }

    // A save that fails or is stopped keeps the name, the flag and the file that was there.
    void failedOrStoppedSaveChangesNothing_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("Save fails") << false << false;
        QTest::newRow("Save As fails") << true << false;
        QTest::newRow("Save stopped") << false << true;
        QTest::newRow("Save As stopped") << true << true;
    }
    void failedOrStoppedSaveChangesNothing()
    {
        QFETCH(bool, saveAs);
        QFETCH(bool, stopped);
        const QString old = FDir->filePath(QStringLiteral("old.zmr"));
        // Saving first gives the document a name and a file whose bytes are compared at the end.
        QVERIFY(FDocument->saveAs(old));
        const QByteArray oldBytes = readFile(old);
        // A change after the save, so the flag is set and any write would differ from the old
        // bytes.
        FDocument->setVersion(9, 0);
        // A stopped save aims at the existing file to show it survives; a failing one aims into a
        // folder that is never created, so the file cannot be made.
        const QString target = stopped ? old : FDir->filePath(QStringLiteral("missing/a.zmr"));
        // Save writes to the document's own name, so that name is set to the target; Save As
        // receives the target as its argument.
        if (!saveAs)
            PackageDocumentState::setFileName(*FDocument, target);
        const QString nameBefore = FDocument->fileName();
        const SaveProgress stop = [](qint64, qint64) { return false; };

        // A failing save throws before assigning, leaving this true; the check after the try
        // accepts that because stopped is false in those rows.
        bool written = true;
        try {
            written = saveAs ? FDocument->saveAs(target, stopped ? stop : SaveProgress())
                             : FDocument->save(stopped ? stop : SaveProgress());
            // Returning without a throw is allowed only for a stopped save, which must then have
            // returned false.
            QVERIFY(stopped);
        } catch (const EFCreateError &) {
            QVERIFY(!stopped);
        }
        QVERIFY(!written || !stopped);
        QCOMPARE(FDocument->fileName(), nameBefore);
        QVERIFY(FDocument->modified());
        QCOMPARE(readFile(old), oldBytes);
    }

    // Files are added in order; the first that fails ends the add with an error naming it,
    // the files before it stay, and the flag is set when anything was added.
    void addFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<int>>("added");
        QTest::addColumn<QString>("failing"); // the file named by the error, or none
        // Repeated and unsorted files are each added in the order given: b, a, b gives picture
        // numbers 2, 1, 2.
        QTest::newRow("in order") << QStringList{"b", "a", "b"} << QList<int>{2, 1, 2} << "";
        QTest::newRow("missing second")
            << QStringList{"a", "missing", "b"} << QList<int>{1} << "missing";
        QTest::newRow("FIFO second") << QStringList{"a", "pipe", "b"} << QList<int>{1} << "pipe";
        // The 31-byte file is refused, so the add ends before reaching a and nothing is added.
        QTest::newRow("too short first") << QStringList{"short", "a"} << QList<int>{} << "short";
        QTest::newRow("folder") << QStringList{"folder"} << QList<int>{} << "folder";
    }
    void addFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(QList<int>, added);
        QFETCH(QString, failing);
        // Patch files with picture numbers 1 and 2; these numbers are what picNos reports after
        // the add.
        QVERIFY(writePatch(FDir->filePath(QStringLiteral("a")), 1, 0, QByteArray(10, 'x')));
        QVERIFY(writePatch(FDir->filePath(QStringLiteral("b")), 2, 0, QByteArray(20, 'x')));
        QVERIFY(writeFile(FDir->filePath(QStringLiteral("short")), QByteArray(31, 'x')));
        // makeNode returns an empty string when the named pipe was made.
        QCOMPARE(makeNode(Kind::Fifo, FDir->filePath(QStringLiteral("pipe"))), QString());
        QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("folder")));
        QStringList paths;
        for (const QString &file : files)
            paths << FDir->filePath(file);

        QString error;
        // A failing add throws; its message is kept and checked against the failing file's full
        // path.
        try {
            FDocument->addFiles(paths);
        } catch (const Exception &exception) {
            error = exception.Message();
        }

        QCOMPARE(picNos(*FDocument), added);
        // Rows that add nothing leave the flag as New left it, cleared.
        QCOMPARE(FDocument->modified(), !added.isEmpty());
        if (failing.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(error.contains(FDir->filePath(failing)), qPrintable(error));
    }

    // The progress callback hears of each file before it is read, and stops the add.
    void addStoppedByProgress()
    {
        QVERIFY(writePatch(FDir->filePath(QStringLiteral("a")), 1, 0, QByteArray(10, 'x')));
        // The same file three times; the callback records each done count and returns false at
        // done 2, so the third file is never read: told is 0, 1, 2 and two entries remain.
        const QStringList paths(3, FDir->filePath(QStringLiteral("a")));
        QList<qsizetype> told;
        FDocument->addFiles(paths, [&told](qsizetype done, qsizetype total, const QString &) {
            told << done;
            return done < 2 && total == 3;
        });
        QCOMPARE(told, (QList<qsizetype>{0, 1, 2}));
        QCOMPARE(picNos(*FDocument), (QList<int>{1, 1}));
        QVERIFY(FDocument->modified());
    }

    // Each of the window's edits stores its value and sets the flag when the value changes,
    // and changes nothing, the caption included, when the package holds that value already.
    void editsSetTheFlagOnlyOnChange_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("changed");
        for (const char *edit : {"author", "version", "activity", "entry"}) {
            QTest::addRow("%s changed", edit) << QString::fromLatin1(edit) << true;
            QTest::addRow("%s as stored", edit) << QString::fromLatin1(edit) << false;
        }
    }
    void editsSetTheFlagOnlyOnChange()
    {
        QFETCH(QString, edit);
        QFETCH(bool, changed);
        // One entry and a cleared flag, so only the edit under test can set the flag or announce a
        // caption.
        QVERIFY(writePatch(FDir->filePath(QStringLiteral("a")), 1, 0, QByteArray(10, 'x')));
        FDocument->addFiles({FDir->filePath(QStringLiteral("a"))});
        PackageDocumentState::setModified(*FDocument, false);
        // A reference into the document's package, so the checks read what the setters stored.
        const TGraphicPack &pack = *FDocument->package();
        QSignalSpy captions(FDocument.get(), &PackageDocument::captionChanged);
        QSignalSpy entries(FDocument.get(), &PackageDocument::entryChanged);

        if (edit == QLatin1String("author")) {
            // The as-stored rows feed back the value read from the package, here and in each
            // branch below.
            const TAuthorBlock author = changed ? TAuthorBlock{'I', 'v', 'a', 'n'} : pack.Author;
            FDocument->setAuthor(author);
            QVERIFY(pack.Author == author);
        } else if (edit == QLatin1String("version")) {
            const std::uint8_t major = changed ? 4 : pack.Header.VerMajor;
            FDocument->setVersion(major, pack.Header.VerMinor);
            QCOMPARE(pack.Header.VerMajor, major);
        } else if (edit == QLatin1String("activity")) {
            const std::uint16_t activity = changed ? 0x8001 : pack.Header.Activity;
            FDocument->setActivity(activity);
            QCOMPARE(pack.Header.Activity, activity);
        } else {
            TPictureEntry entry = pack.Entries().front();
            if (changed)
                entry.Activity = 0x0003;
            FDocument->setEntry(0, entry);
            // 0x807F is the activity the freshly added entry holds, so the as-stored row must
            // leave it in place.
            QCOMPARE(pack.Entries().front().Activity, changed ? 0x0003 : 0x807F);
            // entryChanged names the row, index 0; an unchanged entry emits nothing.
            QCOMPARE(entries.size(), changed ? 1 : 0);
            if (changed)
                QCOMPARE(entries.first().first().toInt(), 0);
        }
        QCOMPARE(FDocument->modified(), changed);
        QCOMPARE(captions.size(), changed ? 1 : 0);
    }

    // The entry table is announced as a whole after New and after every add, also one that
    // failed: the files before the failing one stay and are to be shown.
    void newAndAddResetTheEntries()
    {
        QVERIFY(writePatch(FDir->filePath(QStringLiteral("a")), 1, 0, QByteArray(10, 'x')));
        QSignalSpy resets(FDocument.get(), &PackageDocument::entriesReset);
        FDocument->addFiles({FDir->filePath(QStringLiteral("a"))});
        QCOMPARE(resets.size(), 1);
        // Adds a once more and then fails on none, which does not exist; the entry added before it
        // stays.
        QVERIFY_THROWS_EXCEPTION(Exception,
                                 FDocument->addFiles({FDir->filePath(QStringLiteral("a")),
                                                      FDir->filePath(QStringLiteral("none"))}));
        QCOMPARE(resets.size(), 2);
        QCOMPARE(picNos(*FDocument), (QList<int>{1, 1}));
        FDocument->NewPackage();
        QCOMPARE(resets.size(), 3);
    }

    void setEntrySetsTheFlag()
    {
        QVERIFY(writePatch(FDir->filePath(QStringLiteral("a")), 1, 0, QByteArray(10, 'x')));
        FDocument->addFiles({FDir->filePath(QStringLiteral("a"))});
        PackageDocumentState::setModified(*FDocument, false);
        TPictureEntry entry;
        FDocument->package()->GetItem(0, entry);
        entry.PicNo = 77;
        FDocument->setEntry(0, entry);
        QCOMPARE(picNos(*FDocument), QList<int>{77});
        QVERIFY(FDocument->modified());
    }

private:
    // Both are replaced in init before each test, so no test sees another's files or package.
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<PackageDocument> FDocument;
};

// A core application only: the document is tested without any widget.
QTEST_GUILESS_MAIN(TestPackageDocument)
#include "tst_package_document.moc"
