// The main window's frame: start-up state, command table, menu, toolbar, hints, status bar,
// the strip, the aligned areas and the properties panel's layout.

#include "platform/widgets/ViewFocusMark.h"
#include "support/MainWindowFixture.h"
#include "ui/AccStatus.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

using namespace MainWindowFixture;

namespace {

// Finds a widget anywhere below the main window by object name; the search is recursive, so panel
// controls nested in group boxes are found too. Returns null when nothing matches, and the name is
// read as Latin-1, so only ASCII names work.
QWidget *child(const char *name)
{
    return FMain->findChild<QWidget *>(QString::fromLatin1(name));
}

// Looks up a command by object name with a recursive search, so actions owned by the action list
// rather than by the window itself are found; null if absent.
QAction *command(const QString &name)
{
    return FMain->findChild<QAction *>(name);
}

// The centre in the widget's own coordinates, which is what QTest mouse calls expect when given
// that widget.
QPoint centreOf(const QWidget *widget)
{
    return widget->rect().center();
}

// True also when the focus sits in a child of the widget, such as a spin box's inner editor or a
// view's viewport; false when no widget has the focus.
bool holdsFocus(const QWidget *widget)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

// Goes through the accessibility layer rather than accessibleName(), so a name the interface
// derives from a tooltip or label counts; gives an empty string when no interface exists.
QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

} // namespace

