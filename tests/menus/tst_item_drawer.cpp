// TItemDrawer as a component: defaults, colour functions and roles, font and item height,
// measuring, finding menus across forms and hooking their items.

#include "menus/ItemDrawer.h"
#include "menus/OwnerDrawMenu.h"
#include "platform/app/Forms.h"
#include "support/MenuTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <memory>

using namespace MenuTestSupport;

namespace {

// A form with a menu bar "MainMenuTest": "&Файл" (New, a separator, Exit) and "&Справка"
// (About), registered in the form list.
struct MenuForm
{
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    OwnerDrawMenuBar *bar = new OwnerDrawMenuBar(form.get());
    OwnerDrawMenu *file = new OwnerDrawMenu(QStringLiteral("&Файл"), bar);
    OwnerDrawMenu *help = new OwnerDrawMenu(QStringLiteral("&Справка"), bar);
    QAction *newItem = nullptr;
    QAction *separator = nullptr;
    QAction *exitItem = nullptr;
    QAction *aboutItem = nullptr;

    MenuForm()
    {
        bar->setObjectName(QStringLiteral("MainMenuTest"));
        bar->setOwnerDraw(true);
        file->setObjectName(QStringLiteral("N1"));
        newItem = file->addAction(QStringLiteral("&Новый пакет"));
        separator = file->addSeparator();
        exitItem = file->addAction(QStringLiteral("&Выход"));
        aboutItem = help->addAction(QStringLiteral("О программе..."));
        bar->addMenu(file);
        bar->addMenu(help);
        Screen::AddForm(form.get());
    }
};

bool hasDraw(const QAction *item)
{
    return bool(OnAdvancedDrawItem(item));
}
bool hasMeasure(const QAction *item)
{
    return bool(OnMeasureItem(item));
}

// Draws `item` through its installed draw handler, as the menu glue does.
void drawThroughHandler(QAction *item, TOwnerDrawState state = 0)
{
    paint(QSize(200, 30), [&](TCanvas &canvas) {
        OnAdvancedDrawItem(item)(item, canvas, TRect{0, 0, 200, 22}, state);
    });
}

} // namespace

class TestItemDrawer : public QObject
{
    Q_OBJECT

private slots:
    void init() { setClassicPalette(); }

    void defaults()
    {
        TItemDrawer drawer(nullptr);
        QVERIFY(drawer.UseSystemColors());
        QVERIFY(drawer.UseSystemFont());
        QVERIFY(drawer.ImageShadows());
        QVERIFY(drawer.CheckboxRect());
        QVERIFY(!drawer.RadioRect());
        QVERIFY(drawer.DrawDisabledSelRect());
        QVERIFY(drawer.Menus().isEmpty());
        QVERIFY(!drawer.OnDrawItem());
        QVERIFY(drawer.Bitmaps().Radio().isNull());
        QVERIFY(drawer.Bitmaps().HotCheckBox().isNull());
        const TItemColors &colors = drawer.Colors();
        QCOMPARE(colors.MenuBorder(), ColorFromRGB(102, 102, 102));
        QCOMPARE(colors.MenuFill(), ColorFromRGB(249, 248, 247));
        QCOMPARE(colors.Gutter(), ColorFromRGB(219, 216, 209));
        QCOMPARE(colors.Selected(), ColorFromRGB(182, 189, 210));
        QCOMPARE(colors.BorderSelected(), ColorFromRGB(10, 36, 106));
        QCOMPARE(colors.Text(), clBlack);
        QCOMPARE(colors.DisabledText(), ColorFromRGB(166, 166, 166));
        QCOMPARE(colors.CheckBoxRect(), ColorFromRGB(212, 212, 216));
    }

