// The main window's frame: window settings, command table, menu, toolbar, status bar and
// the strip that hides and shows the properties panel; the handlers that link the picture list
// and the properties panel.

#include "ui/ZMRcreator_M.h"

#include "menus/ItemDrawer.h"
#include "platform/app/Application.h"
#include "platform/app/CommandShortcuts.h"
#include "platform/app/FileDrop.h"
#include "platform/app/Forms.h"
#include "platform/app/Hints.h"
#include "platform/app/Pictures.h"
#include "platform/core/EventFilter.h"
#include "platform/core/StringTable.h"
#include "platform/widgets/ToolBarStyle.h"
#include "ui/AccStatus.h"
#include "ui/PictureListView.h"
#include "ui/PropertiesPanel.h"
#include "ui/WindowStrings.h"
#include "ui/ZMRCreatorAbout.h"

#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>

TFMain *FMain = nullptr;

namespace {

// The window is laid out for 96 pixels per inch: the client area below the menu bar
// (toolbar, middle band, status bar) is 402 × 331 at the start and at the minimum size.
constexpr int ClientWidth = 402;
constexpr int ClientHeightBelowMenu = 331;
constexpr int ToolBarHeight = 29;
constexpr int StatusBarHeight = 19;
constexpr QSize ToolButtonSize(23, 22);
constexpr int ToolBarSeparatorWidth = 8;
constexpr int ToolBarEdgeWidth = 2;
// The classic Windows desktop colour (system colour COLOR_BACKGROUND). Qt's palette has no
// desktop role, so the strip takes it from here.
const QColor DesktopBackgroundColor(0x3A, 0x6E, 0xA5);

} // namespace

TFMain::TFMain(QWidget *parent) : QMainWindow(parent), FDocument(new PackageDocument(this))
{
    // Counted among the application's forms before its creation handler runs.
    Screen::AddForm(this);
    setupUi(this);
    // Tab goes from the list into the panel, and from the panel's last control back to the list.
    GrpBoxProps->setTabOrderAfter(ListViewItemList);
    setUpCommands();
    setUpPictures();
    setUpMenu();
    setUpToolBar();
    setUpSplitter();
    setUpList();
    setUpPanel();
    setUpItemDrawer();
    setUpWindow();
    connectCommands();
    filterEvents();
    // A command's shortcut wins over the focused control's own use of the key (an edit
    // field's Ctrl+A, for one).
    new CommandShortcuts(this);
    connect(FDocument, &PackageDocument::captionChanged, this, &TFMain::showCaption);
    new FileDropTarget(this, Guarded([this](const QStringList &files) { addDroppedFiles(files); }));
    FormCreate(this);
    // Sized once the menu renderer has given the menu bar the font its captions are drawn in
    // (at FormCreate), so that the bar is measured in that font only.
    fitClientArea();
    resize(minimumSize());
    // Made last, so that the window's own set-up (its hints, for one) leaves the box alone.
    FAboutBox = new TFAbout(this);
}

TFMain::~TFMain()
{
    if (FMain == this)
        FMain = nullptr;
}

void TFMain::setUpPictures()
{
    setWindowIcon(Pictures::Icon(QStringLiteral("WindowIcon")));
    // Each command's picture is named after the command.
    for (QAction *command : Commands())
        command->setIcon(Pictures::Icon(command->objectName()));
}

QList<QAction *> TFMain::Commands() const
{
    return ActnLstMain->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
}

void TFMain::setUpWindow()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);

    // Every widget and command that the layout gives a "short|long" hint shows it.
    for (QWidget *widget : findChildren<QWidget *>()) {
        const QVariant hint = widget->property("hint");
        if (hint.isValid())
            ApplyHint(widget, hint.toString());
    }

    // The window shows New's caption from its first showing. Set here rather than by the first
    // activation (which runs New), it spares that activation a title change, which would wait
    // for the X server while the server is still drawing the first picture.
    setWindowTitle(WindowCaption(LoadStr(SNewPackageName), false));

    ListViewItemList->setFocus(Qt::OtherFocusReason);
}

