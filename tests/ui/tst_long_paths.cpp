// Paths deep in folders never push a dialog off the screen: the add progress dialog elides its
// detail line in the middle and keeps its width, and the error boxes that show a path stay on
// the screen with their button reachable. Run at scale 1 and 2.

#include "platform/app/DelayedProgress.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>

using namespace MainWindowFixture;

namespace {

// A folder about 300 characters below `root`.
QString deepFolder(const QString &root)
{
    QString folder = root;
    for (int level = 0; level < 6; ++level)
        folder += QStringLiteral("/папка-с-длинным-именем-%1-").arg(level)
                  + QString(24, QLatin1Char('x'));
    return QDir().mkpath(folder) ? folder : QString();
}

QRect screenArea(const QWidget *widget)
{
    return widget->screen()->availableGeometry();
}

// The widget's rectangle in screen coordinates lies on the screen.
bool onScreen(const QWidget *widget)
{
    return screenArea(widget).contains(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

// File dialogs answered from the script, message boxes shown for real.
class RealMessageBoxes : public ScriptedDialogs
{
public:
    int messageBox(QWidget *owner, const QString &text, const QString &caption,
                   unsigned flags) override
    {
        return QtDialogs().messageBox(owner, text, caption, flags);
    }
};

} // namespace

class TestLongPaths : public MainWindowTest
{
    Q_OBJECT

protected:
    void prepare() override
    {
        FFolder = deepFolder(FDir->path());
        QVERIFY(FFolder.size() > 300);
    }
    void tidyUp() override { DelayedProgress::setShowDelay(500); }

private slots:
    void progressDialogKeepsItsWidth()
    {
        QStringList files;
        for (int i = 0; i < 3; ++i) {
            files << FFolder + QStringLiteral("/p%1.wlt").arg(i);
            QVERIFY(writePatch(files.last(), quint16(i), 0, QByteArray(5, 'x')));
        }
        DelayedProgress::setShowDelay(0);
        int widthShown = -1;
        bool fits = false, buttonOnScreen = false;
        QString detail;
        QTimer::singleShot(0, FMain, [&] {
            auto *dialog = FMain->findChild<QProgressDialog *>();
            QVERIFY(dialog && dialog->isVisible());
            auto *label = dialog->findChild<QLabel *>();
            auto *cancel = dialog->findChild<QPushButton *>();
            QVERIFY(label && cancel);
            widthShown = dialog->width();
            detail = label->text().section(QLatin1Char('\n'), 1);
            fits = label->fontMetrics().horizontalAdvance(detail) <= label->width();
            buttonOnScreen = onScreen(cancel) && onScreen(dialog);
            dialog->cancel();
        });
        FDialogs->fileAnswers = {files};
        FMain->AAddFile->trigger();

        QVERIFY(widthShown > 0);
        QVERIFY2(widthShown <= screenArea(FMain).width(), qPrintable(QString::number(widthShown)));
        QVERIFY2(detail.contains(QChar(0x2026)) && detail.endsWith(QStringLiteral(".wlt")),
                 qPrintable(detail));
        QVERIFY(fits);
        QVERIFY(buttonOnScreen);
    }

    // An add error and a save error with the deep path, in the program's own message box.
    void errorBoxesStayOnTheScreen_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("add") << "add";
        QTest::newRow("save") << "save";
    }
    void errorBoxesStayOnTheScreen()
    {
        QFETCH(QString, command);
        auto *dialogs = new RealMessageBoxes;
        Dialogs::install(std::unique_ptr<Dialogs>(dialogs));
        QString text;
        bool boxOnScreen = false, buttonOnScreen = false;
        whenModalOpens<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            QPushButton *ok = box->findChild<QPushButton *>();
            boxOnScreen = onScreen(box);
            buttonOnScreen = ok && onScreen(ok);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        // A missing patch, or a package into a folder that does not exist.
        const QString path = FFolder + QStringLiteral("/missing/file");
        if (command == QLatin1String("add")) {
            dialogs->fileAnswers = {{path}};
            QTest::keyClick(FMain->ListViewItemList, Qt::Key_A, Qt::ControlModifier);
        } else {
            setDocFileName(path);
            QTest::keyClick(FMain->ListViewItemList, Qt::Key_S, Qt::ControlModifier);
        }
        QTRY_VERIFY(!text.isEmpty());
        QVERIFY2(text.contains(path), qPrintable(text));
        QVERIFY(boxOnScreen);
        QVERIFY(buttonOnScreen);
    }

private:
    QString FFolder;
};

ZMR_MAIN_WINDOW_TEST_MAIN(TestLongPaths)
#include "tst_long_paths.moc"
