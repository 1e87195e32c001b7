#pragma once

// Unit ZMRcreator_M: the main window. It holds the document (PackageDocument: the package,
// its file name and unsaved flag, and every change made to them) and shows it, and owns its
// About box. The window is the frame; the picture list (PictureListView) and the properties
// panel (PropertiesPanel) are widgets of their own, which its event handlers link:
//   ZMRcreator_M.cpp           frame, menu, toolbar, status bar, strip; every command wired;
//                              the handlers that link the list's selection and the panel
//   ZMRcreator_M_Commands.cpp  the command handlers (New, Open, Save, Save As, Add picture,
//                              Help contents, About), the unsaved-changes question, closing,
//                              the first activation, drops
//
// The program has one main window, FMain. A second TFMain (tests make them one after another)
// has its own document, About box, menu and command table and touches nothing of another one.

#include "platform/app/Dialogs.h"
#include "platform/core/EventFilter.h"
#include "ui/PackageDocument.h"
#include "ui_ZMRcreator_M.h"

#include <QList>
#include <QMainWindow>
#include <QString>

#include <functional>

class QCloseEvent;
class TFAbout;
class TItemDrawer;

// The form's components (the commands ANew … ARemFile, the menu MainMenuMainForm with N1, N3
// and N6, ToolBarMain, AccStatusBarMainForm, PanelSplitter, the picture list ListViewItemList
// and the properties panel GrpBoxProps) are declared once, in ZMRcreator_M.ui: the window
// inherits them from its Ui class, as Qt's multiple-inheritance use of a form does. The list's
// and the panel's own controls are theirs.
class TFMain : public QMainWindow, public Ui::TFMain
{
    Q_OBJECT

public:
    explicit TFMain(QWidget *parent = nullptr);
    ~TFMain() override;

    // The command table ActnLstMain: the form's actions, in their declared order.
    QObject *ActnLstMain = nullptr;
    QList<QAction *> Commands() const;

    // What the three file commands ask of their dialogs; each keeps its last file name.
    FileDialogSettings AFileOpenDialog;
    FileDialogSettings AFileSaveAsDialog;
    FileDialogSettings AAddFileDialog;

    // The File menu's separator.
    QAction *N2 = nullptr;

    // The menu renderer that draws MainMenuMainForm.
    TItemDrawer *ItemDrawerMain = nullptr;

    // The package this window edits.
    PackageDocument &document() const { return *FDocument; }
    // The window's About box, hidden until the About command shows it.
    TFAbout *aboutBox() const { return FAboutBox; }

    // Rebuilds the picture list from the document's package, as it is rebuilt whenever the
    // document resets its entries. A row selected before the rebuild counts as deselected: the
    // selection event reports it once, with Selected false.
    void RefreshItemList();

    // Event handlers.
    void FormCreate(QObject *Sender);
    void FormActivate(QObject *Sender);
    void ANewExecute(QObject *Sender);
    void AAboutExecute(QObject *Sender);
    // The standard file commands' handlers, run once the user has accepted the command's
    // dialog, with the names it returned.
    void AFileOpenAccept(QObject *Sender, const QStringList &Files);
    void ASaveExecute(QObject *Sender);
    void AFileSaveAsAccept(QObject *Sender, const QStringList &Files);
    void AAddFileAccept(QObject *Sender, const QStringList &Files);
    void AHelpContentsExecute(QObject *Sender);
    void PanelSplitterClick(QObject *Sender);
    void ListViewItemListSelectItem(QObject *Sender, int Item, bool Selected);
    void EditCopyrightExit(QObject *Sender);
    void EdPicNoExit(QObject *Sender);
    void GrpBoxVerExit(QObject *Sender);
    void ChkLstBoxProfilesExit(QObject *Sender);
    void SpdBtnCheckAllClick(QObject *Sender);
    void GrpBoxPropsExit(QObject *Sender);

signals:
    // Raised by ListViewItemListSelectItem for every selection event of the picture list.
    void pictureSelectionChanged(int item, bool selected);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setUpPictures();
    void setUpWindow();
    void fitClientArea();
    void setUpCommands();
    void setUpToolBar();
    void setUpMenu();
    void setUpSplitter();
    void setUpList();
    void setUpPanel();
    void setUpItemDrawer();
    void showCaption(const QString &caption);
    void connectCommands();
    void filterEvents();
    bool filterMenuEvent(QMenu *menu, QEvent *event);
    bool filterSplitterEvent(QEvent *event);

    // A standard file command: shows `dialog`, which keeps its last file name, and hands the
    // names the user accepted to `accept`. A command that works on the package's content
    // stores the panel's edit in progress first.
    using AcceptHandler = void (TFMain::*)(QObject *Sender, const QStringList &Files);
    enum class PendingEdit { Left, StoredFirst };
    void connectFileCommand(QAction *command, FileDialogSettings &dialog, AcceptHandler accept,
                            PendingEdit pendingEdit);

    // The one gate before the package is replaced or dropped: stores the panel's edit in
    // progress, then, with unsaved changes, asks whether to save them and saves on Yes.
    // False when the package must stay (Cancel, or a Save As dialog cancelled); raises when
    // the store or the save fails.
    bool maybeSave();

    // A save with a progress dialog on a long save, handed to the document.
    bool withSaveProgress(const std::function<bool(const SaveProgress &)> &save);
    // Adds the files through the document, with a progress dialog on a long add.
    void addPictureFiles(const QStringList &files);
    // Files dropped onto the window are added as Add picture adds the files it is given.
    void addDroppedFiles(const QStringList &files);

    PackageDocument *FDocument = nullptr;
    TFAbout *FAboutBox = nullptr;
    bool FActivatedOnce = false;
    bool FPlaced = false;
    bool FSplitterPressed = false;
    // The window's event filters, which call into it. Declared last, so that they go first,
    // while the rest of the window is still whole.
    EventFilters FEventFilters;
};

// The program's one main window.
extern TFMain *FMain;
