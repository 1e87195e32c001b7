// The main window's menu renderer ItemDrawerMain: its settings, and the main menu hooked by
// FormCreate as the window is created.

#include "menus/ItemDrawer.h"
#include "menus/OwnerDrawMenu.h"
#include "platform/app/Forms.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

using namespace MainWindowFixture;

// Each slot runs on the main window set up by the MainWindowTest fixture; FMain and FAbout are
// that fixture's forms.
class TestMainMenuDrawer : public MainWindowTest
{
    Q_OBJECT

private slots:
    // Checks the renderer as the created window holds it: owned by FMain, serving only
    // MainMenuMainForm.
    void settings()
    {
        TItemDrawer *drawer = FMain->ItemDrawerMain;
        QVERIFY(drawer);
        QCOMPARE(drawer->objectName(), QStringLiteral("ItemDrawerMain"));
        QCOMPARE(drawer->parent(), FMain);
        // A second menu registered with this renderer would fail this comparison.
        QCOMPARE(drawer->Menus(), QStringList{QStringLiteral("MainMenuMainForm")});
        QVERIFY(drawer->UseSystemColors());
        QVERIFY(drawer->UseSystemFont());
        QVERIFY(drawer->ImageShadows());
        QVERIFY(drawer->CheckboxRect());
        QVERIFY(!drawer->RadioRect());
        QVERIFY(drawer->DrawDisabledSelRect());
        QVERIFY(!drawer->OnDrawItem());
        // The stored font is checked even though UseSystemFont is on.
        QCOMPARE(drawer->Font().Font.family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(drawer->Font().Font.pixelSize(), 11);
        QCOMPARE(drawer->Font().Color, clWindowText);
        QCOMPARE(drawer->Colors().Gutter(), ColorFromRGB(219, 216, 209));
    }

    void formsInCreationOrder()
    {
        // Creation order: the main form first, About second; further forms may follow.
        const QList<QWidget *> forms = Screen::Forms();
        QVERIFY(forms.size() >= 2);
        QCOMPARE(forms.at(0), FMain);
        QCOMPARE(forms.at(1), FAbout);
        // The name is passed in lower case, so the lookup must find MainMenuMainForm regardless of
        // case.
        QCOMPARE(FindMenu(QStringLiteral("mainmenumainform")), FMain->MainMenuMainForm);
    }

    void mainMenuIsHookedAtCreation()
    {
        // Fails, stopping the test, if the bar is a plain QMenuBar rather than an
        // OwnerDrawMenuBar.
        auto *bar = qobject_cast<OwnerDrawMenuBar *>(FMain->MainMenuMainForm);
        QVERIFY(bar);
        QVERIFY(bar->ownerDraw());
        for (QMenu *dropDown : {FMain->N1, FMain->N3, FMain->N6}) {
            // A drop-down's own bar entry is drawn by the hook but has no measure handler; each
            // item inside it has both.
            QVERIFY(OnAdvancedDrawItem(dropDown->menuAction()));
            QVERIFY(!OnMeasureItem(dropDown->menuAction()));
            for (QAction *item : dropDown->actions()) {
                QVERIFY(OnAdvancedDrawItem(item));
                QVERIFY(OnMeasureItem(item));
            }
        }
        // The File menu's items are measured by the renderer: one item height, 7 for the line.
        const int height = FMain->ItemDrawerMain->GetItemHeight();
        // Lays the File menu out so actionGeometry reports the sizes the measure handler gave.
        FMain->N1->adjustSize();
        QCOMPARE(FMain->N1->actionGeometry(FMain->ANew).height(), height);
        QCOMPARE(FMain->N1->actionGeometry(FMain->N2).height(), 7);
        // Every item is as wide as the widest measured one, Qt's own shortcut column aside.
        int widest = 0;
        // A one-pixel image gives the painter a device, so measuring can run outside a paint
        // event.
        QImage scratch(1, 1, QImage::Format_ARGB32);
        QPainter painter(&scratch);
        TCanvas canvas(painter);
        for (QAction *item : FMain->N1->actions()) {
            int width = 0;
            int itemHeight = 0;
            // OnMeasureItem returns the handler itself; it writes the item's width and height into
            // the two out-arguments.
            OnMeasureItem(item)(item, canvas, width, itemHeight);
            widest = qMax(widest, width);
        }
        QCOMPARE(FMain->N1->actionGeometry(FMain->ANew).width(), widest);
    }
};

ZMR_MAIN_WINDOW_TEST_MAIN(TestMainMenuDrawer)
#include "tst_main_menu_drawer.moc"