// Each slot runs against the main window the MainWindowTest base provides as FMain; slots that
// change focus, open menus or resize leave that state for the base to clear or, where they close
// the window, restore it themselves.
class TestMainFrame : public MainWindowTest
{
    Q_OBJECT

private slots:
    void startUpState()
    {
        // The caption ends with the new document's name, the same text doc().fileName() gives
        // below.
        const QString caption = QStringLiteral("Korvel® ZMR Creator - Новый пакет");
        QCOMPARE(FMain->windowTitle(), caption);
        // The application's title must follow the window caption, so both are checked against one
        // string.
        QCOMPARE(TApplication::instance()->Title(), caption);
        QCOMPARE(FMain->objectName(), QStringLiteral("FMain"));
        // At start the focus is in the picture list, even though it has no rows.
        QVERIFY(holdsFocus(FMain->ListViewItemList));
        QVERIFY(FMain->GrpBoxProps->isVisible());
        // The strip shows "<" while the panel is open and ">" while it is closed, as the strip
        // test toggles.
        QCOMPARE(FMain->PanelSplitter->text(), QStringLiteral("<"));
        QVERIFY(doc().package());
        QCOMPARE(pack().Header.Count, 0u);
        QCOMPARE(FMain->ListViewItemList->model()->rowCount(), 0);
        QCOMPARE(doc().fileName(), QStringLiteral("Новый пакет"));
        // A fresh document starts unmodified, so closing at once asks nothing.
        QVERIFY(!doc().modified());
        QVERIFY(FDialogs->messageBoxes.isEmpty());
        QVERIFY(!FMain->windowIcon().isNull());
        QVERIFY(!FAbout->isVisible());
        QCOMPARE(FMain->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(FMain->font().pointSize(), 8);
        // The window background takes the application's button colour, not its window colour.
        QCOMPARE(FMain->palette().color(QPalette::Window),
                 QApplication::palette().color(QPalette::Button));
        // The window is centred on its screen.
        const QPoint offCentre = FMain->frameGeometry().center()
                                 - FMain->screen()->availableGeometry().center();
        // Halving odd sizes can leave the centres a pixel apart per axis; a Manhattan length of 2
        // allows one pixel each way.
        QVERIFY2(offCentre.manhattanLength() <= 2, "the window is not centred");
    }

    // The empty list has the focus at the start, and shows it; leaving it takes the mark away.
    void listShowsItsFocusWhenEmpty()
    {
        QTreeView *list = FMain->ListViewItemList;
        // The focus mark lives in the viewport, which is why it is searched there and not in the
        // view.
        const auto *mark = list->viewport()->findChild<ViewFocusMark *>();
        QVERIFY(mark);
        QVERIFY(holdsFocus(list));
        QVERIFY(mark->isMarking());
        // A picture of the marked state, to compare once the mark should be gone.
        const QImage focused = list->viewport()->grab().toImage();
        // Tab is sent to the current focus widget, which may be the viewport rather than the view.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(!holdsFocus(list));
        QVERIFY(!mark->isMarking());
        // Repaint happens later through the event loop, so the comparison is retried until the
        // image differs from the focused one.
        QTRY_VERIFY(list->viewport()->grab().toImage() != focused);
    }

    // F10 opens the first menu wherever the focus is in the window, the list's as a field's.
    void f10OpensTheMenu_data()
    {
        // Each row names a widget by object name that gets the focus before F10.
        QTest::addColumn<QString>("focusName");
        QTest::newRow("list") << "ListViewItemList";
        QTest::newRow("author edit") << "EditCopyright";
        QTest::newRow("profiles") << "ChkLstBoxProfiles";
    }
    // F10 must open N1 as the active popup and make its title the menu bar's active action,
    // whichever of the three widgets has the focus.
    void f10OpensTheMenu()
    {
        QFETCH(QString, focusName);
        // child() takes a C string, hence the Latin-1 conversion.
        QWidget *focus = child(focusName.toLatin1().constData());
        focus->setFocus();
        // setFocus can take effect only once the window is active, so the check is retried.
        QTRY_VERIFY(holdsFocus(focus));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QTRY_COMPARE(QApplication::activePopupWidget(), FMain->N1);
        QCOMPARE(FMain->MainMenuMainForm->activeAction(), FMain->N1->menuAction());
        // The menu is closed again so no popup is left open for the next test.
        QTest::keyClick(FMain->N1, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    // The aligned areas at the start size: toolbar 29, status bar 19, panel 141, strip 12,
    // the list 249 × 283 filling the rest; the start size is also the minimum.
    void areasAtStartSize()
    {
        // The start sizes add up: width 402 = panel 141 + strip 12 + list 249, and height below
        // the menu bar 331 = toolbar 29 + band 283 + status bar 19.
        QCOMPARE(FMain->ToolBarMain->height(), 29);
        QCOMPARE(FMain->AccStatusBarMainForm->height(), 19);
        QCOMPARE(FMain->width(), 402);
        QCOMPARE(FMain->height(), FMain->MainMenuMainForm->height() + 331);
        // With the minimum equal to the start size, the window cannot shrink below this layout.
        QCOMPARE(FMain->minimumSize(), FMain->size());

        const QRect list = FMain->ListViewItemList->geometry();
        QCOMPARE(list.size(), QSize(249, 283));
        // Panel, strip and list share one top and the band's height of 283.
        QCOMPARE(FMain->GrpBoxProps->geometry(), QRect(0, list.top(), 141, 283));
        QCOMPARE(FMain->PanelSplitter->geometry(), QRect(141, list.top(), 12, 283));
        // The list begins where the strip ends: 141 + 12 = 153.
        QCOMPARE(list.left(), 153);
        // The band lies between the toolbar and the status bar.
        const QPoint bandTop = FMain->ListViewItemList->mapTo(FMain, QPoint(0, 0));
        // QRect::bottom() is the last row inside the rectangle, so the band starts one pixel below
        // it.
        QCOMPARE(bandTop.y(), FMain->ToolBarMain->geometry().bottom() + 1);
        QCOMPARE(FMain->AccStatusBarMainForm->geometry().top(), bandTop.y() + 283);
    }

    void areasFollowResizes()
    {
        const QSize start = FMain->size();
        FMain->resize(start + QSize(200, 100));
        // Only the list takes extra room: 249 + 200 = 449 wide and 283 + 100 = 383 high; layout is
        // applied through the event loop, hence the retry.
        QTRY_COMPARE(FMain->ListViewItemList->size(), QSize(449, 383));
        // Panel and strip keep their widths and only grow in height.
        QCOMPARE(FMain->GrpBoxProps->size(), QSize(141, 383));
        QCOMPARE(FMain->PanelSplitter->size(), QSize(12, 383));
        QCOMPARE(FMain->ToolBarMain->width(), start.width() + 200);

        // A request below the minimum is clamped, so the window returns to its start size.
        FMain->resize(100, 100);
        QTRY_COMPARE(FMain->size(), start);
        QCOMPARE(FMain->ListViewItemList->size(), QSize(249, 283));
    }

    void strip()
    {
        // Kept to check that reopening the panel restores the list exactly.
        const QRect listAtStart = FMain->ListViewItemList->geometry();
        // Kept to check that a click outside the strip runs no command that replaces the package.
        const TGraphicPack *package = doc().package();

        QTest::mouseClick(FMain->PanelSplitter, Qt::LeftButton, {}, centreOf(FMain->PanelSplitter));
        QVERIFY(FMain->GrpBoxProps->isHidden());
        QCOMPARE(FMain->PanelSplitter->text(), QStringLiteral(">"));
        // Closing the panel slides the strip to the left edge and the list widens by the panel's
        // 141 pixels, 249 + 141 = 390, starting right after the strip at 12.
        QTRY_COMPARE(FMain->PanelSplitter->x(), 0);
        QCOMPARE(FMain->ListViewItemList->geometry(), QRect(12, listAtStart.top(), 249 + 141, 283));

        QTest::mouseClick(FMain->PanelSplitter, Qt::LeftButton, {}, centreOf(FMain->PanelSplitter));
        QVERIFY(FMain->GrpBoxProps->isVisible());
        QCOMPARE(FMain->PanelSplitter->text(), QStringLiteral("<"));
        QTRY_COMPARE(FMain->ListViewItemList->geometry(), listAtStart);
        QCOMPARE(FMain->PanelSplitter->x(), 141);

        // A press that ends outside the strip is no click; the package stays the same.
        QTest::mousePress(FMain->PanelSplitter, Qt::LeftButton, {}, centreOf(FMain->PanelSplitter));
        QTest::mouseRelease(FMain->PanelSplitter, Qt::LeftButton, {}, QPoint(-20, 5));
        QVERIFY(FMain->GrpBoxProps->isVisible());
        QCOMPARE(doc().package(), package);

        // The strip is styled as a clickable element: pointing-hand cursor and a bold 10-point
        // font.
        QCOMPARE(FMain->PanelSplitter->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(FMain->PanelSplitter->font().bold());
        QCOMPARE(FMain->PanelSplitter->font().pointSize(), 10);
        // Tooltip and status tip carry the same text, which is what the status bar shows when the
        // pointer rests on the strip.
        QCOMPARE(FMain->PanelSplitter->toolTip(),
                 QStringLiteral("Скрыть/показать панель параметров"));
        QCOMPARE(FMain->PanelSplitter->statusTip(),
                 QStringLiteral("Скрыть/показать панель параметров"));
    }

    // clang-format off
    void commandTable_data()
    {
        // Columns give, for each command, its object name, menu text with accelerator, category
        // property, shortcut in portable form, short tip, long status hint, enabled state at start
        // and its menu item name property.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("menuItemName");

        // The menu item names N8 to N15 and N4 are kept as a property on each action, not as
        // separate menu objects.
        QTest::newRow("ANew") << "ANew" << "&Новый пакет" << "File" << "Ctrl+N" << "Новый пакет"
                              << "Создать новый пустой пакет" << true << "N8";
        QTest::newRow("AFileOpen") << "AFileOpen" << "&Открыть..." << "File" << "Ctrl+O"
                                   << "Открыть" << "Открыть существующий пакет" << true << "N9";
        QTest::newRow("ASave") << "ASave" << "&Сохранить" << "File" << "Ctrl+S" << "Сохранить"
                               << "Сохранить изменения в пакете" << true << "N10";
        QTest::newRow("AFileSaveAs") << "AFileSaveAs" << "Сохранить &как..." << "File" << "F12"
                                     << "Сохранить как" << "Сохранить файл с новым именем" << true
                                     << "N11";
        QTest::newRow("AFileExit") << "AFileExit" << "&Выход" << "File" << "Alt+F4" << "Выход"
                                   << "Выход из программы" << true << "N12";
        QTest::newRow("AHelpContents") << "AHelpContents" << "&Содержание" << "Help" << "F1"
                                       << "Содержание" << "Содержание справочной системы" << true
                                       << "N4";
        // An empty shortcut string parses to an empty key sequence, which also prints back as
        // empty.
        QTest::newRow("AAbout") << "AAbout" << "О программе..." << "Help" << "" << "О программе"
                                << "Информация о программе, версии, разработчике и т.д." << true
                                << "N15";
        QTest::newRow("AAddFile") << "AAddFile" << "&Добавить картинку..." << "Commands" << "Ctrl+A"
                                  << "Добавить картинку" << "Добавить картинку в пакет" << true
                                  << "N13";
        // The only command expected to be disabled at start, when the package holds no pictures.
        QTest::newRow("ARemFile") << "ARemFile" << "&Удалить картинку..." << "Commands" << "Ctrl+R"
                                  << "Удалить картинку" << "Удалить картинку из пакета" << false
                                  << "N14";
    }
    // clang-format on
    void commandTable()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, category);
        QFETCH(QString, shortcut);
        QFETCH(QString, tip);
        QFETCH(QString, status);
        QFETCH(bool, enabled);
        QFETCH(QString, menuItemName);

        // A missing action makes QVERIFY end the row before any member access on null.
        QAction *action = command(name);
        QVERIFY(action);
        // Every command is owned by the action list, not directly by the window.
        QCOMPARE(action->parent(), FMain->ActnLstMain);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->property("category").toString(), category);
        // The portable form is what the table holds; the native form checked next is what a user
        // sees.
        QCOMPARE(action->shortcut(),
                 QKeySequence::fromString(shortcut, QKeySequence::PortableText));
        // What the menu shows, with Qt's Russian translation loaded.
        QCOMPARE(action->shortcut().toString(QKeySequence::NativeText), shortcut);
        // A window-wide context lets a shortcut fire whatever child has the focus, which
        // shortcutsActEverywhere relies on.
        QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
        QCOMPARE(action->toolTip(), tip);
        QCOMPARE(action->statusTip(), status);
        QCOMPARE(action->isEnabled(), enabled);
        QCOMPARE(action->property("menuItemName").toString(), menuItemName);
        // An icon must render at the 16×16 size the menu and toolbar use.
        QVERIFY(!action->icon().pixmap(16, 16).isNull());
    }

    void commandTableOrder()
    {
        // The order in which Commands() lists the actions is the order of the command table's
        // rows.
        const QList<QAction *> expected = {FMain->ANew,      FMain->AFileOpen,
                                           FMain->ASave,     FMain->AFileSaveAs,
                                           FMain->AFileExit, FMain->AHelpContents,
                                           FMain->AAbout,    FMain->AAddFile,
                                           FMain->ARemFile};
        QCOMPARE(FMain->Commands(), expected);
        QCOMPARE(FMain->ActnLstMain->objectName(), QStringLiteral("ActnLstMain"));
    }

    void menu()
    {
        QMenuBar *bar = FMain->MainMenuMainForm;
        // The window's own menu bar is this named bar, not a second one.
        QCOMPARE(FMain->menuBar(), bar);
        QCOMPARE(bar->objectName(), QStringLiteral("MainMenuMainForm"));
        const QList<QAction *> top = {FMain->N1->menuAction(), FMain->N3->menuAction(),
                                      FMain->N6->menuAction()};
        // The bar holds exactly three menus, in this order.
        QCOMPARE(bar->actions(), top);
        QCOMPARE(FMain->N1->title(), QStringLiteral("&Файл"));
        QCOMPARE(FMain->N3->title(), QStringLiteral("&Действия"));
        QCOMPARE(FMain->N6->title(), QStringLiteral("&Справка"));

        const QList<QAction *> file = {FMain->ANew,        FMain->AFileOpen, FMain->ASave,
                                       FMain->AFileSaveAs, FMain->N2,        FMain->AFileExit};
        QCOMPARE(FMain->N1->actions(), file);
        // N2 is the only separator in the File menu, between the save commands and Exit.
        QVERIFY(FMain->N2->isSeparator());
        QCOMPARE(FMain->N2->objectName(), QStringLiteral("N2"));
        // With collapsing off, Qt never hides this separator at a menu's edge or beside another
        // separator.
        QVERIFY(!FMain->N1->separatorsCollapsible());
        const QList<QAction *> actions = {FMain->AAddFile, FMain->ARemFile};
        QCOMPARE(FMain->N3->actions(), actions);
        const QList<QAction *> help = {FMain->AHelpContents, FMain->AAbout};
        QCOMPARE(FMain->N6->actions(), help);
    }

    // clang-format off
    void toolBar_data()
    {
        // Each row gives the item's index in the toolbar, its object name, the command it triggers
        // and the accessible name expected.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("commandName");  // empty: a separator
        QTest::addColumn<QString>("accessibleText");

        // Separators have object names too and begin, split and end the button groups; the names
        // do not run in index order, ToolButton9 comes before ToolButton8.
        QTest::newRow("1") << 0 << "ToolButton12" << "" << "";
        QTest::newRow("2") << 1 << "ToolButton1" << "ANew" << "Новый пакет";
        QTest::newRow("3") << 2 << "ToolButton2" << "AFileOpen" << "Открыть";
        QTest::newRow("4") << 3 << "ToolButton3" << "ASave" << "Сохранить";
        QTest::newRow("5") << 4 << "ToolButton4" << "AFileSaveAs" << "Сохранить как";
        QTest::newRow("6") << 5 << "ToolButton5" << "" << "";
        QTest::newRow("7") << 6 << "ToolButton6" << "AAddFile" << "Добавить картинку";
        QTest::newRow("8") << 7 << "ToolButton7" << "ARemFile" << "Удалить картинку";
        QTest::newRow("9") << 8 << "ToolButton9" << "" << "";
        QTest::newRow("10") << 9 << "ToolButton8" << "AAbout" << "О программе";
        QTest::newRow("11") << 10 << "ToolButton10" << "" << "";
        QTest::newRow("12") << 11 << "ToolButton11" << "AFileExit" << "Выход";
    }
    // clang-format on
    void toolBar()
    {
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(QString, commandName);
        QFETCH(QString, accessibleText);

        QToolBar *toolBar = FMain->ToolBarMain;
        QVERIFY(!toolBar->isMovable());
        QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // Twelve items: eight buttons and four separators, as the data rows list.
        QCOMPARE(toolBar->actions().size(), 12);

        QAction *action = toolBar->actions().at(position);
        // A toolbar gives a widget for separators as well as for buttons, so both have an object
        // name.
        QWidget *item = toolBar->widgetForAction(action);
        QCOMPARE(item->objectName(), name);
        // The items follow each other without gaps from the left edge line on.
        int x = 2;
        for (int i = 0; i < position; ++i)
            x += toolBar->widgetForAction(toolBar->actions().at(i))->width();
        QCOMPARE(item->x(), x);

        if (commandName.isEmpty()) {
            QVERIFY(action->isSeparator());
            // Separators are 8 pixels wide and have no command to check further.
            QCOMPARE(item->width(), 8);
            return;
        }
        auto *button = qobject_cast<QToolButton *>(item);
        QVERIFY(button);
        // The button is bound to the command itself, so its state and text follow the action.
        QCOMPARE(button->defaultAction(), command(commandName));
        QCOMPARE(button->size(), QSize(23, 22));
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        // Buttons never take the focus, so clicking one leaves the focus where it was, as
        // toolBarCommandLeavesFocus checks.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        // The disabled remove command leaves its button disabled too.
        QCOMPARE(button->isEnabled(), command(commandName)->isEnabled());
        // The accessible name matches the command's short tip.
        QCOMPARE(accessibleName(button), accessibleText);
    }

    void noToolBarButtonForHelpContents()
    {
        // widgetForAction gives null for an action not on the toolbar, so the help command has a
        // menu item but no button.
        QVERIFY(!FMain->ToolBarMain->widgetForAction(FMain->AHelpContents));
    }

    // The status bar shows the long part of the hint under the mouse pointer and is emptied
    // when the pointer leaves it for something without a hint.
    void hintsInStatusBar()
    {
        QStatusBar *status = FMain->AccStatusBarMainForm;
        QCOMPARE(FMain->statusBar(), status);
        auto *newButton = qobject_cast<QToolButton *>(child("ToolButton1"));
        // The tooltip is the short text; the status bar must show the longer status hint instead.
        QCOMPARE(newButton->toolTip(), QStringLiteral("Новый пакет"));

        QTest::mouseMove(newButton, centreOf(newButton));
        // Status tips arrive through events after the move, so the message is polled.
        QTRY_COMPARE(status->currentMessage(), QStringLiteral("Создать новый пустой пакет"));
        // The list viewport has no hint, so moving onto it empties the bar.
        QTest::mouseMove(FMain->ListViewItemList->viewport(), QPoint(100, 100));
        QTRY_COMPARE(status->currentMessage(), QString());
        QTest::mouseMove(FMain->PanelSplitter, centreOf(FMain->PanelSplitter));
        // The strip's hint replaces the empty message.
        QTRY_COMPARE(status->currentMessage(), QStringLiteral("Скрыть/показать панель параметров"));
    }

    // The highlighted menu item's long hint; a separator has none.
    // clang-format off
    void hintsOfMenuItems_data()
    {
        // Each row opens the menu with the given object name and hovers the item with the given
        // object name.
        QTest::addColumn<QString>("menuName");
        QTest::addColumn<QString>("itemName");
        QTest::addColumn<QString>("status");

        QTest::newRow("Открыть") << "N1" << "AFileOpen" << "Открыть существующий пакет";
        QTest::newRow("Выход") << "N1" << "AFileExit" << "Выход из программы";
        // Hovering a separator clears the bar.
        QTest::newRow("separator") << "N1" << "N2" << "";
        // A disabled item still shows its long hint.
        QTest::newRow("Удалить картинку (disabled)")
            << "N3" << "ARemFile" << "Удалить картинку из пакета";
        QTest::newRow("О программе") << "N6" << "AAbout"
                                     << "Информация о программе, версии, разработчике и т.д.";
    }
    // clang-format on
    void hintsOfMenuItems()
    {
        QFETCH(QString, menuName);
        QFETCH(QString, itemName);
        QFETCH(QString, status);

        QStatusBar *statusBar = FMain->AccStatusBarMainForm;
        QMenuBar *bar = FMain->MainMenuMainForm;
        auto *menu = FMain->findChild<QMenu *>(menuName);
        // Clicking the menu's title on the bar opens it as a popup.
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(menu->menuAction()).center());
        // Mouse moves are only sent once the popup is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // Starts from an item with another hint, so that a change shows.
        QAction *first = menu->actions().first();
        QAction *item = FMain->findChild<QAction *>(itemName);
        QVERIFY(first != item);
        // A seeded message shows whether the bar was changed or merely left as it was.
        statusBar->showMessage(QStringLiteral("before"));
        // Several one-pixel steps across the first item give the menu a run of distinct pointer
        // positions before the hint is read.
        for (int step = 0; step < 8; ++step)
            QTest::mouseMove(menu, menu->actionGeometry(first).center() + QPoint(step, 0));
        // The first item's hint shows, so the later change comes from the target item.
        QTRY_COMPARE(statusBar->currentMessage(), first->statusTip());
        QTest::mouseMove(menu, menu->actionGeometry(item).center());
        QTRY_COMPARE(statusBar->currentMessage(), status);
        // Closing the menu leaves no popup behind for the next row.
        menu->close();
    }

