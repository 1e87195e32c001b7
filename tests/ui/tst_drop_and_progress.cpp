// Files dropped onto the main window are added as Add picture adds them; long work shows a
// progress dialog whose Cancel stops it and keeps what was done.

#include "platform/app/DelayedProgress.h"
#include "platform/core/Exceptions.h"
#include "support/FileNodes.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>

using namespace MainWindowFixture;

namespace {

QList<int> packPicNos()
{
    QList<int> picNos;
    for (const TPictureEntry &entry : pack().Entries())
        picNos << entry.PicNo;
    return picNos;
}

QWidget *dropTarget(const QString &name)
{
    if (name == QLatin1String("list"))
        return FMain->ListViewItemList->viewport();
    if (name == QLatin1String("author edit"))
        return panel().EditCopyright;
    if (name == QLatin1String("panel"))
        return FMain->GrpBoxProps;
    return FMain;
}

// Drags `data` over `target` and drops it there, as Qt delivers a drag from another program.
// Returns whether the drag was taken (the cursor shows that a drop is possible).
bool dragAndDrop(QWidget *target, QMimeData *data,
                 Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    const QPointF at = QRectF(target->rect()).center();
    QDragEnterEvent enter(at.toPoint(), actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents(); // the files are taken once the drop has finished
    const bool taken = enter.isAccepted() && move.isAccepted() && drop.isAccepted();
    if (taken && drop.dropAction() != Qt::CopyAction)
        qWarning("a drop taken as other than a copy");
    return taken && drop.dropAction() == Qt::CopyAction;
}

// Shows progress dialogs at once, and cancels the first one as soon as it shows, keeping its
// text in `title`.
void cancelProgressOnceShown(QString &title)
{
    DelayedProgress::setShowDelay(0);
    QTimer::singleShot(0, FMain, [&title] {
        auto *dialog = FMain->findChild<QProgressDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        title = dialog->labelText();
        dialog->cancel();
    });
}

} // namespace

class TestDropAndProgress : public MainWindowTest
{
    Q_OBJECT

protected:
    void prepare() override
    {
        for (int picNo = 1; picNo <= 5; ++picNo)
            QVERIFY(writePatch(path(picNo), quint16(picNo), 0, QByteArray(10 * picNo, 'x')));
        QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("folder")));
    }
    void tidyUp() override { DelayedProgress::setShowDelay(500); }