void TFMain::fitClientArea()
{
    // Qt sizes the window without its frame, so the layout's client area is what is fixed
    // here: 402 wide, and the menu bar plus 331 high. The window's layout gives the menu bar
    // its height for the window's width, which in some styles differs from its size hint.
    // That height follows the font the bar's items are measured in; a window at its minimum
    // size stays there.
    int menuBarHeight = MainMenuMainForm->heightForWidth(ClientWidth);
    if (menuBarHeight < 0)
        menuBarHeight = MainMenuMainForm->sizeHint().height();
    const QSize clientSize(ClientWidth, menuBarHeight + ClientHeightBelowMenu);
    const bool atMinimum = size() == minimumSize();
    setMinimumSize(clientSize);
    if (atMinimum)
        resize(clientSize);
}

void TFMain::setUpCommands()
{
    // The command table owns the form's actions, which the form makes in their declared order
    // as the window's only direct QAction children.
    const QList<QAction *> commands = findChildren<QAction *>(QString(),
                                                              Qt::FindDirectChildrenOnly);
    ActnLstMain = new QObject(this);
    ActnLstMain->setObjectName(QStringLiteral("ActnLstMain"));
    for (QAction *command : commands) {
        command->setParent(ActnLstMain);
        ApplyHint(command, command->property("hint").toString());
        command->setShortcutContext(Qt::WindowShortcut);
        // Added to the window itself, so that a shortcut works wherever the focus is in it.
        addAction(command);
    }
    // Remove picture has no handler and stays disabled; the others are always enabled.
    ARemFile->setEnabled(false);

    AFileOpenDialog.mode = FileDialogSettings::Mode::Open;
    AFileOpenDialog.title = QStringLiteral("Открыть");
    AFileOpenDialog.filter = QStringLiteral("Графические пакеты (*.zmr)|*.zmr");

    AFileSaveAsDialog.mode = FileDialogSettings::Mode::Save;
    AFileSaveAsDialog.title = QStringLiteral("Сохранить как...");
    AFileSaveAsDialog.filter = QStringLiteral("Графические пакеты (*.zmr)|*.zmr");
    AFileSaveAsDialog.defaultExtension = QStringLiteral("zmr");

    AAddFileDialog.mode = FileDialogSettings::Mode::OpenMany;
    AAddFileDialog.title = QStringLiteral("Добавить картинку");
    AAddFileDialog.filter = QStringLiteral("Графические файлы-патчи (*.wlt)|*.wlt");
    // A typed name without an extension is looked up with ".wlt" appended.
    AAddFileDialog.defaultExtension = QStringLiteral("wlt");
}

void TFMain::setUpMenu()
{
    // The File menu's separator is its fifth item. It carries no text: Qt would print it.
    N2 = N1->actions().at(4);
    N2->setObjectName(QStringLiteral("N2"));

    // F10 opens the first menu, as on the desktops the program runs on (Alt alone highlights
    // the menu bar, as Qt does by itself).
    auto *openMenu = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(openMenu, &QShortcut::activated, this,
            [this] { MainMenuMainForm->setActiveAction(N1->menuAction()); });
}

void TFMain::setUpToolBar()
{
    auto *style = new ToolBarStyle(ToolBarSeparatorWidth, ToolBarEdgeWidth);
    style->setParent(this); // outlives the toolbar's widgets, which are deleted before it
    ToolBarMain->setStyle(style);
    ToolBarMain->setFixedHeight(ToolBarHeight);

    // Each position takes its name from the form: a command's button the name its command
    // carries, a separator the next of the toolbar's separator names.
    const QStringList separatorNames = ToolBarMain->property("separatorNames").toStringList();
    qsizetype separators = 0;
    for (QAction *position : ToolBarMain->actions()) {
        QWidget *item = ToolBarMain->widgetForAction(position);
        item->setObjectName(position->isSeparator()
                                ? separatorNames.value(separators++)
                                : position->property("toolButtonName").toString());
        item->setStyle(style);
        if (position->isSeparator()) {
            item->setFixedWidth(ToolBarSeparatorWidth);
            continue;
        }
        item->setFixedSize(ToolButtonSize);
        item->setCursor(Qt::PointingHandCursor);
        // A command chosen from the toolbar leaves the focus where it was.
        item->setFocusPolicy(Qt::NoFocus);
    }

    AccStatusBarMainForm->setFixedHeight(StatusBarHeight);
}