    // A command's shortcut reaches it wherever the focus is in the window, an edit field's
    // own use of the key notwithstanding; a disabled command's shortcut does nothing.
    void shortcutsActEverywhere_data()
    {
        // Each row names the focused widget, the key, its modifiers, the command expected and how
        // often it should be triggered.
        QTest::addColumn<QString>("focusName");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("commandName");
        QTest::addColumn<int>("runs");

        // A line edit would use Ctrl+A to select all; the command must win instead, and the test
        // then checks nothing got selected.
        QTest::newRow("Ctrl+A in the author edit")
            << "EditCopyright" << int(Qt::Key_A) << int(Qt::ControlModifier) << "AAddFile" << 1;
        QTest::newRow("Ctrl+A in a spin edit")
            << "SpEditVerMaj" << int(Qt::Key_A) << int(Qt::ControlModifier) << "AAddFile" << 1;
        QTest::newRow("Ctrl+A in the list")
            << "ListViewItemList" << int(Qt::Key_A) << int(Qt::ControlModifier) << "AAddFile" << 1;
        QTest::newRow("F1 in the author edit")
            << "EditCopyright" << int(Qt::Key_F1) << int(Qt::NoModifier) << "AHelpContents" << 1;
        QTest::newRow("F12 in the profiles")
            << "ChkLstBoxProfiles" << int(Qt::Key_F12) << int(Qt::NoModifier) << "AFileSaveAs" << 1;
        QTest::newRow("Ctrl+S in the author edit")
            << "EditCopyright" << int(Qt::Key_S) << int(Qt::ControlModifier) << "ASave" << 1;
        // Ctrl+R belongs to the disabled remove command, so zero triggers are expected.
        QTest::newRow("Ctrl+R does nothing")
            << "EditCopyright" << int(Qt::Key_R) << int(Qt::ControlModifier) << "ARemFile" << 0;
    }
    void shortcutsActEverywhere()
    {
        QFETCH(QString, focusName);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, commandName);
        QFETCH(int, runs);

