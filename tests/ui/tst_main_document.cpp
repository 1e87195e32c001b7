// The document state of the main window and the commands New and About: the caption and
// application title, the unsaved-changes question, the first activation, the About box and
// the default exception handler reached from a command.

#include "menus/Canvas.h"
#include "menus/OwnerDrawMenu.h"
#include "platform/core/Exceptions.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <cerrno>

using namespace MainWindowFixture;

class TestMainDocument : public MainWindowTest
{
    Q_OBJECT

private slots:
    void caption_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("caption");

        QTest::newRow("new package")
            << "Новый пакет" << false << "Korvel® ZMR Creator - Новый пакет";
        // The file-name part is what follows the last "/": ":" and "\\" are ordinary
        // characters of a Linux file name.
        QTest::newRow("path") << "/home/u/set1.zmr" << false << "Korvel® ZMR Creator - set1.zmr";
        QTest::newRow("colon and space")
            << "/home/u/отчёт: v2.zmr" << false << "Korvel® ZMR Creator - отчёт: v2.zmr";
        QTest::newRow("backslashes")
            << "/tmp/a\\b\\c.zmr" << false << "Korvel® ZMR Creator - a\\b\\c.zmr";
        QTest::newRow("drive-like name")
            << "/tmp/C:set1.zmr" << false << "Korvel® ZMR Creator - C:set1.zmr";
        QTest::newRow("spaces") << "/home/u/my pics/set 1 .zmr" << false
                                << "Korvel® ZMR Creator - set 1 .zmr";
        QTest::newRow("ends in a separator") << "/home/u/" << false << "Korvel® ZMR Creator - ";
        QTest::newRow("empty") << "" << false << "Korvel® ZMR Creator - ";
        QTest::newRow("modified new package")
            << "Новый пакет" << true << "Korvel® ZMR Creator - Новый пакет *";
        QTest::newRow("modified path")
            << "/home/u/set1.zmr" << true << "Korvel® ZMR Creator - set1.zmr *";
    }
    void caption()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, modified);
        QFETCH(QString, caption);
        setDocFileName(fileName);
        setDocModified(modified);
        QCOMPARE(FMain->windowTitle(), caption);
        QCOMPARE(TApplication::instance()->Title(), caption);
    }

    // Save As to a name with characters that other systems treat as separators: the file is
    // written under exactly that name, and the caption names it.
    void saveAsCaptionNamesTheWrittenFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("colon") << "отчёт: v2.zmr";
        QTest::newRow("backslash") << "a\\b.zmr";
        QTest::newRow("spaces") << " set 1 .zmr";
    }
    void saveAsCaptionNamesTheWrittenFile()
    {
        QFETCH(QString, name);
        const QString target = FDir->filePath(name);
        FDialogs->fileAnswers.push_back({target});
        FMain->AFileSaveAs->trigger();
        QVERIFY(QFileInfo(target).isFile());
        QCOMPARE(QDir(FDir->path()).entryList(QDir::Files), QStringList{name});
        QCOMPARE(FMain->windowTitle(), QStringLiteral("Korvel® ZMR Creator - ") + name);
    }

    void newReplacesThePackageWithoutAsking()
    {
        addPicture(1, 2, 3);
        addPicture(4, 5, 6);
        doc().setVersion(9, 0);
        setDocFileName(QStringLiteral("/home/u/set1.zmr"));
        setDocModified(false);
        QCOMPARE(FMain->ListViewItemList->model()->rowCount(), 2);

        QTest::keyClick(FMain->ListViewItemList, Qt::Key_N, Qt::ControlModifier);

        QVERIFY(FDialogs->messageBoxes.isEmpty());
        QCOMPARE(pack().Header.Count, 0u);
        QCOMPARE(pack().Header.VerMajor, TGraphicPack().Header.VerMajor);
        QCOMPARE(FMain->ListViewItemList->model()->rowCount(), 0);
        QCOMPARE(doc().fileName(), QStringLiteral("Новый пакет"));
        QCOMPARE(FMain->windowTitle(), QStringLiteral("Korvel® ZMR Creator - Новый пакет"));
    }

    // With unsaved changes New asks; Yes saves first, No goes on, Cancel changes nothing.
    void newAsksWhenModified_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("saves");
        QTest::addColumn<bool>("renewed");

        QTest::newRow("Yes") << int(MessageBox::IDYES) << 1 << true;
        QTest::newRow("No") << int(MessageBox::IDNO) << 0 << true;
        QTest::newRow("Cancel") << int(MessageBox::IDCANCEL) << 0 << false;
    }
    void newAsksWhenModified()
    {
        QFETCH(int, answer);
        QFETCH(int, saves);
        QFETCH(bool, renewed);

        addPicture(1, 2, 3);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("set1.zmr"));
        setDocFileName(target);
        setDocModified(true);
        QSignalSpy save(FMain->ASave, &QAction::triggered);
        FDialogs->messageBoxAnswers.push_back(answer);

        FMain->ANew->trigger();

        QCOMPARE(FDialogs->messageBoxes.size(), 1);
        const auto question = FDialogs->messageBoxes.first();
        QCOMPARE(question.caption, QStringLiteral("Korvel® ZMR Creator"));
        QCOMPARE(question.text, QStringLiteral("Файл не сохранён.\rСохранить изменения?"));
        QCOMPARE(question.flags, 0x23u);
        QCOMPARE(save.size(), saves);
        QCOMPARE(QFile::exists(target), saves == 1);
        QCOMPARE(pack().Header.Count, renewed ? 0u : 1u);
        QCOMPARE(doc().modified(), !renewed);
        QCOMPARE(doc().fileName(), renewed ? QStringLiteral("Новый пакет") : target);
        QCOMPARE(FMain->windowTitle(), renewed
                                           ? QStringLiteral("Korvel® ZMR Creator - Новый пакет")
                                           : QStringLiteral("Korvel® ZMR Creator - set1.zmr *"));
    }

    // A save that fails under New's Yes is shown by the default exception handler, titled with
    // the caption, and New stops with the package kept.
    void failingSaveStopsNew()
    {
        addPicture(1, 2, 3);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("missing/set1.zmr"));
        setDocFileName(target);
        setDocModified(true);
        FDialogs->messageBoxAnswers.push_back(MessageBox::IDYES);

        QTest::keyClick(FMain->ListViewItemList, Qt::Key_N, Qt::ControlModifier);

        QCOMPARE(FDialogs->messageBoxes.size(), 2);
        const auto error = FDialogs->messageBoxes.at(1);
        QCOMPARE(error.caption, QStringLiteral("Korvel® ZMR Creator - set1.zmr *"));
        QCOMPARE(error.text,
                 QStringLiteral("Cannot create file %1.\n").arg(target) + SystemErrorText(ENOENT));
        QCOMPARE(error.flags, unsigned(MessageBox::MB_OK | MessageBox::MB_ICONERROR));
        QCOMPARE(pack().Header.Count, 1u);
        QCOMPARE(doc().fileName(), target);
        QVERIFY(doc().modified());
        QVERIFY(FMain->isVisible());
    }

    // The program has one main window; a second one, as tests make, is harmless: it draws its
    // own menu, and going it leaves the first window's package and menu as they were.
    void secondMainWindowIsHarmless()
    {
        addPicture(1, 2, 3);
        QImage scratch(1, 1, QImage::Format_ARGB32);
        QPainter painter(&scratch);
        TCanvas canvas(painter);
        const auto measuredWidth = [&canvas](QAction *item) {
            int width = 0;
            int height = 0;
            if (const TMenuMeasureItemEvent measure = OnMeasureItem(item))
                measure(item, canvas, width, height);
            return width;
        };
        TFMain *first = FMain;
        {
            TFMain second;
            QCOMPARE(FMain, first);
            for (QAction *item : second.N1->actions())
                QVERIFY(measuredWidth(item) > 0);
        }
        QCOMPARE(FMain, first);
        QCOMPARE(pack().Header.Count, 1u);
        for (QAction *item : FMain->N1->actions())
            QVERIFY2(measuredWidth(item) > 0, qPrintable(item->objectName()));
    }

    // Before the first activation there is no package; the activation runs New.
    void firstActivationRunsNew()
    {
        stopMainWindow();
        TApplication::instance()->SetTitle(QStringLiteral(" "));
        FMain = new TFMain;
        QVERIFY(!doc().package());
        QCOMPARE(doc().fileName(), QString());
        QCOMPARE(TApplication::instance()->Title(), QStringLiteral(" "));

        FMain->show();
        FMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FMain));
        QVERIFY(doc().package());
        QCOMPARE(TApplication::instance()->Title(),
                 QStringLiteral("Korvel® ZMR Creator - Новый пакет"));
    }

    // Qt reports an activation every time the window gets the focus back; only the first
    // one, at start-up, runs New.
    void onlyTheFirstActivationRunsNew()
    {
        addPicture(1, 2, 3);
        QSignalSpy renew(FMain->ANew, &QAction::triggered);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        FMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FMain));

        QCOMPARE(renew.size(), 0);
        QCOMPARE(pack().Header.Count, 1u);
    }

    // About shows the About box modally and comes back to the window unchanged.
    void aboutIsModal_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("menu") << "menu";
        QTest::newRow("toolbar") << "toolbar";
    }
    void aboutIsModal()
    {
        QFETCH(QString, how);
        addPicture(1, 2, 3);
        QWidget *modalWhileShown = nullptr;
        QTimer::singleShot(0, FAbout, [&modalWhileShown] {
            modalWhileShown = QApplication::activeModalWidget();
            FAbout->SpdBtnOKClick();
        });

        if (how == QLatin1String("menu")) {
            FMain->AAbout->trigger();
        } else {
            auto *button = FMain->findChild<QToolButton *>(QStringLiteral("ToolButton8"));
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        }

        QCOMPARE(modalWhileShown, FAbout);
        QVERIFY(!FAbout->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(FMain));
        QCOMPARE(pack().Header.Count, 1u);
        QCOMPARE(FMain->windowTitle(), QStringLiteral("Korvel® ZMR Creator - Новый пакет"));
    }
};

ZMR_MAIN_WINDOW_TEST_MAIN(TestMainDocument)
#include "tst_main_document.moc"
