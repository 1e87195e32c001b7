// Work in the window is never lost: the unsaved-changes flag follows every change and every
// save, New and each way of closing ask before dropping unsaved work, an edit still being
// typed reaches the file, Enter stores what is typed, and a rebuild of the list keeps its place.
// The focus is moved and text typed with real mouse clicks and key presses.

#include "support/MainWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <QWindow>

using namespace MainWindowFixture;

namespace {

const QString NewPackageCaption = QStringLiteral("Korvel® ZMR Creator - Новый пакет");
const QString Question = QStringLiteral("Файл не сохранён.\rСохранить изменения?");

// Offsets in a package file of one picture: header, one entry, author block, data.
constexpr int VersionMajorAt = 4;
constexpr int VersionMinorAt = 5;
constexpr int PackageActivityAt = 6;
constexpr int PicNoAt = 16;
constexpr int PictureActivityAt = 18;
constexpr int AuthorAt = 32;

QTreeView *list()
{
    return FMain->ListViewItemList;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint16 word(const QByteArray &bytes, int at)
{
    return quint16(quint8(bytes.at(at)) | quint8(bytes.at(at + 1)) << 8);
}

TPictureEntry entry(int row)
{
    TPictureEntry result;
    pack().GetItem(std::uint32_t(row), result);
    return result;
}

// Gives a panel control the focus with a mouse click, as the user does.
void clickInto(QWidget *control)
{
    QWidget *target = control;
    if (auto *profiles = qobject_cast<QListWidget *>(control))
        target = profiles->viewport();
    QPoint at = target->rect().center();
    if (auto *profiles = qobject_cast<QListWidget *>(control)) {
        // On the caption of the first profile, away from its check box.
        at = profiles->visualItemRect(profiles->item(0)).center();
        profiles->setCurrentRow(0);
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    QTRY_VERIFY(control->hasFocus());
}

// Replaces the text of the focused edit or spin edit with `text`, typed key by key.
void typeOver(QWidget *control, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
    else if (auto *spin = qobject_cast<QSpinBox *>(control))
        spin->selectAll();
    for (const char32_t character : text.toUcs4())
        QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown,
                            QString::fromUcs4(&character, 1), Qt::NoModifier);
}

// What the test changes in a panel control: the control, how, and the value it then holds.
struct PanelEdit
{
    QWidget *control = nullptr;
    int row = -1; // the picture selected first, -1 for package mode
};

PanelEdit panelEdit(const QString &name)
{
    if (name == QLatin1String("author"))
        return {panel().EditCopyright, -1};
    if (name == QLatin1String("major"))
        return {panel().SpEditVerMaj, -1};
    if (name == QLatin1String("minor"))
        return {panel().SpEditVerMin, -1};
    if (name == QLatin1String("package global"))
        return {panel().ChkBoxActiveGlobal, -1};
    if (name == QLatin1String("package profiles"))
        return {panel().ChkLstBoxProfiles, -1};
    if (name == QLatin1String("number"))
        return {panel().EdPicNo, 0};
    if (name == QLatin1String("picture global"))
        return {panel().ChkBoxActiveGlobal, 0};
    return {panel().ChkLstBoxProfiles, 0};
}

// Selects the edit's picture (or none), clicks into its control and changes its value: the
// text typed over an edit, the click itself for the check box, a space for the first profile.
void startEdit(const PanelEdit &edit, const QString &text)
{
    if (edit.row >= 0)
        clickRow(edit.row);
    clickInto(edit.control);
    if (qobject_cast<QLineEdit *>(edit.control) || qobject_cast<QSpinBox *>(edit.control))
        typeOver(edit.control, text);
    else if (qobject_cast<QListWidget *>(edit.control))
        QTest::keyClick(edit.control, Qt::Key_Space);
}

} // namespace

class TestUnsavedWork : public MainWindowTest
{
    Q_OBJECT

protected:
    void prepare() override
    {
        FPatch = FDir->filePath(QStringLiteral("p.wlt"));
        QVERIFY(writePatch(FPatch, 5, 0x00020001, QByteArray(300, '\x42')));
        FTarget = FDir->filePath(QStringLiteral("set1.zmr"));
    }

private slots:
    // Adding pictures and every store that changes a value set the flag, and the caption
    // shows it at once; a store of the value already held sets nothing.
    // clang-format off
    void flagFollowsEachChange_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("modified");

