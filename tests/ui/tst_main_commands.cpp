// The document commands Open, Save, Save As, Add picture and Help contents: their file
// dialogs, what they write and import, how they fail, and their shortcuts.

#include "platform/core/Exceptions.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <cerrno>
#include <functional>

using namespace MainWindowFixture;

namespace {

const QString NewPackageCaption = QStringLiteral("Korvel® ZMR Creator - Новый пакет");
constexpr unsigned ErrorBoxFlags = MessageBox::MB_OK | MessageBox::MB_ICONERROR;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool holdsFocus(const QWidget *widget)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

int listRows()
{
    return FMain->ListViewItemList->model()->rowCount();
}

// Types `name` into a Qt file dialog's name field and presses Enter.
void typeFileName(QFileDialog *dialog, const QString &name)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class TestMainCommands : public MainWindowTest
{
    Q_OBJECT

private slots:
    // Each file command shows its dialog with its own settings; the dialog is handed the name
    // accepted last (none at first), and a cancel leaves that name as it was.
    // clang-format off
    void fileDialogsKeepTheirSettingsAndLastName_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("defaultExtension");
        QTest::addColumn<QStringList>("answer");

        QTest::newRow("Open") << int(Qt::Key_O) << int(Qt::ControlModifier) << "Открыть"
                              << "Графические пакеты (*.zmr)|*.zmr"
                              << int(FileDialogSettings::Mode::Open) << "" << QStringList{"old.zmr"};
        QTest::newRow("Save As") << int(Qt::Key_F12) << int(Qt::NoModifier) << "Сохранить как..."
                                 << "Графические пакеты (*.zmr)|*.zmr"
                                 << int(FileDialogSettings::Mode::Save) << "zmr"
                                 << QStringList{"set1.zmr"};
        QTest::newRow("Add picture") << int(Qt::Key_A) << int(Qt::ControlModifier)
                                     << "Добавить картинку" << "Графические файлы-патчи (*.wlt)|*.wlt"
                                     << int(FileDialogSettings::Mode::OpenMany) << "wlt"
                                     << QStringList{"b.wlt", "a.wlt"};
    }
    // clang-format on
    void fileDialogsKeepTheirSettingsAndLastName()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, title);
        QFETCH(QString, filter);
        QFETCH(int, mode);
        QFETCH(QString, defaultExtension);
        QFETCH(QStringList, answer);

        QStringList paths;
        for (const QString &name : answer) {
            paths << FDir->filePath(name);
            QVERIFY(writePatch(paths.last(), 1, 2, patternData(4, 0)));
        }
        FDialogs->fileAnswers = {paths, {}, {}};
        for (int run = 0; run < 3; ++run)
            QTest::keyClick(FMain->ListViewItemList, Qt::Key(key),
                            Qt::KeyboardModifiers(modifiers));

        QCOMPARE(FDialogs->fileDialogs.size(), 3);
        for (const FileDialogSettings &dialog : FDialogs->fileDialogs) {
            QCOMPARE(dialog.title, title);
            QCOMPARE(dialog.filter, filter);
            QCOMPARE(int(dialog.mode), mode);
            QCOMPARE(QString(dialog.defaultExtension).remove(QStringLiteral("*.")),
                     defaultExtension);
        }
        QCOMPARE(FDialogs->fileDialogs.at(0).lastFileName, QString());
        QCOMPARE(FDialogs->fileDialogs.at(1).lastFileName, paths.first());
        QCOMPARE(FDialogs->fileDialogs.at(2).lastFileName, paths.first());
    }

    // A package that was never saved is saved through Save As; a cancelled dialog writes
    // nothing, leaves the flag set, and the next Save asks again.
    void saveOfANeverSavedPackageAsksForAName()
    {
        addPicture(1, 2, 3);
        setDocModified(true);

        QTest::keyClick(FMain->ListViewItemList, Qt::Key_S, Qt::ControlModifier);

        QCOMPARE(FDialogs->fileDialogs.size(), 1);
        QCOMPARE(FDialogs->fileDialogs.first().title, QStringLiteral("Сохранить как..."));
        QCOMPARE(FDialogs->fileDialogs.first().mode, FileDialogSettings::Mode::Save);
        QVERIFY(FDialogs->messageBoxes.isEmpty());
        QVERIFY(QDir(FDir->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        QVERIFY(doc().modified());
        QCOMPARE(doc().fileName(), QStringLiteral("Новый пакет"));

        QTest::keyClick(FMain->ListViewItemList, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(FDialogs->fileDialogs.size(), 2);
    }

    // New's Yes answer on a never-saved package goes through Save As; a cancelled dialog
    // writes nothing and New stops, keeping the package the user chose to keep.
    void newSavesThroughSaveAs_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void newSavesThroughSaveAs()
    {
        QFETCH(bool, accept);
        addPicture(1, 2, 3);
        setDocModified(true);
        const QString target = FDir->filePath(QStringLiteral("kept.zmr"));
        FDialogs->messageBoxAnswers = {MessageBox::IDYES};
        if (accept)
            FDialogs->fileAnswers = {{target}};

        QTest::keyClick(FMain->ListViewItemList, Qt::Key_N, Qt::ControlModifier);

        QCOMPARE(FDialogs->fileDialogs.size(), 1);
        QCOMPARE(FDialogs->fileDialogs.first().title, QStringLiteral("Сохранить как..."));
        QCOMPARE(readAll(target).size(), accept ? 32 + 16 + 3 : 0);
        QCOMPARE(pack().Header.Count, accept ? 0u : 1u);
        QCOMPARE(doc().modified(), !accept);
        QCOMPARE(doc().fileName(), QStringLiteral("Новый пакет"));
        QCOMPARE(FMain->windowTitle(), accept ? NewPackageCaption : NewPackageCaption + " *");
    }

    // The new-package name is recognised as exact text only: a file of that name in some
    // folder, or the name in other case, is a named package and is written without a dialog.
    void saveComparesTheNewPackageNameExactly_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("other case") << "новый пакет";
        QTest::newRow("in a folder") << "sub/Новый пакет";
    }
    void saveComparesTheNewPackageNameExactly()
    {
        QFETCH(QString, fileName);
        QVERIFY(QDir(FDir->path()).mkpath(QStringLiteral("sub")));
        setDocFileName(FDir->filePath(fileName));

        QTest::keyClick(FMain->ListViewItemList, Qt::Key_S, Qt::ControlModifier);

        QVERIFY(FDialogs->fileDialogs.isEmpty());
        QCOMPARE(readAll(doc().fileName()).size(), 32);
    }

    // Save As to a.zmr writes the package there and names the document after it; Save then
    // writes to the same file without a dialog. The bytes are those of the package layout:
    // two patches of 332 and 109 bytes (picture numbers 5 and 12, PIT data 0x00020001 and 3).
    void saveAsThenSaveWritesThePackageFile()
    {
        const QByteArray data0 = patternData(300, 1);
        const QByteArray data1 = patternData(77, 2);
        QVERIFY(writePatch(FDir->filePath(QStringLiteral("p5.wlt")), 5, 0x00020001, data0));
        QVERIFY(writePatch(FDir->filePath(QStringLiteral("p12.wlt")), 12, 3, data1));
        const QString target = FDir->filePath(QStringLiteral("a.zmr"));
        FDialogs->fileAnswers = {{FDir->filePath(QStringLiteral("p5.wlt")),
                                  FDir->filePath(QStringLiteral("p12.wlt"))},
                                 {target}};
        QTest::keyClick(FMain->ListViewItemList, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(doc().modified());

        QTest::keyClick(FMain->ListViewItemList, Qt::Key_F12);

        const QByteArray expected = QByteArray::fromHex("574C5453 01000000 00000000 02000000"
                                                        "05007F80 01000200 40000000 2C010000"
                                                        "0C007F80 03000000 6C010000 4D000000"
                                                        "4B6F7276 656CAE20 5A4D5220 46696C65")
                                    + data0 + data1;
        QCOMPARE(readAll(target), expected);
        QCOMPARE(doc().fileName(), target);
        QCOMPARE(FMain->windowTitle(), QStringLiteral("Korvel® ZMR Creator - a.zmr"));
        QCOMPARE(TApplication::instance()->Title(), QStringLiteral("Korvel® ZMR Creator - a.zmr"));
        QVERIFY(!doc().modified());

        doc().setVersion(3, 0);
        QTest::keyClick(FMain->ListViewItemList, Qt::Key_S, Qt::ControlModifier);

        QCOMPARE(FDialogs->fileDialogs.size(), 2);
        QByteArray resaved = expected;
        resaved[4] = 3;
        QCOMPARE(readAll(target), resaved);
        QVERIFY(!doc().modified());
        QVERIFY(FDialogs->messageBoxes.isEmpty());
        QCOMPARE(FMain->windowTitle(), QStringLiteral("Korvel® ZMR Creator - a.zmr"));
    }

    // Add picture imports the chosen files in the dialog's order and rebuilds the list once.
    // The first file that cannot be imported ends the loop with one error box that names the
    // file: the files before it stay in the package, and the list shows them.
    // clang-format off
    void addPictureImportsInTheDialogsOrder_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QList<int>>("picNos");  // of the package afterwards
        QTest::addColumn<QString>("failing");    // the file that stops the loop, if any
        QTest::addColumn<QString>("error");      // its error box, %1 standing for its path

        QTest::newRow("three files") << QStringList{"c.wlt", "a.wlt", "b.wlt"}
                                     << QList<int>{100, 3, 1, 2} << "" << "";
        QTest::newRow("same file twice") << QStringList{"a.wlt", "a.wlt"}
                                         << QList<int>{100, 1, 1} << "" << "";
        QTest::newRow("second missing") << QStringList{"a.wlt", "missing.wlt", "b.wlt"}
                                        << QList<int>{100, 1} << "missing.wlt"
                                        << "Cannot open file %1.\n" + SystemErrorText(ENOENT);
        QTest::newRow("second a folder") << QStringList{"a.wlt", "folder.wlt", "b.wlt"}
                                         << QList<int>{100, 1} << "folder.wlt"
                                         << "Cannot open file %1.\n" + SystemErrorText(EISDIR);
        QTest::newRow("second too short") << QStringList{"a.wlt", "short.wlt", "b.wlt"}
                                          << QList<int>{100, 1} << "short.wlt"
                                          << "%1\nStream read error.";
        QTest::newRow("first missing") << QStringList{"missing.wlt", "a.wlt"}
                                       << QList<int>{100} << "missing.wlt"
                                       << "Cannot open file %1.\n" + SystemErrorText(ENOENT);
    }
    // clang-format on
    void addPictureImportsInTheDialogsOrder()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QList<int>, picNos);
        QFETCH(QString, failing);
        QFETCH(QString, error);

        QVERIFY(writePatch(FDir->filePath(QStringLiteral("a.wlt")), 1, 0x10, patternData(10, 1)));
        {
            QFile shortPatch(FDir->filePath(QStringLiteral("short.wlt")));
            QVERIFY(shortPatch.open(QIODevice::WriteOnly));
            shortPatch.write(QByteArray(31, '\x11'));
        }
        QVERIFY(writePatch(FDir->filePath(QStringLiteral("b.wlt")), 2, 0x20, patternData(20, 2)));
        QVERIFY(writePatch(FDir->filePath(QStringLiteral("c.wlt")), 3, 0x30, patternData(30, 3)));
        QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("folder.wlt")));
        addPicture(100, 0, 5);
        QSignalSpy rebuilds(FMain->ListViewItemList->model(), &QAbstractItemModel::modelReset);
        QStringList paths;
        for (const QString &name : chosen)
            paths << FDir->filePath(name);
        FDialogs->fileAnswers = {paths};

        QTest::keyClick(FMain->ListViewItemList, Qt::Key_A, Qt::ControlModifier);

        QList<int> packPicNos;
        for (const TPictureEntry &entry : pack().Entries())
            packPicNos << entry.PicNo;
        QCOMPARE(packPicNos, picNos);
        QCOMPARE(pack().Header.Count, quint32(picNos.size()));
        for (std::size_t i = 1; i < pack().Blocks().size(); ++i) {
            const int picNo = pack().Entries()[i].PicNo;
            QCOMPARE(pack().Blocks()[i], patternData(10 * picNo, picNo));
        }
        QCOMPARE(rebuilds.size(), 1);
        QCOMPARE(listRows(), picNos.size());
        const bool added = picNos.size() > 1;
        QCOMPARE(doc().modified(), added);
        QCOMPARE(FMain->windowTitle(), added ? NewPackageCaption + " *" : NewPackageCaption);
        if (failing.isEmpty()) {
            QVERIFY(FDialogs->messageBoxes.isEmpty());
        } else {
            QCOMPARE(FDialogs->messageBoxes.size(), 1);
            const auto box = FDialogs->messageBoxes.first();
            QCOMPARE(box.caption, FMain->windowTitle());
            QCOMPARE(box.text, error.arg(FDir->filePath(failing)));
            QCOMPARE(box.flags, ErrorBoxFlags);
        }
    }

    // Open cannot read packages: it shows the package error, titled with the caption, and
    // changes nothing, whether chosen by shortcut or toolbar.
    void openShowsTheErrorAndChangesNothing_data()
    {
        QTest::addColumn<bool>("fromToolBar");
        QTest::newRow("Ctrl+O") << false;
        QTest::newRow("toolbar") << true;
    }
    void openShowsTheErrorAndChangesNothing()
    {
        QFETCH(bool, fromToolBar);
        addPicture(7, 8, 9);
        setDocFileName(FDir->filePath(QStringLiteral("set1.zmr")));
        const QString chosen = FDir->filePath(QStringLiteral("other.zmr"));
        const QByteArray chosenBytes = QByteArray::fromHex("574C5453010000000000000000000000")
                                       + QByteArray(16, 'A');
        {
            QFile file(chosen);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(chosenBytes);
        }
        FDialogs->fileAnswers = {{chosen}};

        if (fromToolBar) {
            auto *button = FMain->findChild<QToolButton *>(QStringLiteral("ToolButton2"));
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        } else {
            QTest::keyClick(FMain->ListViewItemList, Qt::Key_O, Qt::ControlModifier);
        }

        QCOMPARE(FDialogs->fileDialogs.size(), 1);
        QCOMPARE(FDialogs->messageBoxes.size(), 1);
        const auto error = FDialogs->messageBoxes.first();
        QCOMPARE(error.caption, QStringLiteral("Korvel® ZMR Creator - set1.zmr"));
        QCOMPARE(error.text, QStringLiteral("TGraphicPack:\nМетод не реализован."));
        QCOMPARE(error.flags, ErrorBoxFlags);
        QCOMPARE(pack().Header.Count, 1u);
        QCOMPARE(pack().Entries().front().PicNo, 7);
        QCOMPARE(listRows(), 1);
        QCOMPARE(doc().fileName(), FDir->filePath(QStringLiteral("set1.zmr")));
        QCOMPARE(FMain->windowTitle(), QStringLiteral("Korvel® ZMR Creator - set1.zmr"));
        QCOMPARE(readAll(chosen), chosenBytes);
        QVERIFY(!QFile::exists(doc().fileName()));
    }

    // Help contents, from its menu item or F1 (in the list or an edit field), shows its
    // information box and nothing else.
    void helpContentsShowsItsBox_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("menu") << "menu";
        QTest::newRow("F1 in the list") << "list";
        QTest::newRow("F1 in the author edit") << "edit";
    }
    void helpContentsShowsItsBox()
    {
        QFETCH(QString, how);
        addPicture(1, 2, 3);

        if (how == QLatin1String("menu")) {
            // The Help menu opened from the menu bar; its first item is Help contents.
            FMain->N6->popup(FMain->mapToGlobal(QPoint(0, 0)));
            QVERIFY(QTest::qWaitForWindowExposed(FMain->N6));
            QTest::keyClick(FMain->N6, Qt::Key_Down);
            QCOMPARE(FMain->N6->activeAction(), FMain->AHelpContents);
            QTest::keyClick(FMain->N6, Qt::Key_Return);
        } else {
            QWidget *focus = how == QLatin1String("list")
                                 ? static_cast<QWidget *>(FMain->ListViewItemList)
                                 : panel().EditCopyright;
            focus->setFocus();
            QTRY_VERIFY(holdsFocus(focus));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            QVERIFY(holdsFocus(focus));
        }

        QCOMPARE(FDialogs->messageBoxes.size(), 1);
        const auto help = FDialogs->messageBoxes.first();
        QCOMPARE(help.caption, QStringLiteral("Справка повесилась :-))"));
        QCOMPARE(
            help.text,
            QStringLiteral(
                "Файл справки отсутствует!\r"
                "Навряд ли я захочу его делать, так что, если очень нужен, делайте его сами ;-)"));
        QCOMPARE(help.flags, unsigned(MessageBox::MB_ICONINFORMATION | MessageBox::MB_OK));
        QVERIFY(FDialogs->fileDialogs.isEmpty());
        QCOMPARE(pack().Header.Count, 1u);
        QCOMPARE(FMain->windowTitle(), NewPackageCaption);
    }

    // Remove picture stays disabled: Ctrl+R shows nothing and changes nothing.
    void removePictureDoesNothing()
    {
        addPicture(1, 2, 3);
        QVERIFY(!FMain->ARemFile->isEnabled());
        for (QWidget *focus : {static_cast<QWidget *>(FMain->ListViewItemList),
                               static_cast<QWidget *>(panel().EditCopyright)}) {
            focus->setFocus();
            QTRY_VERIFY(holdsFocus(focus));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
        }
        QVERIFY(FDialogs->fileDialogs.isEmpty());
        QVERIFY(FDialogs->messageBoxes.isEmpty());
        QCOMPARE(pack().Header.Count, 1u);
        QCOMPARE(listRows(), 1);
    }

    // A target that cannot be created: Save and Save As show the file error and leave the
    // flag, the name and the caption as they were; the next Save goes where it went before.
    void failingSaveShowsTheFileError_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("saveAs");

        QTest::newRow("Save, target is a folder") << "folder" << false;
        QTest::newRow("Save, missing folder") << "missing/a.zmr" << false;
        QTest::newRow("Save As, target is a folder") << "folder" << true;
        QTest::newRow("Save As, missing folder") << "missing/a.zmr" << true;
    }
    void failingSaveShowsTheFileError()
    {
        QFETCH(QString, target);
        QFETCH(bool, saveAs);
        QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("folder")));
        const QString path = FDir->filePath(target);
        const QString oldName = FDir->filePath(QStringLiteral("old.zmr"));
        setDocFileName(saveAs ? oldName : path);
        setDocModified(true);
        const QString caption = QStringLiteral("Korvel® ZMR Creator - %1 *")
                                    .arg(QFileInfo(doc().fileName()).fileName());

        if (saveAs) {
            FDialogs->fileAnswers = {{path}};
            QTest::keyClick(FMain->ListViewItemList, Qt::Key_F12);
            QCOMPARE(doc().fileName(), oldName);
        } else {
            QTest::keyClick(FMain->ListViewItemList, Qt::Key_S, Qt::ControlModifier);
        }

        QCOMPARE(FDialogs->messageBoxes.size(), 1);
        const auto error = FDialogs->messageBoxes.first();
        QCOMPARE(error.caption, caption);
        // The error's own text, then the system's reason on a line of its own.
        const QStringList lines = error.text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("Cannot create file %1.").arg(path));
        if (target.startsWith(QLatin1String("missing")))
            QCOMPARE(lines.at(1), SystemErrorText(ENOENT));
        QVERIFY(!lines.at(1).isEmpty());
        QCOMPARE(error.flags, ErrorBoxFlags);
        QVERIFY(doc().modified());
        QCOMPARE(FMain->windowTitle(), caption);
        QVERIFY(QFileInfo(FDir->filePath(QStringLiteral("folder"))).isDir());
        QVERIFY(!QFile::exists(oldName));
        QCOMPARE(
            QDir(FDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("folder")});

        // The next Save goes without a dialog to the name the document had: after a failed
        // Save As that is the old name, which can be written.
        QTest::keyClick(FMain->ListViewItemList, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(FDialogs->fileDialogs.size(), saveAs ? 1 : 0);
        if (saveAs) {
            QCOMPARE(FDialogs->messageBoxes.size(), 1);
            QCOMPARE(readAll(oldName).size(), 32);
            QVERIFY(!doc().modified());
        } else {
            QCOMPARE(FDialogs->messageBoxes.size(), 2);
            QCOMPARE(FDialogs->messageBoxes.at(1).text, error.text);
            QVERIFY(doc().modified());
        }
    }

    // The file commands' shortcuts reach their commands from an edit field of the panel: the
    // dialog comes up, the edit keeps the focus, its text and its selection.
    void shortcutsShowTheDialogsFromAnEditField_data()
    {
        QTest::addColumn<QString>("focusName");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("title");

        QTest::newRow("Ctrl+S") << "EditCopyright" << int(Qt::Key_S) << int(Qt::ControlModifier)
                                << "Сохранить как...";
        QTest::newRow("F12") << "EditCopyright" << int(Qt::Key_F12) << int(Qt::NoModifier)
                             << "Сохранить как...";
        QTest::newRow("Ctrl+A") << "EditCopyright" << int(Qt::Key_A) << int(Qt::ControlModifier)
                                << "Добавить картинку";
        QTest::newRow("Ctrl+O") << "EditCopyright" << int(Qt::Key_O) << int(Qt::ControlModifier)
                                << "Открыть";
        QTest::newRow("Ctrl+A in a spin edit")
            << "SpEditVerMaj" << int(Qt::Key_A) << int(Qt::ControlModifier) << "Добавить картинку";
        QTest::newRow("Ctrl+S in a spin edit")
            << "SpEditVerMin" << int(Qt::Key_S) << int(Qt::ControlModifier) << "Сохранить как...";
    }
    void shortcutsShowTheDialogsFromAnEditField()
    {
        QFETCH(QString, focusName);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, title);

        auto *focus = FMain->findChild<QWidget *>(focusName);
        QVERIFY(focus);
        focus->setFocus();
        QTRY_VERIFY(holdsFocus(focus));
        panel().EditCopyright->setText(QStringLiteral("Иван"));
        panel().EditCopyright->setCursorPosition(2);
        auto *spin = qobject_cast<QSpinBox *>(focus);
        const int spinValue = spin ? spin->value() : 0;

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));

        QCOMPARE(FDialogs->fileDialogs.size(), 1);
        QCOMPARE(FDialogs->fileDialogs.first().title, title);
        QVERIFY(holdsFocus(focus));
        QCOMPARE(panel().EditCopyright->text(), QStringLiteral("Иван"));
        QVERIFY(!panel().EditCopyright->hasSelectedText());
        if (spin)
            QCOMPARE(spin->value(), spinValue);
    }

    // The program's own dialogs: Save As appends "zmr" to a name typed without an
    // extension, and asks before replacing a file; No keeps the file as it was.
    void qtSaveDialogAppendsTheExtensionAndAsksBeforeOverwriting()
    {
        std::unique_ptr<Dialogs> scripted = Dialogs::install(std::make_unique<QtDialogs>());
        const QString typed = FDir->filePath(QStringLiteral("pack"));
        const QString written = typed + QStringLiteral(".zmr");
        QString dialogTitle;

        whenModalOpens<QFileDialog>([&](QFileDialog *dialog) {
            dialogTitle = dialog->windowTitle();
            typeFileName(dialog, typed);
        });
        FMain->AFileSaveAs->trigger();

        QCOMPARE(dialogTitle, QStringLiteral("Сохранить как..."));
        QCOMPARE(doc().fileName(), written);
        QCOMPARE(readAll(written).size(), 32);
        QVERIFY(!QFile::exists(typed));
        QCOMPARE(FMain->windowTitle(), QStringLiteral("Korvel® ZMR Creator - pack.zmr"));

        // Typed again, over the existing file: answered No, then the dialog cancelled.
        doc().setVersion(7, 0);
        QString question;
        auto answerQuestion = [&](QMessageBox::StandardButton button, bool cancelAfter) {
            whenModalOpens<QFileDialog>([&, button, cancelAfter](QFileDialog *dialog) {
                whenModalOpens<QMessageBox>([&, button, cancelAfter](QMessageBox *box) {
                    question = box->text();
                    box->button(button)->click();
                    if (cancelAfter)
                        whenModalOpens<QFileDialog>([](QFileDialog *same) { same->reject(); });
                });
                typeFileName(dialog, typed);
            });
        };
        answerQuestion(QMessageBox::No, true);
        FMain->AFileSaveAs->trigger();
        QVERIFY2(question.contains(QStringLiteral("pack.zmr")), qPrintable(question));
        QCOMPARE(readAll(written).at(4), char(1));

        question.clear();
        answerQuestion(QMessageBox::Yes, false);
        FMain->AFileSaveAs->trigger();
        QVERIFY(!question.isEmpty());
        QCOMPARE(readAll(written).at(4), char(7));
        QCOMPARE(doc().fileName(), written);

        Dialogs::install(std::move(scripted));
    }

    // When a file dialog closes, its window is the active one again, with the focus where it
    // was, also when Qt lost track of the active window as the dialog closed (as the dialog's
    // name completion, open at that moment, can make it do under X11).
    void fileDialogGivesTheFocusBack_data()
    {
        QTest::addColumn<QString>("commandName");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Add picture cancelled") << "AAddFile" << false;
        QTest::newRow("Open cancelled") << "AFileOpen" << false;
        QTest::newRow("Save As accepted") << "AFileSaveAs" << true;
    }
    void fileDialogGivesTheFocusBack()
    {
        QFETCH(QString, commandName);
        QFETCH(bool, accepted);
        std::unique_ptr<Dialogs> scripted = Dialogs::install(std::make_unique<QtDialogs>());
        panel().EditCopyright->setFocus();
        QTRY_VERIFY(panel().EditCopyright->hasFocus());
        const QString typed = FDir->filePath(QStringLiteral("package"));
        bool opened = false;
        whenModalOpens<QFileDialog>([&](QFileDialog *dialog) {
            opened = true;
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->setText(typed);
            QApplication::setActiveWindow(nullptr);
            if (accepted)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                dialog->reject();
        });
        QAction *command = FMain->findChild<QAction *>(commandName);
        QVERIFY(command);
        command->trigger();
        QVERIFY(opened);
        QCOMPARE(QApplication::activeWindow(), FMain);
        QVERIFY(panel().EditCopyright->hasFocus());
        if (accepted)
            QVERIFY(QFile::exists(typed + QStringLiteral(".zmr")));
        Dialogs::install(std::move(scripted));
    }
};

ZMR_MAIN_WINDOW_TEST_MAIN(TestMainCommands)
#include "tst_main_commands.moc"