private slots:
    // A drop anywhere in the window adds the files in the drop's order, as Add picture does.
    void dropAddsTheFiles_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("list") << "list";
        QTest::newRow("author edit") << "author edit";
        QTest::newRow("panel") << "panel";
        QTest::newRow("window") << "window";
    }
    void dropAddsTheFiles()
    {
        QFETCH(QString, target);
        const QString author = panel().EditCopyright->text();

        std::unique_ptr<QMimeData> data(files({3, 1, 2}));
        QVERIFY(dragAndDrop(dropTarget(target), data.get()));

        QCOMPARE(packPicNos(), (QList<int>{3, 1, 2}));
        QCOMPARE(FMain->ListViewItemList->model()->rowCount(), 3);
        QVERIFY(doc().modified());
        QCOMPARE(FMain->windowTitle(), QStringLiteral("Korvel® ZMR Creator - Новый пакет *"));
        QCOMPARE(panel().EditCopyright->text(), author); // not taken as text
        QVERIFY(FDialogs->messageBoxes.isEmpty());
    }

    // What is not a set of local files is refused at once and adds nothing.
    void dragsThatAreRefused_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("actions");

        const QUrl local = QUrl::fromLocalFile(QStringLiteral("/tmp/a.wlt"));
        const QUrl remote(QStringLiteral("https://example.org/a.wlt"));
        QTest::newRow("text only") << QList<QUrl>{} << "/tmp/a.wlt" << int(Qt::CopyAction);
        QTest::newRow("remote file") << QList<QUrl>{remote} << "" << int(Qt::CopyAction);
        QTest::newRow("local and remote")
            << QList<QUrl>{local, remote} << "" << int(Qt::CopyAction);
        QTest::newRow("move only") << QList<QUrl>{local} << "" << int(Qt::MoveAction);
    }
    void dragsThatAreRefused()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QFETCH(int, actions);
        auto *data = new QMimeData;
        if (!urls.isEmpty())
            data->setUrls(urls);
        if (!text.isEmpty())
            data->setText(text);
        std::unique_ptr<QMimeData> owner(data);

        QVERIFY(!dragAndDrop(FMain->ListViewItemList->viewport(), data, Qt::DropActions(actions)));
        QCOMPARE(pack().Header.Count, 0u);
        QVERIFY(!doc().modified());
    }

    // A drop while a dialog is open is refused.
    void dropWhileADialogIsOpenIsRefused()
    {
        QDialog dialog(FMain);
        dialog.setModal(true);
        dialog.show();
        QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
        std::unique_ptr<QMimeData> data(files({1}));
        QVERIFY(!dragAndDrop(FMain->ListViewItemList->viewport(), data.get()));
        QCOMPARE(pack().Header.Count, 0u);
    }

    // What is not a regular file, among dropped or chosen files, is refused with the open
    // error naming it, at once (a FIFO without a writer would block the window): the files
    // before it stay and show, the files after it are not tried.
    void specialFileFailsLikeAMissingOne_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("special");
        for (const QString road : {"drop", "Add dialog"}) {
            for (const QString special : {"folder", "FIFO", "device"})
                QTest::addRow("%s, %s", qPrintable(road), qPrintable(special)) << road << special;
        }
    }
    void specialFileFailsLikeAMissingOne()
    {
        QFETCH(QString, road);
        QFETCH(QString, special);
        QString name = FDir->filePath(QStringLiteral("folder"));
        if (special == QLatin1String("FIFO")) {
            name = FDir->filePath(QStringLiteral("pipe.wlt"));
            QCOMPARE(FileNodes::makeNode(FileNodes::Kind::Fifo, name), QString());
        } else if (special == QLatin1String("device")) {
            name = QStringLiteral("/dev/zero");
        }

        addThroughRoad(road, {path(1), name, path(2)});

        QCOMPARE(packPicNos(), QList<int>{1});
        QCOMPARE(FMain->ListViewItemList->model()->rowCount(), 1);
        QVERIFY(doc().modified());
        QCOMPARE(FDialogs->messageBoxes.size(), 1);
        // A folder is named by the system's reason; a FIFO or a device is no regular file.
        const QString reason = QLatin1Char('\n')
                               + (special == QLatin1String("folder")
                                      ? SystemErrorText(EISDIR)
                                      : QStringLiteral("Not a regular file"));
        QCOMPARE(FDialogs->messageBoxes.first().text,
                 QStringLiteral("Cannot open file %1.").arg(name) + reason);
    }

    // A name whose bytes are not UTF-8 reaches the program with U+FFFD in their place; the
    // error says so instead of naming a file that does not exist.
    void nameThatIsNotUtf8()
    {
        const QByteArray rawName = QFile::encodeName(FDir->path()) + "/bad-\xFF-name.wlt";
        QFile raw;
        const int fd = ::open(rawName.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QVERIFY(raw.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        QCOMPARE(raw.write(QByteArray(40, 'x')), qint64(40));
        raw.close();
        const QString name = QFile::decodeName(rawName);
        QVERIFY(name.contains(QChar::ReplacementCharacter));

        addThroughRoad(QStringLiteral("Add dialog"), {name});

        QCOMPARE(pack().Header.Count, 0u);
        QCOMPARE(FDialogs->messageBoxes.size(), 1);
        const QString text = FDialogs->messageBoxes.first().text;
        QVERIFY2(text.startsWith(QStringLiteral(
                     "Имя файла нельзя представить: в нём есть байты не в кодировке UTF-8"))
                     && text.endsWith(QLatin1Char('\n') + name + QLatin1Char('.')),
                 qPrintable(text));
    }

    // A drop with the author still being typed stores it first, as Add picture does.
    void dropStoresTheEditInProgress()
    {
        panel().EditCopyright->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(panel().EditCopyright->hasFocus());
        panel().EditCopyright->selectAll();
        QTest::keyClicks(panel().EditCopyright, QStringLiteral("abc"));
        std::unique_ptr<QMimeData> data(files({1}));
        QVERIFY(dragAndDrop(FMain->ListViewItemList->viewport(), data.get()));
        QCOMPARE(AuthorText(pack().Author), QStringLiteral("abc"));
        QCOMPARE(pack().Header.Count, 1u);
    }

    // Cancel in the progress dialog of Add picture stops before the next file: the files
    // taken so far stay and show, and the flag is set.
    void cancelStopsAddingAfterTheCurrentFile()
    {
        QString title;
        cancelProgressOnceShown(title);
        FDialogs->fileAnswers = {{path(1), path(2), path(3), path(4), path(5)}};

        FMain->AAddFile->trigger();

        QVERIFY2(title.startsWith(QStringLiteral("Добавление картинок...\n")), qPrintable(title));
        const int added = int(pack().Header.Count);
        QVERIFY2(added >= 1 && added < 5, qPrintable(QString::number(added)));
        QCOMPARE(packPicNos(), QList<int>({1, 2, 3, 4, 5}).mid(0, added));
        QCOMPARE(FMain->ListViewItemList->model()->rowCount(), added);
        QVERIFY(doc().modified());
        QVERIFY(FDialogs->messageBoxes.isEmpty());
        QVERIFY(!FMain->findChild<QProgressDialog *>());
    }

    // Cancel in the progress dialog of Save stops writing: the file that was there stays as
    // it was, no temporary file is left, and the package stays unsaved under its old name.
    void cancelStopsSavingAndKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("Save") << false;
        QTest::newRow("Save As") << true;
    }
    void cancelStopsSavingAndKeepsTheOldFile()
    {
        QFETCH(bool, saveAs);
        const QString target = FDir->filePath(QStringLiteral("set1.zmr"));
        const QByteArray old("an older package");
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        for (int picNo = 1; picNo <= 5; ++picNo)
            addPicture(quint16(picNo), 0, 4 << 20);
        setDocModified(true);
        if (saveAs)
            FDialogs->fileAnswers = {{target}};
        else
            setDocFileName(FDir->filePath(QStringLiteral("set1.zmr")));
        const QString nameBefore = saveAs ? doc().fileName() : target;
        QString title;
        cancelProgressOnceShown(title);

        (saveAs ? FMain->AFileSaveAs : FMain->ASave)->trigger();

        QVERIFY2(title.startsWith(QStringLiteral("Сохранение пакета...\n"))
                     && title.endsWith(QStringLiteral(" из 20,0 МБ")),
                 qPrintable(title));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"p1.wlt", "p2.wlt", "p3.wlt", "p4.wlt", "p5.wlt", "set1.zmr"}));
        QVERIFY(doc().modified());
        QCOMPARE(doc().fileName(), nameBefore);
        QVERIFY(FDialogs->messageBoxes.isEmpty());
    }

private:
    void addThroughRoad(const QString &road, const QStringList &names)
    {
        if (road == QLatin1String("drop")) {
            auto *data = new QMimeData;
            QList<QUrl> urls;
            for (const QString &name : names)
                urls << QUrl::fromLocalFile(name);
            data->setUrls(urls);
            std::unique_ptr<QMimeData> owner(data);
            QVERIFY(dragAndDrop(FMain, data));
        } else {
            FDialogs->fileAnswers = {names};
            QTest::keyClick(FMain->ListViewItemList, Qt::Key_A, Qt::ControlModifier);
        }
    }

    QString path(int picNo) const { return FDir->filePath(QStringLiteral("p%1.wlt").arg(picNo)); }

    QMimeData *files(const QList<int> &picNos) const
    {
        auto *data = new QMimeData;
        QList<QUrl> urls;
        for (const int picNo : picNos)
            urls << QUrl::fromLocalFile(path(picNo));
        data->setUrls(urls);
        return data;
    }
};

ZMR_MAIN_WINDOW_TEST_MAIN(TestDropAndProgress)
#include "tst_drop_and_progress.moc"