void TFMain::setUpSplitter()
{
    QPalette palette = PanelSplitter->palette();
    palette.setColor(QPalette::Window, DesktopBackgroundColor);
    PanelSplitter->setPalette(palette);
}

void TFMain::setUpItemDrawer()
{
    // The main menu is drawn by the renderer in the system's colours and menu font.
    ItemDrawerMain = new TItemDrawer(this);
    ItemDrawerMain->setObjectName(QStringLiteral("ItemDrawerMain"));
    ItemDrawerMain->Menus().append(QStringLiteral("MainMenuMainForm"));
    TFont &font = ItemDrawerMain->Font();
    font.Font = QFont(QStringLiteral("MS Sans Serif"));
    font.Font.setPixelSize(11);
    font.Color = clWindowText;
    ItemDrawerMain->SetUseSystemColors(true);
    ItemDrawerMain->SetUseSystemFont(true);
    ItemDrawerMain->SetImageShadows(true);
    ItemDrawerMain->SetCheckboxRect(true);
    ItemDrawerMain->SetRadioRect(false);
    ItemDrawerMain->SetDrawDisabledSelRect(true);
}

void TFMain::FormCreate(QObject * /*Sender*/)
{
    ItemDrawerMain->Attach();
}

void TFMain::connectCommands()
{
    // The commands that run their handler at once.
    using Handler = void (TFMain::*)(QObject * Sender);
    const std::pair<QAction *, Handler> executed[] = {
        {ANew, &TFMain::ANewExecute},
        {ASave, &TFMain::ASaveExecute},
        {AHelpContents, &TFMain::AHelpContentsExecute},
        {AAbout, &TFMain::AAboutExecute},
    };
    // Clang 14 cannot capture structured bindings, hence the pair's members by name.
    for (const auto &commandAndHandler : executed) {
        QAction *command = commandAndHandler.first;
        const Handler handler = commandAndHandler.second;
        connect(command, &QAction::triggered, this,
                Guarded([this, command, handler] { (this->*handler)(command); }));
    }
    // The standard file commands: their dialog first, the accept handler once it is accepted.
    connectFileCommand(AFileOpen, AFileOpenDialog, &TFMain::AFileOpenAccept, PendingEdit::Left);
    connectFileCommand(AFileSaveAs, AFileSaveAsDialog, &TFMain::AFileSaveAsAccept,
                       PendingEdit::StoredFirst);
    connectFileCommand(AAddFile, AAddFileDialog, &TFMain::AAddFileAccept, PendingEdit::StoredFirst);
    // The exit command closes the main window, which ends the program.
    connect(AFileExit, &QAction::triggered, this, &QWidget::close);
}

void TFMain::filterEvents()
{
    // Every filter runs inside the exception guard; one that raises stops its event.
    const auto filter = [this](QObject *watched, auto handler) {
        FilterEvents(watched, FEventFilters, Guarded(std::move(handler)));
    };
    filter(MainMenuMainForm, [this](QObject *, QEvent *event) {
        if (event->type() == QEvent::Resize)
            fitClientArea();
        return false;
    });
    for (QMenu *menu : {N1, N3, N6}) {
        filter(menu,
               [this, menu](QObject *, QEvent *event) { return filterMenuEvent(menu, event); });
    }
    filter(PanelSplitter, [this](QObject *, QEvent *event) { return filterSplitterEvent(event); });
}

void TFMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Centred on the screen when it is first shown, frame included.
    if (!FPlaced && !event->spontaneous()) {
        FPlaced = true;
        if (const QScreen *screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

bool TFMain::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    // Qt reports every activation; the program acts on the first one only (the start-up),
    // not on the returns from dialogs and other applications.
    if (event->type() == QEvent::WindowActivate && !FActivatedOnce) {
        FActivatedOnce = true;
        FormActivate(this);
    }
    return handled;
}

bool TFMain::filterMenuEvent(QMenu *menu, QEvent *event)
{
    if (event->type() != QEvent::MouseMove)
        return false;
    // Qt shows the hints of enabled items only; a disabled item under the pointer shows its
    // hint too. Posted, so that it follows Qt's own emptying of the status bar.
    const QAction *item = menu->actionAt(static_cast<QMouseEvent *>(event)->position().toPoint());
    if (item && !item->isSeparator() && !item->isEnabled()) {
        QMetaObject::invokeMethod(
            AccStatusBarMainForm,
            [statusBar = AccStatusBarMainForm, hint = item->statusTip()] {
                statusBar->showMessage(hint);
            },
            Qt::QueuedConnection);
    }
    return false;
}

bool TFMain::filterSplitterEvent(QEvent *event)
{
    // A click is a press and a release of the left button, both on the strip.
    if (event->type() == QEvent::MouseButtonPress) {
        FSplitterPressed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool click = FSplitterPressed && mouse->button() == Qt::LeftButton
                           && PanelSplitter->rect().contains(mouse->position().toPoint());
        FSplitterPressed = false;
        if (click)
            PanelSplitterClick(PanelSplitter);
    }
    return false;
}

void TFMain::PanelSplitterClick(QObject * /*Sender*/)
{
    const bool panelShown = !GrpBoxProps->isHidden();
    PanelSplitter->setText(panelShown ? QStringLiteral(">") : QStringLiteral("<"));
    GrpBoxProps->setVisible(!panelShown);
}

void TFMain::setUpList()
{
    ListViewItemList->setDocument(FDocument);
    connect(ListViewItemList, &PictureListView::rowSelectionChanged, this,
            Guarded([this](int row, bool selected) {
                ListViewItemListSelectItem(ListViewItemList, row, selected);
            }));
}

void TFMain::setUpPanel()
{
    const auto handler = [this](void (TFMain::*method)(QObject * Sender)) {
        return [this, method](QObject *sender) { (this->*method)(sender); };
    };
    GrpBoxProps->attach(FDocument,
                        {
                            .editCopyrightExit = handler(&TFMain::EditCopyrightExit),
                            .edPicNoExit = handler(&TFMain::EdPicNoExit),
                            .grpBoxVerExit = handler(&TFMain::GrpBoxVerExit),
                            .chkLstBoxProfilesExit = handler(&TFMain::ChkLstBoxProfilesExit),
                            .spdBtnCheckAllClick = handler(&TFMain::SpdBtnCheckAllClick),
                            .grpBoxPropsExit = handler(&TFMain::GrpBoxPropsExit),
                        });
}

void TFMain::RefreshItemList()
{
    ListViewItemList->rebuild();
}

// The selection of the picture list decides what the properties panel edits: the selected
// picture, or the package when none is selected. Each store of the panel goes to the picture
// selected at that moment.

void TFMain::ListViewItemListSelectItem(QObject * /*Sender*/, int Item, bool Selected)
{
    if (Selected)
        GrpBoxProps->showPicture(Item);
    else
        GrpBoxProps->showPackage();
    emit pictureSelectionChanged(Item, Selected);
}

void TFMain::EditCopyrightExit(QObject * /*Sender*/)
{
    GrpBoxProps->storeAuthor();
}

void TFMain::EdPicNoExit(QObject * /*Sender*/)
{
    GrpBoxProps->storePictureNumber(ListViewItemList->selectedRow());
}

void TFMain::GrpBoxVerExit(QObject * /*Sender*/)
{
    GrpBoxProps->storeVersion();
}

void TFMain::ChkLstBoxProfilesExit(QObject * /*Sender*/)
{
    GrpBoxProps->storeActivity(ListViewItemList->selectedRow());
}

void TFMain::SpdBtnCheckAllClick(QObject *Sender)
{
    GrpBoxProps->checkAll();
    // The button takes no focus, so no exit would ever store the ticks it shows when the
    // focus is elsewhere: it stores them at once, as leaving the activity controls does.
    ChkLstBoxProfilesExit(Sender);
}

void TFMain::GrpBoxPropsExit(QObject * /*Sender*/)
{
    // The list shows what was stored already; the row is let go, as Esc lets it go, and the
    // list keeps its place, so that the next arrow key goes on from that row.
    ListViewItemList->clearSelection();
}
