// The document without a window: New, the unsaved flag and the caption it announces, Save and
// Save As with their failures and a stopped save, and adding patch files.

#include "platform/core/Exceptions.h"
#include "support/FileNodes.h"
#include "support/PackageBytes.h"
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

const QString NewName = QStringLiteral("Новый пакет");

QList<int> picNos(const PackageDocument &document)
{
    QList<int> numbers;
    for (const TPictureEntry &entry : document.package()->Entries())
        numbers << entry.PicNo;
    return numbers;
}

} // namespace

class TestPackageDocument : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        FDocument = std::make_unique<PackageDocument>();
        FDocument->NewPackage();
    }

    void newPackage()
    {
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
        QSignalSpy captions(FDocument.get(), &PackageDocument::captionChanged);
        FDocument->setPackModified(true);
        FDocument->setPackModified(true);
        FDocument->setPackFileName(QStringLiteral("/tmp/a: b.zmr"));
        FDocument->setPackFileName(QStringLiteral("/tmp/a: b.zmr"));
        FDocument->setPackModified(false);
        QCOMPARE(captions.size(), 3);
        QCOMPARE(captions.at(0).first().toString(),
                 QStringLiteral("Korvel® ZMR Creator - Новый пакет *"));
        QCOMPARE(captions.at(1).first().toString(),
                 QStringLiteral("Korvel® ZMR Creator - a: b.zmr *"));
        QCOMPARE(captions.at(2).first().toString(),
                 QStringLiteral("Korvel® ZMR Creator - a: b.zmr"));
        QVERIFY(!FDocument->neverSaved());
    }

    void saveAsTakesTheNameOnceWritten()
    {
        const QString target = FDir->filePath(QStringLiteral("set1.zmr"));
        FDocument->setPackModified(true);
        QVERIFY(FDocument->saveAs(target));
        QCOMPARE(readFile(target).size(), 32);
        QCOMPARE(FDocument->fileName(), target);
        QVERIFY(!FDocument->modified());

        // Save writes to that name and clears the flag again.
        FDocument->package()->Header.VerMajor = 7;
        FDocument->setPackModified(true);
        QVERIFY(FDocument->save());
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
        QVERIFY(FDocument->saveAs(old));
        const QByteArray oldBytes = readFile(old);
        FDocument->package()->Header.VerMajor = 9;
        FDocument->setPackModified(true);
        const QString target = stopped ? old : FDir->filePath(QStringLiteral("missing/a.zmr"));
        if (!saveAs)
            FDocument->setPackFileName(target);
        const QString nameBefore = FDocument->fileName();
        const SaveProgress stop = [](qint64, qint64) { return false; };

        bool written = true;
        try {
            written = saveAs ? FDocument->saveAs(target, stopped ? stop : SaveProgress())
                             : FDocument->save(stopped ? stop : SaveProgress());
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
        QTest::newRow("in order") << QStringList{"b", "a", "b"} << QList<int>{2, 1, 2} << "";
        QTest::newRow("missing second")
            << QStringList{"a", "missing", "b"} << QList<int>{1} << "missing";
        QTest::newRow("FIFO second") << QStringList{"a", "pipe", "b"} << QList<int>{1} << "pipe";
        QTest::newRow("too short first") << QStringList{"short", "a"} << QList<int>{} << "short";
        QTest::newRow("folder") << QStringList{"folder"} << QList<int>{} << "folder";
    }
    void addFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(QList<int>, added);
        QFETCH(QString, failing);
        QVERIFY(writePatch(FDir->filePath(QStringLiteral("a")), 1, 0, QByteArray(10, 'x')));
        QVERIFY(writePatch(FDir->filePath(QStringLiteral("b")), 2, 0, QByteArray(20, 'x')));
        QVERIFY(writeFile(FDir->filePath(QStringLiteral("short")), QByteArray(31, 'x')));
        QCOMPARE(makeNode(Kind::Fifo, FDir->filePath(QStringLiteral("pipe"))), QString());
        QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("folder")));
        QStringList paths;
        for (const QString &file : files)
            paths << FDir->filePath(file);

        QString error;
        try {
            FDocument->addFiles(paths);
        } catch (const Exception &exception) {
            error = exception.Message();
        }

        QCOMPARE(picNos(*FDocument), added);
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

    void setEntrySetsTheFlag()
    {
        QVERIFY(writePatch(FDir->filePath(QStringLiteral("a")), 1, 0, QByteArray(10, 'x')));
        FDocument->addFiles({FDir->filePath(QStringLiteral("a"))});
        FDocument->setPackModified(false);
        TPictureEntry entry;
        FDocument->package()->GetItem(0, entry);
        entry.PicNo = 77;
        FDocument->setEntry(0, entry);
        QCOMPARE(picNos(*FDocument), QList<int>{77});
        QVERIFY(FDocument->modified());
    }

private:
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<PackageDocument> FDocument;
};

QTEST_GUILESS_MAIN(TestPackageDocument)
#include "tst_package_document.moc"