        // The focus goes to the widget named in the row before the key is sent.
        QWidget *focus = child(focusName.toLatin1().constData());
        focus->setFocus();
        QTRY_VERIFY(holdsFocus(focus));
        // The author field's text is recorded so the test can see that no key reached it as
        // typing.
        const QString editText = panel().EditCopyright->text();
        QSignalSpy triggered(command(commandName), &QAction::triggered);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));

        // The exact count also catches a shortcut firing twice, for example through the window and
        // the field.
        QCOMPARE(triggered.size(), runs);
        // Triggering a command must not move the focus.
        QVERIFY(holdsFocus(focus));
        // Ctrl+A must not have selected the field's text as a side effect.
        QVERIFY(!panel().EditCopyright->hasSelectedText());
        QCOMPARE(panel().EditCopyright->text(), editText);
    }

    void toolBarCommandLeavesFocus()
    {
        panel().EditCopyright->setFocus();
        QTRY_VERIFY(panel().EditCopyright->hasFocus());
        // Counts triggers of the new command to prove exactly one click reached it.
        QSignalSpy triggered(FMain->ANew, &QAction::triggered);
        QWidget *newButton = child("ToolButton1");
        QTest::mouseClick(newButton, Qt::LeftButton, {}, centreOf(newButton));
        QCOMPARE(triggered.size(), 1);
        // Because toolbar buttons take no focus, the author field keeps it through the click.
        QVERIFY(panel().EditCopyright->hasFocus());
    }

    // With nothing unsaved, every way of closing closes at once (the questions asked when
    // something is unsaved are tested with the document).
    void exitClosesWithoutAsking_data()
    {
        // Each row names one way of closing: the command, the toolbar button or the key.
        QTest::addColumn<QString>("how");
        QTest::newRow("command") << "command";
        QTest::newRow("toolbar") << "toolbar";
        QTest::newRow("Alt+F4") << "Alt+F4";
    }
    void exitClosesWithoutAsking()
    {
        QFETCH(QString, how);
        // The version is changed and then the modified flag cleared, so closing must go by the
        // flag alone, not by values differing from the start's 1.0.
        doc().setVersion(7, 0);
        setDocModified(false);
        if (how == QLatin1String("command")) {
            FMain->AFileExit->trigger();
        } else if (how == QLatin1String("toolbar")) {
            QWidget *exitButton = child("ToolButton11");
            QTest::mouseClick(exitButton, Qt::LeftButton, {}, centreOf(exitButton));
        } else {
            // Alt+F4 is the exit command's window shortcut, so sending it to the list reaches the
            // command.
            QTest::keyClick(FMain->ListViewItemList, Qt::Key_F4, Qt::AltModifier);
        }
        // The window is hidden straight away, with no prompt keeping it open.
        QVERIFY(!FMain->isVisible());
        // No message box and no file dialog may have been asked for on the way out.
        QVERIFY(FDialogs->messageBoxes.isEmpty());
        QVERIFY(FDialogs->fileDialogs.isEmpty());
    }

    void destructionReleasesThePackage()
    {
        // A QPointer reads null once the document object is destroyed, which shows the window took
        // the document down with it.
        const QPointer<PackageDocument> document(&doc());
        QVERIFY(document->package());
        stopMainWindow();
        QVERIFY(!document);
        // After the stop, the main window pointer reads null as well.
        QVERIFY(!FMain);
        startMainWindow(); // for cleanup()
    }

    void statusBarClass()
    {
        // The status bar must be the TAccStatusBar subclass, not a plain QStatusBar.
        QVERIFY(qobject_cast<TAccStatusBar *>(FMain->AccStatusBarMainForm));
        QCOMPARE(FMain->AccStatusBarMainForm->objectName(), QStringLiteral("AccStatusBarMainForm"));
        // Controls may be placed in it.
        auto *label = new QLabel(QStringLiteral("x"), FMain->AccStatusBarMainForm);
        QCOMPARE(label->parentWidget(), FMain->AccStatusBarMainForm);
    }

    // Positions relative to the parent, as the panel's layout table gives them.
    // clang-format off
    void panelLayout_data()
    {
        // Each row gives a widget's object name, its parent's object name and its geometry within
        // that parent.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QRect>("geometry");

        // The picture box and the author box take the same rectangle; panelDesignValues shows only
        // the author box visible in package mode.
        QTest::newRow("GrpBoxPicProps") << "GrpBoxPicProps" << "GrpBoxProps" << QRect(5, 15, 131, 41);
        QTest::newRow("StaticTextBucks") << "StaticTextBucks" << "GrpBoxPicProps" << QRect(10, 18, 51, 18);
        QTest::newRow("EdPicNo") << "EdPicNo" << "GrpBoxPicProps" << QRect(65, 15, 56, 21);
        QTest::newRow("GrpBoxPackCopyright") << "GrpBoxPackCopyright" << "GrpBoxProps" << QRect(5, 15, 131, 41);
        QTest::newRow("EditCopyright") << "EditCopyright" << "GrpBoxPackCopyright" << QRect(5, 15, 121, 22);
        // The version box starts at 60 = 15 + 41 + 4, below the shared box with a 4-pixel gap.
        QTest::newRow("GrpBoxVer") << "GrpBoxVer" << "GrpBoxProps" << QRect(5, 60, 131, 46);
        QTest::newRow("SpEditVerMaj") << "SpEditVerMaj" << "GrpBoxVer" << QRect(10, 15, 46, 22);
        QTest::newRow("LblVerDot") << "LblVerDot" << "GrpBoxVer" << QRect(57, 20, 10, 24);
        QTest::newRow("SpEditVerMin") << "SpEditVerMin" << "GrpBoxVer" << QRect(70, 15, 46, 22);
        QTest::newRow("BvlBorder") << "BvlBorder" << "GrpBoxProps" << QRect(4, 110, 132, 7);
        QTest::newRow("LblActive") << "LblActive" << "GrpBoxProps" << QRect(5, 120, 70, 13);
        QTest::newRow("ChkBoxActiveGlobal") << "ChkBoxActiveGlobal" << "GrpBoxProps" << QRect(13, 140, 78, 17);
        // The check-all button and the profile list start on the same line and end at 160 + 111 =
        // 271, inside the 283-pixel band.
        QTest::newRow("SpdBtnCheckAll") << "SpdBtnCheckAll" << "GrpBoxProps" << QRect(12, 160, 14, 111);
        QTest::newRow("ChkLstBoxProfiles") << "ChkLstBoxProfiles" << "GrpBoxProps" << QRect(32, 160, 88, 111);
    }
    // clang-format on
    void panelLayout()
    {
        QFETCH(QString, name);
        QFETCH(QString, parentName);
        QFETCH(QRect, geometry);
        QWidget *widget = child(name.toLatin1().constData());
        QVERIFY(widget);
        // The parent is checked by name, so a widget moved to another box fails even if its
        // rectangle still matches.
        QCOMPARE(widget->parentWidget()->objectName(), parentName);
        QCOMPARE(widget->geometry(), geometry);
    }

    // The package mode's design values and the controls' settings.
    void panelDesignValues()
    {
        QCOMPARE(FMain->GrpBoxProps->title(), QStringLiteral("Параметры пакета:"));
        QVERIFY(!FMain->GrpBoxProps->font().bold());
        // In package mode the picture number box is hidden and the author and version boxes show.
        QVERIFY(panel().GrpBoxPicProps->isHidden());
        QVERIFY(panel().GrpBoxPackCopyright->isVisible());
        QVERIFY(panel().GrpBoxVer->isVisible());

        QCOMPARE(panel().GrpBoxPicProps->title(), QStringLiteral("№ картинки в PIT:"));
        QVERIFY(panel().GrpBoxPicProps->font().bold());
        QCOMPARE(panel().StaticTextBucks->text(), QStringLiteral("$ = HEX"));
        QVERIFY(!panel().StaticTextBucks->font().bold());
        QCOMPARE(panel().StaticTextBucks->alignment(), Qt::AlignCenter);
        // The picture number field takes at most 5 characters.
        QCOMPARE(panel().EdPicNo->maxLength(), 5);
        QVERIFY(!panel().EdPicNo->font().bold());

        QCOMPARE(panel().GrpBoxPackCopyright->title(), QStringLiteral("Автор:"));
        QVERIFY(panel().GrpBoxPackCopyright->font().bold());
        QCOMPARE(panel().EditCopyright->text(), QStringLiteral("Korvel® ZMR File"));
        // The author field takes at most 16 characters.
        QCOMPARE(panel().EditCopyright->maxLength(), 16);
        QCOMPARE(panel().EditCopyright->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(panel().EditCopyright->font().pointSize(), 8);
        QVERIFY(!panel().EditCopyright->font().bold());

        QCOMPARE(panel().GrpBoxVer->title(), QStringLiteral("Версия пакета:"));
        // Both version parts are limited to 0–255.
        for (QSpinBox *version : {panel().SpEditVerMaj, panel().SpEditVerMin}) {
            QCOMPARE(version->minimum(), 0);
            QCOMPARE(version->maximum(), 255);
            QVERIFY(version->font().bold());
        }
        // A new package starts at version 1.0.
        QCOMPARE(panel().SpEditVerMaj->value(), 1);
        QCOMPARE(panel().SpEditVerMin->value(), 0);
        QCOMPARE(panel().LblVerDot->text(), QStringLiteral("•"));
        QVERIFY(panel().LblVerDot->font().bold());

        QCOMPARE(panel().LblActive->text(), QStringLiteral("Активность"));
        QVERIFY(panel().LblActive->font().bold());
        QCOMPARE(panel().ChkBoxActiveGlobal->text(), QStringLiteral("Глобально"));
        QVERIFY(!panel().ChkBoxActiveGlobal->isChecked());

        QToolButton *checkAll = panel().SpdBtnCheckAll;
        QCOMPARE(checkAll->focusPolicy(), Qt::NoFocus);
        QCOMPARE(checkAll->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(checkAll->toolTip(), QStringLiteral("Установить все"));
        QVERIFY(!checkAll->icon().pixmap(16, 16, QIcon::Normal).isNull());
        // The disabled icon must look different from the normal one, so a disabled button is
        // visibly disabled.
        QVERIFY(checkAll->icon().pixmap(16, 16, QIcon::Disabled).toImage()
                != checkAll->icon().pixmap(16, 16, QIcon::Normal).toImage());

        QListWidget *profiles = panel().ChkLstBoxProfiles;
        // Eight profiles, labelled from 1 while rows count from 0, all unchecked and checkable,
        // each row 13 pixels high.
        QCOMPARE(profiles->count(), 8);
        for (int row = 0; row < profiles->count(); ++row) {
            QCOMPARE(profiles->item(row)->text(), QStringLiteral("Профиль %1").arg(row + 1));
            QCOMPARE(profiles->item(row)->checkState(), Qt::Unchecked);
            QVERIFY(profiles->item(row)->flags() & Qt::ItemIsUserCheckable);
            QCOMPARE(profiles->visualItemRect(profiles->item(row)).height(), 13);
        }
    }

    // Tab runs through the list and the panel's visible inputs in their order and back.
    void tabOrder()
    {
        // The hidden picture number field is skipped; after the last version field Tab returns to
        // the list.
        const QList<QWidget *> order = {panel().ChkBoxActiveGlobal, panel().ChkLstBoxProfiles,
                                        panel().EditCopyright,      panel().SpEditVerMaj,
                                        panel().SpEditVerMin,       FMain->ListViewItemList};
        QVERIFY(holdsFocus(FMain->ListViewItemList));
        for (QWidget *next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Names the widget the focus failed to reach.
            QVERIFY2(holdsFocus(next), qPrintable(next->objectName()));
        }
    }

    void accessibleNames()
    {
        // The casts give the initializer list one element type.
        for (QWidget *widget : {static_cast<QWidget *>(FMain->ListViewItemList),
                                static_cast<QWidget *>(panel().EdPicNo),
                                static_cast<QWidget *>(panel().EditCopyright),
                                static_cast<QWidget *>(panel().SpEditVerMaj),
                                static_cast<QWidget *>(panel().SpEditVerMin),
                                static_cast<QWidget *>(panel().ChkBoxActiveGlobal),
                                static_cast<QWidget *>(panel().ChkLstBoxProfiles),
                                static_cast<QWidget *>(panel().SpdBtnCheckAll),
                                static_cast<QWidget *>(FMain->PanelSplitter)}) {
            QVERIFY2(!accessibleName(widget).isEmpty(), qPrintable(widget->objectName()));
        }
        // The strip's accessible name is its hint text.
        QCOMPARE(accessibleName(FMain->PanelSplitter),
                 QStringLiteral("Скрыть/показать панель параметров"));
        // The two version fields must be told apart by assistive tools, so their names differ.
        QVERIFY(accessibleName(panel().SpEditVerMaj) != accessibleName(panel().SpEditVerMin));
    }

    void fileCommandDialogs()
    {
        QCOMPARE(FMain->AFileOpenDialog.title, QStringLiteral("Открыть"));
        // The filter holds a description and a pattern joined by "|".
        QCOMPARE(FMain->AFileOpenDialog.filter, QStringLiteral("Графические пакеты (*.zmr)|*.zmr"));
        // Opening sets no default extension; saving adds "zmr" and adding pictures adds "wlt".
        QCOMPARE(FMain->AFileOpenDialog.defaultExtension, QString());
        QCOMPARE(FMain->AFileOpenDialog.mode, FileDialogSettings::Mode::Open);

        QCOMPARE(FMain->AFileSaveAsDialog.title, QStringLiteral("Сохранить как..."));
        QCOMPARE(FMain->AFileSaveAsDialog.filter,
                 QStringLiteral("Графические пакеты (*.zmr)|*.zmr"));
        QCOMPARE(FMain->AFileSaveAsDialog.defaultExtension, QStringLiteral("zmr"));
        QCOMPARE(FMain->AFileSaveAsDialog.mode, FileDialogSettings::Mode::Save);

        QCOMPARE(FMain->AAddFileDialog.title, QStringLiteral("Добавить картинку"));
        QCOMPARE(FMain->AAddFileDialog.filter,
                 QStringLiteral("Графические файлы-патчи (*.wlt)|*.wlt"));
        QCOMPARE(FMain->AAddFileDialog.defaultExtension, QStringLiteral("wlt"));
        // Adding pictures uses a mode that lets several files be chosen at once.
        QCOMPARE(FMain->AAddFileDialog.mode, FileDialogSettings::Mode::OpenMany);
    }
};

ZMR_MAIN_WINDOW_TEST_MAIN(TestMainFrame)
#include "tst_main_frame.moc"