        QTest::newRow("author") << "author" << "Иван" << true;
        QTest::newRow("author, the same text") << "author" << "Korvel® ZMR File" << false;
        QTest::newRow("major version") << "major" << "2" << true;
        QTest::newRow("minor version, the same value") << "minor" << "0" << false;
        QTest::newRow("package activity") << "package global" << "" << true;
        QTest::newRow("picture number") << "number" << "$80F" << true;
        QTest::newRow("picture number, the same value") << "number" << "5" << false;
        QTest::newRow("picture activity") << "picture profiles" << "" << true;
    }
    // clang-format on
    void flagFollowsEachChange()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(bool, modified);
        addThroughTheWindow({FPatch});
        QVERIFY(doc().modified());
        QCOMPARE(FMain->windowTitle(), NewPackageCaption + " *");
        saveTo(FTarget);
        QCOMPARE(FMain->windowTitle(), QStringLiteral("Korvel® ZMR Creator - set1.zmr"));

        startEdit(panelEdit(edit), text);
        QVERIFY(!doc().modified());
        clickInto(list()); // leaving the panel stores

        QCOMPARE(doc().modified(), modified);
        QCOMPARE(FMain->windowTitle(), modified ? QStringLiteral("Korvel® ZMR Creator - set1.zmr *")
                                                : QStringLiteral("Korvel® ZMR Creator - set1.zmr"));
        QCOMPARE(TApplication::instance()->Title(), FMain->windowTitle());
    }

    // Save and Save As clear the flag only when the file is written.
    // clang-format off
    void savesClearTheFlagOnlyWhenWritten_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("target");  // "" for a package never saved
        QTest::addColumn<bool>("accepted");    // the Save As dialog, when it shows
        QTest::addColumn<bool>("written");

        QTest::newRow("Save") << "Save" << "set1.zmr" << false << true;
        QTest::newRow("Save, failing") << "Save" << "missing/set1.zmr" << false << false;
        QTest::newRow("Save As") << "Save As" << "" << true << true;
        QTest::newRow("Save As, cancelled") << "Save As" << "" << false << false;
        QTest::newRow("Save of a new package") << "Save" << "" << true << true;
        QTest::newRow("Save of a new package, cancelled") << "Save" << "" << false << false;
    }
    // clang-format on
    void savesClearTheFlagOnlyWhenWritten()
    {
        QFETCH(QString, command);
        QFETCH(QString, target);
        QFETCH(bool, accepted);
        QFETCH(bool, written);
        addThroughTheWindow({FPatch});
        if (!target.isEmpty()) {
            setDocFileName(FDir->filePath(target));
        }
        if (accepted)
            FDialogs->fileAnswers = {{FTarget}};

        if (command == QLatin1String("Save"))
            QTest::keyClick(list(), Qt::Key_S, Qt::ControlModifier);
        else
            QTest::keyClick(list(), Qt::Key_F12);

        QCOMPARE(doc().modified(), !written);
        QCOMPARE(FMain->windowTitle().endsWith(QStringLiteral(" *")), !written);
        if (written)
            QCOMPARE(readAll(doc().fileName()).size(), 16 + 16 + 16 + 300);
    }

    // New and every way of closing the window ask the one question when something is unsaved.
    // Cancel, a failing save and a cancelled Save As keep the package and the window; No
    // drops the work; Yes saves it first.
    void replacingOrClosingAsksFirst_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("goesOn");

        const QStringList roads = {"Ctrl+N", "Exit", "close box", "window manager", "Alt+F4"};
        for (const QString &road : roads) {
            const QByteArray name = road.toUtf8();
            QTest::newRow(name + ", Cancel") << road << "Cancel" << false;
            QTest::newRow(name + ", No") << road << "No" << true;
            QTest::newRow(name + ", Yes") << road << "Yes" << true;
            QTest::newRow(name + ", Yes, save fails") << road << "Yes, fails" << false;
            QTest::newRow(name + ", Yes, Save As cancelled") << road << "Yes, cancelled" << false;
        }
    }
    void replacingOrClosingAsksFirst()
    {
        QFETCH(QString, road);
        QFETCH(QString, answer);
        QFETCH(bool, goesOn);
        addThroughTheWindow({FPatch, FPatch});
        if (answer == QLatin1String("Yes"))
            setDocFileName(FTarget);
        else if (answer == QLatin1String("Yes, fails"))
            setDocFileName(FDir->filePath(QStringLiteral("missing/set1.zmr")));
        const QString captionBefore = FMain->windowTitle();
        FDialogs->messageBoxAnswers = {answer == QLatin1String("Cancel") ? MessageBox::IDCANCEL
                                       : answer == QLatin1String("No")   ? MessageBox::IDNO
                                                                         : MessageBox::IDYES};

        takeRoad(road);

        QVERIFY(!FDialogs->messageBoxes.isEmpty());
        const auto question = FDialogs->messageBoxes.first();
        QCOMPARE(question.text, Question);
        QCOMPARE(question.caption, QStringLiteral("Korvel® ZMR Creator"));
        QCOMPARE(question.flags, 0x23u);
        QCOMPARE(FDialogs->messageBoxes.size(), answer == QLatin1String("Yes, fails") ? 2 : 1);
        QCOMPARE(QFile::exists(FTarget), answer == QLatin1String("Yes"));
        if (answer == QLatin1String("Yes"))
            QCOMPARE(readAll(FTarget).size(), 16 + 2 * 16 + 16 + 2 * 300);

        const bool closes = road != QLatin1String("Ctrl+N");
        if (goesOn && closes) {
            QVERIFY(!FMain->isVisible());
        } else if (goesOn) {
            QCOMPARE(pack().Header.Count, 0u);
            QCOMPARE(FMain->windowTitle(), NewPackageCaption);
        } else {
            QVERIFY(FMain->isVisible());
            QCOMPARE(pack().Header.Count, 2u);
            QCOMPARE(list()->model()->rowCount(), 2);
            QVERIFY(doc().modified());
            QCOMPARE(FMain->windowTitle(), captionBefore);
        }
    }

    // With nothing unsaved, New and closing ask nothing.
    void nothingUnsavedAsksNothing()
    {
        addThroughTheWindow({FPatch});
        saveTo(FTarget);
        takeRoad(QStringLiteral("Ctrl+N"));
        QCOMPARE(pack().Header.Count, 0u);
        takeRoad(QStringLiteral("window manager"));
        QVERIFY(!FMain->isVisible());
        QVERIFY(FDialogs->messageBoxes.isEmpty());
    }

    // A value still being typed in the panel reaches the file, whichever way Save is chosen.
    // clang-format off
    void editInProgressReachesTheFile_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("at");      // offset of the value in the file
        QTest::addColumn<int>("value");   // a byte, or a 16-bit word for the activities
        QTest::addColumn<QString>("how");

        for (const QString how : {"Ctrl+S", "toolbar", "menu"}) {
            const QByteArray suffix = ", " + how.toUtf8();
            QTest::newRow("author" + suffix) << "author" << "Иван" << AuthorAt << 0xC8 << how;
            QTest::newRow("major" + suffix) << "major" << "7" << VersionMajorAt << 7 << how;
            QTest::newRow("minor, out of range" + suffix)
                << "minor" << "300" << VersionMinorAt << 255 << how;
            QTest::newRow("package global" + suffix)
                << "package global" << "" << PackageActivityAt << 0x8000 << how;
            QTest::newRow("package profiles" + suffix)
                << "package profiles" << "" << PackageActivityAt << 0x0001 << how;
            QTest::newRow("number" + suffix) << "number" << "$80F" << PicNoAt << 0x080F << how;
            QTest::newRow("picture global" + suffix)
                << "picture global" << "" << PictureActivityAt << 0x007F << how;
            QTest::newRow("picture profiles" + suffix)
                << "picture profiles" << "" << PictureActivityAt << 0x807E << how;
        }
    }
    // clang-format on
    void editInProgressReachesTheFile()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(int, at);
        QFETCH(int, value);
        QFETCH(QString, how);
        addThroughTheWindow({FPatch});
        saveTo(FTarget);
        const PanelEdit pending = panelEdit(edit);
        startEdit(pending, text);

        if (how == QLatin1String("Ctrl+S")) {
            QTest::keyClick(pending.control, Qt::Key_S, Qt::ControlModifier);
        } else if (how == QLatin1String("toolbar")) {
            QWidget *button = FMain->ToolBarMain->widgetForAction(FMain->ASave);
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        } else {
            FMain->N1->popup(FMain->mapToGlobal(QPoint(0, 0)));
            QTRY_VERIFY(FMain->N1->isVisible());
            QTest::mouseClick(FMain->N1, Qt::LeftButton, {},
                              FMain->N1->actionGeometry(FMain->ASave).center());
        }

        const QByteArray file = readAll(FTarget);
        QCOMPARE(file.size(), 16 + 16 + 16 + 300);
        const bool isWord = at == PackageActivityAt || at == PictureActivityAt || at == PicNoAt;
        QCOMPARE(isWord ? int(word(file, at)) : int(quint8(file.at(at))), value);
        QVERIFY(!doc().modified());
        QTRY_VERIFY(pending.control->hasFocus());
        QCOMPARE(FMain->ListViewItemList->selectedRow(), pending.row);
    }

    // Enter stores the value at once, keeps the focus, and the selected row shows it.
    // clang-format off
    void enterStoresAndKeepsTheFocus_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");

        QTest::newRow("author") << "author" << "Иван";
        QTest::newRow("major") << "major" << "300";
        QTest::newRow("minor") << "minor" << "9";
        QTest::newRow("number") << "number" << "x80F";
    }
    // clang-format on
    void enterStoresAndKeepsTheFocus()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        addThroughTheWindow({FPatch, FPatch});
        saveTo(FTarget);
        const PanelEdit pending = panelEdit(edit);
        startEdit(pending, text);

        QTest::keyClick(pending.control, Qt::Key_Return);

        QVERIFY(doc().modified());
        QVERIFY(pending.control->hasFocus());
        if (edit == QLatin1String("author")) {
            QCOMPARE(AuthorText(pack().Author), text);
        } else if (edit == QLatin1String("major")) {
            QCOMPARE(pack().Header.VerMajor, 255);
            QCOMPARE(panel().SpEditVerMaj->text(), QStringLiteral("255"));
        } else if (edit == QLatin1String("minor")) {
            QCOMPARE(pack().Header.VerMinor, 9);
        } else {
            QCOMPARE(entry(0).PicNo, 0x080F);
            QCOMPARE(entry(1).PicNo, 5);
            QCOMPARE(FMain->ListViewItemList->selectedRow(), 0);
            QCOMPARE(list()->model()->index(0, 0).data().toString(), QStringLiteral("080F"));
        }
    }

    // A picture number that is no number, or one outside 0 to 65535, stops Enter's store and
    // every command that stores the edit first: the error box, nothing written, the window
    // open, the entry unchanged and the text left in the edit for correcting.
    void badPictureNumberStopsTheCommand_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        const QString range = QStringLiteral("Номер картинки должен быть от 0 до 65535 ($0–$FFFF)");
        const QList<QPair<QString, QString>> numbers = {
            {QStringLiteral("12a"), QStringLiteral("'12a' is not a valid integer value.")},
            {QStringLiteral("65536"), range},
            {QStringLiteral("-1"), range},
        };
        for (const QString road :
             {"Enter", "Ctrl+S", "F12", "Alt+F4", "window manager", "Ctrl+N", "Ctrl+A"}) {
            for (const auto &[typed, error] : numbers)
                QTest::addRow("%s, %s", qPrintable(road), qPrintable(typed))
                    << road << typed << error;
        }
    }
    void badPictureNumberStopsTheCommand()
    {
        QFETCH(QString, road);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        addThroughTheWindow({FPatch});
        saveTo(FTarget);
        const QByteArray saved = readAll(FTarget);
        doc().setVersion(9, 0); // would show in the file if it were written
        startEdit(panelEdit(QStringLiteral("number")), typed);
        const qsizetype fileDialogsBefore = FDialogs->fileDialogs.size();

        if (road == QLatin1String("Enter"))
            QTest::keyClick(panel().EdPicNo, Qt::Key_Return);
        else if (road == QLatin1String("Ctrl+S"))
            QTest::keyClick(panel().EdPicNo, Qt::Key_S, Qt::ControlModifier);
        else if (road == QLatin1String("F12"))
            QTest::keyClick(panel().EdPicNo, Qt::Key_F12);
        else
            takeRoad(road);

        QCOMPARE(FDialogs->messageBoxes.size(), 1);
        QCOMPARE(FDialogs->messageBoxes.first().text, error);
        QCOMPARE(FDialogs->fileDialogs.size(), fileDialogsBefore);
        QCOMPARE(readAll(FTarget), saved);
        QVERIFY(FMain->isVisible());
        QCOMPARE(pack().Header.Count, 1u);
        QCOMPARE(entry(0).PicNo, 5);
        QVERIFY(panel().EdPicNo->hasFocus());
        QCOMPARE(panel().EdPicNo->text(), typed);
    }

    // Leaving the panel rebuilds the list: it stays scrolled where it was, and the row that
    // was edited is current (not selected), so the next arrow key goes on from it.
    void rebuildKeepsTheListsPlace()
    {
        for (int i = 0; i < 1000; ++i)
            addPicture(quint16(i), 0, 1);
        clickRow(500);
        const int scrolled = list()->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        clickInto(panel().EdPicNo);
        typeOver(panel().EdPicNo, QStringLiteral("7000"));

        list()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list()->hasFocus());

        QCOMPARE(entry(500).PicNo, 7000);
        QCOMPARE(FMain->ListViewItemList->selectedRow(), -1);
        QCOMPARE(list()->verticalScrollBar()->value(), scrolled);
        QCOMPARE(list()->currentIndex().row(), 500);
        QVERIFY(list()->viewport()->rect().contains(
            list()->visualRect(list()->model()->index(500, 0)).center()));
        QTest::keyClick(list(), Qt::Key_Down);
        QCOMPARE(FMain->ListViewItemList->selectedRow(), 501);
    }

