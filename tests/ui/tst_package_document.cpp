// The document without a window: New, the unsaved flag and the caption it announces, Save and
// Save As with their failures and a stopped save, and adding patch files.

#include "platform/core/Exceptions.h"
#include "ui/PackageDocument.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString NewName = QStringLiteral("Новый пакет");

// A picture patch: the 32-byte header with the picture number at bytes 16–17, then `size`
// bytes of data.
void writePatch(const QString &path, quint16 picNo, int size)
{
    QByteArray bytes(32 + size, 'x');
    bytes[16] = char(picNo & 0xFF);
    bytes[17] = char(picNo >> 8);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<int> picNos(const PackageDocument &document)
{
    QList<int> numbers;
    for (const TPictureEntry &entry : document.Package()->Entries())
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
        QVERIFY(!document.Package());
        QSignalSpy captions(&document, &PackageDocument::captionChanged);
        document.NewPackage();
        QVERIFY(document.Package());
        QCOMPARE(document.Package()->Header.Count, 0u);
        QCOMPARE(document.FileName(), NewName);
        QVERIFY(document.NeverSaved());
        QVERIFY(!document.Modified());
        QCOMPARE(captions.size(), 1);
        QCOMPARE(captions.first().first().toString(), QStringLiteral("Korvel® ZMR Creator - Новый пакет"));
    }

    // The caption is announced when it changes, and only then.
    void flagAndNameAnnounceTheCaption()
    {
        QSignalSpy captions(FDocument.get(), &PackageDocument::captionChanged);
        FDocument->SetPackModified(true);
        FDocument->SetPackModified(true);
        FDocument->SetPackFileName(QStringLiteral("/tmp/a: b.zmr"));
        FDocument->SetPackFileName(QStringLiteral("/tmp/a: b.zmr"));
        FDocument->SetPackModified(false);
        QCOMPARE(captions.size(), 3);
        QCOMPARE(captions.at(0).first().toString(), QStringLiteral("Korvel® ZMR Creator - Новый пакет *"));
        QCOMPARE(captions.at(1).first().toString(), QStringLiteral("Korvel® ZMR Creator - a: b.zmr *"));
        QCOMPARE(captions.at(2).first().toString(), QStringLiteral("Korvel® ZMR Creator - a: b.zmr"));
        QVERIFY(!FDocument->NeverSaved());
    }

    void saveAsTakesTheNameOnceWritten()
    {
        const QString target = FDir->filePath(QStringLiteral("set1.zmr"));
        FDocument->SetPackModified(true);
        QVERIFY(FDocument->SaveAs(target));
        QCOMPARE(readAll(target).size(), 32);
        QCOMPARE(FDocument->FileName(), target);
        QVERIFY(!FDocument->Modified());

        // Save writes to that name and clears the flag again.
        FDocument->Package()->Header.VerMajor = 7;
        FDocument->SetPackModified(true);
        QVERIFY(FDocument->Save());
        QCOMPARE(readAll(target).at(4), char(7));
        QVERIFY(!FDocument->Modified());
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
        QVERIFY(FDocument->SaveAs(old));
        const QByteArray oldBytes = readAll(old);
        FDocument->Package()->Header.VerMajor = 9;
        FDocument->SetPackModified(true);
        const QString target = stopped ? old : FDir->filePath(QStringLiteral("missing/a.zmr"));
        if (!saveAs)
            FDocument->SetPackFileName(target);
        const QString nameBefore = FDocument->FileName();
        const SaveProgress stop = [](qint64, qint64) { return false; };

        bool written = true;
        try {
            written = saveAs ? FDocument->SaveAs(target, stopped ? stop : SaveProgress())
                             : FDocument->Save(stopped ? stop : SaveProgress());
            QVERIFY(stopped);
        } catch (const EFCreateError &) {
            QVERIFY(!stopped);
        }
        QVERIFY(!written || !stopped);
        QCOMPARE(FDocument->FileName(), nameBefore);
        QVERIFY(FDocument->Modified());
        QCOMPARE(readAll(old), oldBytes);
    }

    // Files are added in order; the first that fails ends the add with an error naming it,
    // the files before it stay, and the flag is set when anything was added.
    void addFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<int>>("added");
        QTest::addColumn<QString>("failing");  // the file named by the error, or none
        QTest::newRow("in order") << QStringList{"b", "a", "b"} << QList<int>{2, 1, 2} << "";
        QTest::newRow("missing second") << QStringList{"a", "missing", "b"} << QList<int>{1} << "missing";
        QTest::newRow("FIFO second") << QStringList{"a", "pipe", "b"} << QList<int>{1} << "pipe";
        QTest::newRow("too short first") << QStringList{"short", "a"} << QList<int>{} << "short";
        QTest::newRow("folder") << QStringList{"folder"} << QList<int>{} << "folder";
    }
    void addFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(QList<int>, added);
        QFETCH(QString, failing);
        writePatch(FDir->filePath(QStringLiteral("a")), 1, 10);
        writePatch(FDir->filePath(QStringLiteral("b")), 2, 20);
        QFile shortPatch(FDir->filePath(QStringLiteral("short")));
        QVERIFY(shortPatch.open(QIODevice::WriteOnly) && shortPatch.write(QByteArray(31, 'x')) == 31);
        shortPatch.close();
        QCOMPARE(::mkfifo(QFile::encodeName(FDir->filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
        QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("folder")));
        QStringList paths;
        for (const QString &file : files)
            paths << FDir->filePath(file);

        QString error;
        try {
            FDocument->AddFiles(paths);
        } catch (const Exception &exception) {
            error = exception.Message();
        }

        QCOMPARE(picNos(*FDocument), added);
        QCOMPARE(FDocument->Modified(), !added.isEmpty());
        if (failing.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(error.contains(FDir->filePath(failing)), qPrintable(error));
    }

    // The progress callback hears of each file before it is read, and stops the add.
    void addStoppedByProgress()
    {
        writePatch(FDir->filePath(QStringLiteral("a")), 1, 10);
        const QStringList paths(3, FDir->filePath(QStringLiteral("a")));
        QList<qsizetype> told;
        FDocument->AddFiles(paths, [&told](qsizetype done, qsizetype total, const QString &) {
            told << done;
            return done < 2 && total == 3;
        });
        QCOMPARE(told, (QList<qsizetype>{0, 1, 2}));
        QCOMPARE(picNos(*FDocument), (QList<int>{1, 1}));
        QVERIFY(FDocument->Modified());
    }

    void setEntrySetsTheFlag()
    {
        writePatch(FDir->filePath(QStringLiteral("a")), 1, 10);
        FDocument->AddFiles({FDir->filePath(QStringLiteral("a"))});
        FDocument->SetPackModified(false);
        TPictureEntry entry;
        FDocument->Package()->GetItem(0, entry);
        entry.PicNo = 77;
        FDocument->SetEntry(0, entry);
        QCOMPARE(picNos(*FDocument), QList<int>{77});
        QVERIFY(FDocument->Modified());
    }

private:
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<PackageDocument> FDocument;
};

QTEST_GUILESS_MAIN(TestPackageDocument)
#include "tst_package_document.moc"