    void builtInCheckMark()
    {
        // Rows from the top, columns from the left: the navy pixels of the 7 × 7 mark.
        const QList<QList<int>> mark = {{6}, {5, 6}, {0, 4, 5}, {0, 1, 3, 4}, {1, 2, 3}, {2}, {}};
        for (const char *name : {":/marks/CHKBOX.xpm", ":/marks/CHKBOXHOT.xpm"}) {
            const QImage image(QString::fromLatin1(name));
            QCOMPARE(image.size(), QSize(7, 7));
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 7; ++x)
                    QCOMPARE(image.pixel(x, y),
                             mark[y].contains(x) ? qRgb(0, 0, 64) : qRgb(128, 128, 0));
        }
        for (const char *name : {":/marks/RADIO.xpm", ":/marks/RADIOHOT.xpm"}) {
            const QImage image(QString::fromLatin1(name));
            QCOMPARE(image.size(), QSize(13, 14));
            // Olive corners, a bullet in the middle.
            QCOMPARE(image.pixel(0, 13), qRgb(128, 128, 0));
            QCOMPARE(image.pixel(12, 0), qRgb(128, 128, 0));
            QVERIFY(image.pixel(6, 7) != qRgb(128, 128, 0));
        }
    }

    void colourFunctions_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<TColor>("color");
        QTest::addColumn<int>("percent");
        QTest::addColumn<TColor>("result");
        QTest::newRow("lighten, halves up")
            << "lighten" << ColorFromRGB(10, 20, 30) << 50 << ColorFromRGB(133, 138, 143);
        QTest::newRow("lighten 0")
            << "lighten" << ColorFromRGB(10, 20, 30) << 0 << ColorFromRGB(10, 20, 30);
        QTest::newRow("lighten 100")
            << "lighten" << ColorFromRGB(10, 20, 30) << 100 << ColorFromRGB(255, 255, 255);
        QTest::newRow("lighten button face 16")
            << "lighten" << clBtnFace << 16 << ColorFromRGB(219, 216, 209);
        QTest::newRow("darken") << "darken" << ColorFromRGB(255, 128, 1) << 20
                                << ColorFromRGB(204, 102, 1);
        QTest::newRow("darken 100")
            << "darken" << ColorFromRGB(255, 128, 1) << 100 << ColorFromRGB(0, 0, 0);
        QTest::newRow("darken highlight")
            << "darken" << clHighlight << 50 << ColorFromRGB(5, 18, 53);
        QTest::newRow("grey truncates")
            << "gray" << ColorFromRGB(1, 1, 2) << 0 << ColorFromRGB(1, 1, 1);
        QTest::newRow("grey of blue")
            << "gray" << ColorFromRGB(0, 0, 255) << 0 << ColorFromRGB(85, 85, 85);
        QTest::newRow("grey of button face")
            << "gray" << clBtnFace << 0 << ColorFromRGB(206, 206, 206);
    }
    void colourFunctions()
    {
        QFETCH(QString, function);
        QFETCH(TColor, color);
        QFETCH(int, percent);
        QFETCH(TColor, result);
        const TColor actual = function == QLatin1String("lighten")  ? LightenColor(color, percent)
                              : function == QLatin1String("darken") ? DarkenColor(color, percent)
                                                                    : GrayColor(color);
        QCOMPARE(actual, result);
    }

    void rolesFromSystemColours()
    {
        TItemDrawer drawer(nullptr);
        const auto resolved = [&](TItemColorRole role) {
            return ColorToRGB(drawer.GetRoleColor(role));
        };
        QCOMPARE(resolved(TItemColorRole::Gutter), ColorFromRGB(219, 216, 209));
        QCOMPARE(resolved(TItemColorRole::Selected), ColorFromRGB(182, 189, 210));
        QCOMPARE(resolved(TItemColorRole::BorderSelected), ColorFromRGB(10, 36, 106));
        QCOMPARE(resolved(TItemColorRole::CheckBoxRect), ColorFromRGB(222, 219, 213));
        QCOMPARE(resolved(TItemColorRole::MenuFill), ColorFromRGB(255, 255, 255));
        // The roles without a percentage stay system colours, resolved when painted.
        QCOMPARE(drawer.GetRoleColor(TItemColorRole::MenuBorder), clBtnShadow);
        QCOMPARE(drawer.GetRoleColor(TItemColorRole::BorderSelected), clHighlight);
        QCOMPARE(drawer.GetRoleColor(TItemColorRole::Text), clMenuText);
        QCOMPARE(drawer.GetRoleColor(TItemColorRole::DisabledText), clGrayText);

        // Nothing is cached: a new system colour shows at the next call.
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Button, QColor(0, 0, 0));
        palette.setColor(QPalette::Window, QColor(100, 100, 100));
        QApplication::setPalette(palette);
        QCOMPARE(resolved(TItemColorRole::Gutter), ColorFromRGB(41, 41, 41));
        QCOMPARE(resolved(TItemColorRole::MenuFill), ColorFromRGB(227, 227, 227));
    }

    void rolesFromOwnColours()
    {
        TItemDrawer drawer(nullptr);
        drawer.SetUseSystemColors(false);
        TItemColors colors;
        colors.SetMenuBorder(ColorFromRGB(1, 0, 0));
        colors.SetMenuFill(ColorFromRGB(2, 0, 0));
        colors.SetGutter(ColorFromRGB(3, 0, 0));
        colors.SetSelected(ColorFromRGB(4, 0, 0));
        colors.SetBorderSelected(ColorFromRGB(5, 0, 0));
        colors.SetText(clHighlight); // a system colour is given back as it is
        colors.SetDisabledText(ColorFromRGB(7, 0, 0));
        colors.SetCheckBoxRect(ColorFromRGB(8, 0, 0));
        drawer.SetColors(colors);
        const QList<TColor> expected = {ColorFromRGB(1, 0, 0), ColorFromRGB(2, 0, 0),
                                        ColorFromRGB(3, 0, 0), ColorFromRGB(4, 0, 0),
                                        ColorFromRGB(5, 0, 0), clHighlight,
                                        ColorFromRGB(7, 0, 0), ColorFromRGB(8, 0, 0)};
        for (int role = 0; role < 8; ++role)
            QCOMPARE(drawer.GetRoleColor(TItemColorRole(role)), expected.at(role));
        drawer.SetColors(drawer.Colors()); // its own set: nothing changes
        QCOMPARE(drawer.GetRoleColor(TItemColorRole::Gutter), ColorFromRGB(3, 0, 0));
    }

    void fontInUse()
    {
        TItemDrawer drawer(nullptr);
        drawer.Font().Font = testFont();
        QCOMPARE(drawer.GetItemFont(), QApplication::font("QMenu"));
        drawer.SetUseSystemFont(false);
        QCOMPARE(drawer.GetItemFont(), testFont());
    }

    void itemHeight()
    {
        TItemDrawer drawer(nullptr);
        drawer.SetUseSystemFont(false);
        drawer.Font().Font = testFont();
        QVERIFY(QFontMetrics(testFont()).height() + 4 <= 22);
        QCOMPARE(drawer.GetItemHeight(), 22);

        // A font whose lines are 20 pixels high gives 24.
        QFont large(QStringLiteral("DejaVu Sans"));
        int size = 8;
        for (; size < 40; ++size) {
            large.setPixelSize(size);
            if (QFontMetrics(large).height() == 20)
                break;
        }
        if (size == 40)
            QSKIP("no pixel size of the test font is 20 pixels high");
        drawer.Font().Font = large;
        QCOMPARE(drawer.GetItemHeight(), 24);
    }

    // clang-format off
    void stripAmpersands_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("accelerator") << "&Файл" << "Файл";
        QTest::newRow("inside") << "Сохранить &как..." << "Сохранить как...";
        QTest::newRow("doubled alone") << "&&" << "&";
        QTest::newRow("doubled inside") << "A&&B" << "A&B";
        QTest::newRow("trailing stays") << "Ab&" << "Ab&";
        QTest::newRow("single ampersand") << "&" << "&";
        QTest::newRow("two accelerators") << "&a&b" << "ab";
        QTest::newRow("triple") << "&&&x" << "&x";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("none") << "О программе..." << "О программе...";
    }
    // clang-format on
    void stripAmpersands()
    {
        QFETCH(QString, caption);
        QFETCH(QString, stripped);
        QCOMPARE(StripAmpersands(caption), stripped);
    }

    // clang-format off
    void measuring_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("separator");
        QTest::newRow("caption only") << "О программе..." << "" << false;
        QTest::newRow("with shortcut") << "&Новый пакет" << "Ctrl+N" << false;
        QTest::newRow("function key") << "Сохранить &как..." << "F12" << false;
        QTest::newRow("doubled ampersand") << "&&" << "" << false;
        QTest::newRow("separator") << "" << "" << true;
    }
    // clang-format on
    void measuring()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        QFETCH(bool, separator);
        TItemDrawer drawer(nullptr);
        useTestFont(drawer);
        QMenu menu;
        QAction *item = separator ? menu.addSeparator() : menu.addAction(caption);
        if (!shortcut.isEmpty())
            item->setShortcut(QKeySequence(shortcut));
        int width = 1;
        int height = 1;
        paint(QSize(1, 1), [&](TCanvas &canvas) {
            canvas.Font.Font = QFont(QStringLiteral("DejaVu Serif"),
                                     30); // replaced by the item font
            canvas.Font.SetBold(true);
            drawer.HandleMeasureItem(item, canvas, width, height);
        });
        const QFontMetrics metrics(testFont());
        QString visible = caption;
        visible.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
            .remove(QLatin1Char('&'))
            .replace(QLatin1Char('\x01'), QLatin1Char('&'));
        QCOMPARE(width, metrics.horizontalAdvance(visible) + 22
                            + metrics.horizontalAdvance(shortcut) + 38);
        QCOMPARE(height, separator ? 7 : 22);
    }

    void findMenuAcrossForms()
    {
        QWidget first;
        auto *edit = new QLineEdit(&first);
        edit->setObjectName(QStringLiteral("PopupMenuTest"));
        QWidget second;
        auto *popup = new QMenu(&second);
        popup->setObjectName(QStringLiteral("popupmenutest"));
        Screen::AddForm(&first);
        Screen::AddForm(&second);
        QCOMPARE(FindMenu(QStringLiteral("POPUPMENUTEST")), popup);

        MenuForm form;
        QCOMPARE(FindMenu(QStringLiteral("mainmenutest")), form.bar);
        // A drop-down of a menu bar is an item, not a menu; unknown names find nothing.
        QCOMPARE(FindMenu(QStringLiteral("N1")), nullptr);
        QCOMPARE(FindMenu(QStringLiteral("NoSuchMenu")), nullptr);
    }

    void hookingBarAndDropDownItems()
    {
        MenuForm form;
        TItemDrawer drawer(form.form.get());
        drawer.Menus().append(QStringLiteral("MainMenuTest"));
        QVERIFY(!hasDraw(form.newItem)); // filling the list hooks nothing
        drawer.SetMenus(drawer.Menus()); // writing its own list still hooks
        for (QAction *barItem : {form.file->menuAction(), form.help->menuAction()}) {
            QVERIFY(hasDraw(barItem));
            QVERIFY(!hasMeasure(barItem));
        }
        for (QAction *item : {form.newItem, form.separator, form.exitItem, form.aboutItem}) {
            QVERIFY(hasDraw(item));
            QVERIFY(hasMeasure(item));
        }
        HookItem(nullptr, &drawer); // nothing to hook
    }

    void itemsAddedLaterAreHookedAtTheNextDrawAfterAttach()
    {
        MenuForm form;
        TItemDrawer drawer(form.form.get());
        drawer.SetMenus({QStringLiteral("MainMenuTest")});

        // Before Attach a draw does not re-hook.
        QAction *early = form.file->addAction(QStringLiteral("Early"));
        drawThroughHandler(form.newItem);
        QVERIFY(!hasDraw(early));

        drawer.Attach();
        QVERIFY(hasDraw(early));
        QAction *late = form.help->addAction(QStringLiteral("Late"));
        QVERIFY(!hasDraw(late));
        drawThroughHandler(form.file->menuAction(), odHotLight);
        QVERIFY(hasDraw(late));
        QVERIFY(hasMeasure(late));
    }

    void onDrawItemFollowsThePainting()
    {
        MenuForm form;
        TItemDrawer drawer(form.form.get());
        drawer.SetMenus({QStringLiteral("MainMenuTest")});
        QObject *sender = nullptr;
        QAction *drawnItem = nullptr;
        TOwnerDrawState drawnState = 0;
        QRgb gutterAtCall = 0;
        QImage image(200, 22, QImage::Format_ARGB32);
        image.fill(Untouched);
        drawer.SetOnDrawItem([&](QObject *s, QAction *item, TOwnerDrawState state) {
            sender = s;
            drawnItem = item;
            drawnState = state;
            gutterAtCall = image.pixel(5, 5);
        });
        {
            QPainter painter(&image);
            TCanvas canvas(painter);
            const TOwnerDrawState state = odSelected
                                          | 0x0100; // other flags are passed on unchanged
            drawer.HandleDrawItem(form.exitItem, canvas, {0, 0, 200, 22}, state);
        }
        QCOMPARE(sender, &drawer);
        QCOMPARE(drawnItem, form.exitItem);
        QCOMPARE(drawnState, odSelected | 0x0100);
        QCOMPARE(gutterAtCall, qRgb(182, 189, 210)); // the selection was already painted
    }

    void ownerDrawnMenuIsPaintedByTheRenderer()
    {
        MenuForm form;
        TItemDrawer drawer(form.form.get());
        useTestFont(drawer);
        drawer.SetMenus({QStringLiteral("MainMenuTest")});
        const QImage menu = form.file->grab().toImage();
        // The item rectangle of the first item: its gutter and fill are the renderer's.
        const QRect item = form.file->actionGeometry(form.newItem);
        QCOMPARE(item.height(), 22);
        QCOMPARE(at(menu, item.left() + 1, item.top() + 1), ColorFromRGB(219, 216, 209));
        QCOMPARE(at(menu, item.left() + 22, item.top() + 1), ColorFromRGB(255, 255, 255));
        QCOMPARE(form.file->actionGeometry(form.separator).height(), 7);
    }

    // The menu keeps its shortcut column's width between measurings; a change of an item, of
    // the items or of the font must measure it anew: the menu is then as wide as one made
    // that way from the start.
    void shortcutColumnFollowsChanges_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("shortcut set") << 0;
        QTest::newRow("item with a shortcut added") << 1;
        QTest::newRow("item with a shortcut hidden") << 2;
        QTest::newRow("font") << 3;
    }
    void shortcutColumnFollowsChanges()
    {
        QFETCH(int, change);
        const auto apply = [change](MenuForm &form, QAction *wide) {
            switch (change) {
            case 0:
                form.newItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F12")));
                break;
            case 1:
                form.file->addAction(wide);
                break;
            case 2:
                form.newItem->setVisible(false);
                break;
            default:
                form.file->setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
            }
        };
        MenuForm changed;
        MenuForm madeSo;
        QAction wideChanged(QStringLiteral("&Длинный"));
        QAction wideMadeSo(QStringLiteral("&Длинный"));
        for (QAction *wide : {&wideChanged, &wideMadeSo})
            wide->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Shift+F11")));
        changed.newItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
        madeSo.newItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
        TItemDrawer drawerChanged(changed.form.get());
        TItemDrawer drawerMadeSo(madeSo.form.get());
        for (TItemDrawer *drawer : {&drawerChanged, &drawerMadeSo}) {
            useTestFont(*drawer);
            drawer->SetMenus({QStringLiteral("MainMenuTest")});
        }
        const int before = changed.file->sizeHint().width();
        apply(changed, &wideChanged);
        apply(madeSo, &wideMadeSo);
        // The items' widths hold their shortcuts, measured in the renderer's font, so the
        // menu's own font leaves the width as it was; its shortcut column changes all the same.
        if (change != 3)
            QVERIFY(changed.file->sizeHint().width() != before);
        QCOMPARE(changed.file->sizeHint(), madeSo.file->sizeHint());
    }

    // The renderer keeps the widths of the texts it measures and the item height, per font:
    // after a change of a caption, a shortcut, the renderer's font or the system menu font, a
    // menu measured and drawn before is as large, its items as high and wide, and its picture
    // the same as a menu that was made that way from the start. (A change of the system menu
    // font is left out: Qt's own menu then keeps a height from before, with or without the
    // renderer's keeping.)
    void itemSizesFollowChanges_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("caption") << 0;
        QTest::newRow("shortcut") << 1;
        QTest::newRow("renderer's font") << 2;
        QTest::newRow("default item (bold)") << 4;
    }
    void itemSizesFollowChanges()
    {
        QFETCH(int, change);
        const QFont menuFont = QApplication::font("QMenu");
        QFont largeFont = testFont();
        largeFont.setPixelSize(19);
        MenuForm changed;
        MenuForm madeSo;
        TItemDrawer drawerChanged(changed.form.get());
        TItemDrawer drawerMadeSo(madeSo.form.get());
        for (MenuForm *form : {&changed, &madeSo}) {
            form->newItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
            form->exitItem->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));
        }
        for (TItemDrawer *drawer : {&drawerChanged, &drawerMadeSo}) {
            useTestFont(*drawer);
            drawer->SetUseSystemFont(change == 3);
            drawer->SetMenus({QStringLiteral("MainMenuTest")});
        }
        // Measured and drawn once before the change.
        const QSize before = changed.file->sizeHint();
        changed.file->resize(before);
        changed.file->grab();
        const auto apply = [&](MenuForm &form, TItemDrawer &drawer) {
            switch (change) {
            case 0:
                form.newItem->setText(QStringLiteral("&Новый пакет картинок"));
                break;
            case 1:
                form.exitItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F12")));
                break;
            case 2:
                drawer.Font().Font = largeFont;
                break;
            case 3:
                break;
            default:
                form.file->setDefaultAction(form.newItem);
            }
        };
        if (change == 3)
            QApplication::setFont(largeFont, "QMenu");
        apply(changed, drawerChanged);
        apply(madeSo, drawerMadeSo);
        if (change == 2 || change == 3) {
            // Qt measures a menu's items again on a change of its own font or style only.
            for (MenuForm *form : {&changed, &madeSo}) {
                QEvent fontChange(QEvent::FontChange);
                QApplication::sendEvent(form->file, &fontChange);
            }
        }
        const QSize after = changed.file->sizeHint();
        // A hidden menu keeps the size it had; it takes its new one as it shows.
        for (MenuForm *form : {&changed, &madeSo})
            form->file->resize(form->file->sizeHint());
        const QImage changedPicture = changed.file->grab().toImage();
        const QImage madeSoPicture = madeSo.file->grab().toImage();
        const QSize madeSoSize = madeSo.file->sizeHint();
        const QRect changedItem = changed.file->actionGeometry(changed.newItem);
        const QRect madeSoItem = madeSo.file->actionGeometry(madeSo.newItem);
        if (change == 3)
            QApplication::setFont(menuFont, "QMenu");
        if (change != 4)
            QVERIFY(after != before);
        QCOMPARE(after, madeSoSize);
        QCOMPARE(changedItem, madeSoItem);
        QCOMPARE(changedPicture, madeSoPicture);
    }

    // Hooking the menus again leaves an item that holds the renderer's handlers as it is, and
    // gives them back to one whose handlers were set apart since.
    void hookingAgainRestoresReplacedHandlers()
    {
        MenuForm form;
        TItemDrawer drawer(form.form.get());
        drawer.SetMenus({QStringLiteral("MainMenuTest")});
        QCOMPARE(ItemHandlersOwner(form.newItem), &drawer);
        QCOMPARE(ItemHandlersOwner(form.aboutItem), &drawer);
        SetOnAdvancedDrawItem(form.newItem, {});
        SetOnMeasureItem(form.exitItem, {});
        QCOMPARE(ItemHandlersOwner(form.newItem), nullptr);
        QVERIFY(!hasDraw(form.newItem));
        QVERIFY(!hasMeasure(form.exitItem));
        drawer.HookMenus();
        QVERIFY(hasDraw(form.newItem));
        QVERIFY(hasMeasure(form.newItem));
        QVERIFY(hasMeasure(form.exitItem));
        QCOMPARE(ItemHandlersOwner(form.exitItem), &drawer);
        // Another renderer takes the items over.
        TItemDrawer other(form.form.get());
        other.SetMenus({QStringLiteral("MainMenuTest")});
        QCOMPARE(ItemHandlersOwner(form.newItem), &other);
        QVERIFY(!hasMeasure(form.file->menuAction()));
    }
};

QTEST_MAIN(TestItemDrawer)
#include "tst_item_drawer.moc"