private:
    // Adds the files through Add picture, as chosen in its dialog.
    void addThroughTheWindow(const QStringList &files)
    {
        FDialogs->fileAnswers = {files};
        FMain->AAddFile->trigger();
        QCOMPARE(list()->model()->rowCount(), files.size());
    }

    void saveTo(const QString &target)
    {
        FDialogs->fileAnswers = {{target}};
        FMain->AFileSaveAs->trigger();
        QVERIFY(!doc().modified());
        QVERIFY(FDialogs->messageBoxes.isEmpty());
    }

    void takeRoad(const QString &road)
    {
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : FMain;
        if (road == QLatin1String("Ctrl+N"))
            QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier);
        else if (road == QLatin1String("Ctrl+A"))
            QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        else if (road == QLatin1String("Alt+F4"))
            QTest::keyClick(focus, Qt::Key_F4, Qt::AltModifier);
        else if (road == QLatin1String("Exit"))
            FMain->AFileExit->trigger();
        else if (road == QLatin1String("close box"))
            FMain->close();
        else
            FMain->windowHandle()->close(); // as a window manager's close request arrives
    }

    QString FPatch;
    QString FTarget;
};

ZMR_MAIN_WINDOW_TEST_MAIN(TestUnsavedWork)
#include "tst_unsaved_work.moc"
