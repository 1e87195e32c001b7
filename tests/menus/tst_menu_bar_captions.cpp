// The main menu bar's captions fit their items: the bar measures its items in the font the
// renderer draws their captions in, in the program's start-up look (set up by the fixture's
// main), and again after the renderer's font or the system menu font changes. Each caption's
// ink is read from the bar's picture in the normal, hot and open looks.

#include "menus/ItemDrawer.h"
#include "support/MainWindowFixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

using namespace MainWindowFixture;

namespace {

// Space between a caption's ink and each side of its item, frame included.
constexpr int MinimumSideClearance = 4;
// The ink may sit this much off the item's centre (integer halving, side bearings).
constexpr int CentringTolerance = 2;

enum class Look { Normal, Hot, Open };

// The bounds of the caption's ink: the pixels of the item that are neither its fill nor its
// frame (all four sides when hot; left, top and right when open); empty when there are none.
QRect inkOf(const QImage &bar, const QRect &item, Look look)
{
    const QRgb fill = bar.pixel(item.left() + 1, item.top() + 1);
    const QRgb frame = bar.pixel(item.left(), item.top());
    QRect ink;
    for (int y = item.top(); y <= item.bottom(); ++y) {
        for (int x = item.left(); x <= item.right(); ++x) {
            const QRgb pixel = bar.pixel(x, y);
            const bool onFrame = look != Look::Normal
                                 && (x == item.left() || x == item.right() || y == item.top()
                                     || (look == Look::Hot && y == item.bottom()));
            if (pixel == fill || (onFrame && pixel == frame))
                continue;
            ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

QImage barPicture(QMenuBar *bar)
{
    return bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Brings the bar item into the look and returns the bar's picture in it.
QImage pictureInLook(QMenuBar *bar, QAction *item, Look look)
{
    const QPoint centre = bar->actionGeometry(item).center();
    QTest::mouseMove(FMain->ListViewItemList, QPoint(5, 5));
    switch (look) {
    case Look::Normal:
        break;
    case Look::Hot:
        QTest::mouseMove(bar, centre);
        break;
    case Look::Open:
        QTest::mouseClick(bar, Qt::LeftButton, {}, centre);
        if (!QTest::qWaitForWindowExposed(item->menu()))
            qWarning("the drop-down did not show");
        break;
    }
    const QImage picture = barPicture(bar);
    if (item->menu()->isVisible())
        item->menu()->hide();
    return picture;
}

} // namespace

class TestMenuBarCaptions : public MainWindowTest
{
    Q_OBJECT

protected:
    // A test may change the system menu font; the next one starts with it as it was.
    void tidyUp() override { QApplication::setFont(FSystemMenuFont, "QMenu"); }

private slots:
    void initTestCase() { FSystemMenuFont = QApplication::font("QMenu"); }

    void captionsFitTheirItems_data()
    {
        QTest::addColumn<QString>("fontSetting");
        QTest::addColumn<int>("look");
        const QStringList settings{QStringLiteral("start-up"),
                                   QStringLiteral("renderer font 17 px"),
                                   QStringLiteral("renderer font 8 px"),
                                   QStringLiteral("system menu font 15 px")};
        const std::pair<const char *, Look> looks[] = {{"normal", Look::Normal},
                                                       {"hot", Look::Hot},
                                                       {"open", Look::Open}};
        for (const QString &setting : settings) {
            for (const auto &[name, look] : looks)
                QTest::addRow("%s, %s", qPrintable(setting), name) << setting << int(look);
        }
    }
    void captionsFitTheirItems()
    {
        QFETCH(QString, fontSetting);
        QFETCH(int, look);
        TItemDrawer *drawer = FMain->ItemDrawerMain;
        auto *bar = qobject_cast<QMenuBar *>(FMain->MainMenuMainForm);
        QVERIFY(bar);

        // A change after start-up shows from the next painting of the bar on.
        if (fontSetting.startsWith(QLatin1String("renderer font"))) {
            drawer->SetUseSystemFont(false);
            drawer->Font().Font = QFont(QStringLiteral("DejaVu Sans"));
            drawer->Font().Font.setPixelSize(fontSetting.contains(QLatin1String("17")) ? 17 : 8);
        } else if (fontSetting.startsWith(QLatin1String("system"))) {
            QFont menuFont(QStringLiteral("DejaVu Serif"));
            menuFont.setPixelSize(15);
            QApplication::setFont(menuFont, "QMenu");
        }
        bar->repaint();
        QCoreApplication::processEvents();

        for (QMenu *dropDown : {FMain->N1, FMain->N3, FMain->N6}) {
            QAction *item = dropDown->menuAction();
            const QImage picture = pictureInLook(bar, item, Look(look));
            const QRect rect = bar->actionGeometry(item);
            const QRect ink = inkOf(picture, rect, Look(look));
            const QByteArray where = item->text().toUtf8() + " in "
                                     + QByteArray::number(rect.width()) + " px: ink "
                                     + QByteArray::number(ink.left() - rect.left()) + ".."
                                     + QByteArray::number(ink.right() - rect.left());
            QVERIFY2(ink.width() > rect.width() / 3, where);
            const int leftGap = ink.left() - rect.left();
            const int rightGap = rect.right() - ink.right();
            QVERIFY2(leftGap >= MinimumSideClearance, where);
            QVERIFY2(rightGap >= MinimumSideClearance, where);
            QVERIFY2(qAbs(leftGap - rightGap) <= CentringTolerance, where);
            QVERIFY2(ink.top() > rect.top() && ink.bottom() < rect.bottom(), where);
        }
    }

    void windowKeepsItsClientAreaBelowTheBar()
    {
        // The bar's height follows its font; the area below it stays 331 high at least.
        auto *bar = FMain->MainMenuMainForm;
        const int startHeight = FMain->height() - bar->height();
        QCOMPARE(startHeight, 331);
        FMain->ItemDrawerMain->SetUseSystemFont(false);
        FMain->ItemDrawerMain->Font().Font.setPixelSize(24);
        bar->repaint();
        QCoreApplication::processEvents();
        QVERIFY(bar->height() > QFontMetrics(FMain->ItemDrawerMain->GetItemFont()).height());
        QCOMPARE(FMain->minimumHeight(), bar->height() + 331);
        QCOMPARE(FMain->height() - bar->height(), 331);
    }

private:
    QFont FSystemMenuFont;
};

ZMR_MAIN_WINDOW_TEST_MAIN(TestMenuBarCaptions)
#include "tst_menu_bar_captions.moc"
