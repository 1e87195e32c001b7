// Pixel-exact drawing of drop-down and menu-bar items. The item rectangle runs from
// (L, T) = (10, 5) to (R, B) = (150, 27): 22 rows, so H = 22 and the middle row M = T + 11.

#include "menus/ItemDrawer.h"
#include "menus/OwnerDrawMenu.h"
#include "support/MenuTestSupport.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

using namespace MenuTestSupport;

namespace {

// The item rectangle is half-open: the drawing fills columns L to R − 1 and rows T to B − 1, so
// column R and row B must stay untouched. M = T + 11 = 16 is the row on which the layout centres
// marks and text in a 22-row item.
constexpr int L = 10;
constexpr int T = 5;
constexpr int R = 150;
constexpr int B = 27;
constexpr int M = T + 11;
// At 170 × 40 the image leaves an untouched margin on every side of the item rectangle (R = 150, B
// = 27), so tests can prove that nothing is painted outside it.
const QSize ImageSize(170, 40);

// These are the role colours resolved under the classic palette that init sets, as
// rolesFromSystemColours in the other test checks. Gutter is LightenColor(ButtonFace, 16): 212 +
// (255 − 212)·16/100 = 218.88, which rounds to 219.
constexpr TColor Gutter = ColorFromRGB(219, 216, 209);
constexpr TColor Fill = ColorFromRGB(255, 255, 255);
constexpr TColor Selected = ColorFromRGB(182, 189, 210);
constexpr TColor BorderSelected = ColorFromRGB(10, 36, 106);
// This is what the CheckBoxRect role resolves to under the classic palette. It differs from the
// (212, 212, 216) that Colors() holds by default.
constexpr TColor CheckSquare = ColorFromRGB(222, 219, 213);
// Worked per channel: 182·0.8 = 145.6 → 146, 189·0.8 = 151.2 → 151, 210·0.8 = 168.
constexpr TColor Silhouette = ColorFromRGB(146, 151, 168); // DarkenColor(Selected, 20)
// The classic palette's button face. It fills a menu-bar item that is neither hot nor open, and
// GrayColor of it truncates (212 + 208 + 200)/3 = 206.67 to 206.
constexpr TColor ButtonFace = ColorFromRGB(212, 208, 200);
// The outline of an open menu-bar item: its left, top and right sides.
constexpr TColor Shadow = ColorFromRGB(128, 128, 128);
constexpr TColor Red = ColorFromRGB(255, 0, 0);
// The colour of the mark pixels in the built-in check mark images; their olive pixels are the ones
// left out when drawn.
constexpr TColor Navy = ColorFromRGB(0, 0, 64);

// A 16 × 16 picture, red all over but for its transparent bottom-left pixel.
QIcon redPicture()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgb(255, 0, 0));
    // Only this one pixel is transparent. Tests can then check that the renderer honours the
    // alpha, because whatever lies below the picture shows at exactly one known spot.
    image.setPixel(0, 15, qRgba(0, 0, 0, 0));
    return QIcon(QPixmap::fromImage(image));
}

bool isMarkPixel(int x, int y)
{
    // Rows run from the top and columns from the left, the same table builtInCheckMark checks the
    // image files against. The last row is empty. y must lie in 0..6, or mark[y] is out of range.
    static const QList<QList<int>> mark = {{6},       {5, 6}, {0, 4, 5}, {0, 1, 3, 4},
                                           {1, 2, 3}, {2},    {}};
    return mark[y].contains(x);
}

} // namespace

class TestItemDrawing : public QObject
{
    Q_OBJECT

private:
    // Both are made fresh in init and dropped in cleanup, so no test sees another's colours,
    // bitmaps or items.
    std::unique_ptr<TItemDrawer> drawer;
    std::unique_ptr<QMenu> menu;

    QAction *addItem(const QString &caption = QStringLiteral("&Сохранить"))
    {
        // The default caption carries an accelerator, so the drawn caption must have its ampersand
        // stripped.
        return menu->addAction(caption);
    }

    QImage drawPopup(QAction *item, TOwnerDrawState state, TRect rect = {L, T, R, B})
    {
        // The default rectangle is the full 22-row item. Separator tests pass a 7-row one, the
        // height HandleMeasureItem reports for a separator.
        return paint(ImageSize,
                     [&](TCanvas &canvas) { drawer->DrawPopupItem(item, canvas, state, rect); });
    }

    // What the item's background alone looks like, for comparing whole images.
    static void paintBackground(TCanvas &canvas, bool selected)
    {
        // It mirrors the renderer's background for whole-image comparison. A selected item is one
        // rectangle, outlined with the pen and filled with the brush, over gutter and fill alike.
        // Otherwise the gutter takes columns L..L+21 and the fill L+22..R−1, with Rectangle's
        // right and bottom edges exclusive.
        canvas.BrushStyle = TBrushStyle::bsSolid;
        if (selected) {
            canvas.BrushColor = Selected;
            canvas.PenColor = BorderSelected;
            canvas.Rectangle(L, T, R, B);
            return;
        }
        canvas.BrushColor = canvas.PenColor = Gutter;
        canvas.Rectangle(L, T, L + 22, B);
        canvas.BrushColor = canvas.PenColor = Fill;
        canvas.Rectangle(L + 22, T, R, B);
    }

private slots:
    void init()
    {
        // The classic palette fixes the system colours the constants above depend on. The 22-pixel
        // item height is a precondition for every offset these tests compute from M.
        setClassicPalette();
        drawer = std::make_unique<TItemDrawer>(nullptr);
        useTestFont(*drawer);
        QCOMPARE(drawer->GetItemHeight(), 22);
        menu = std::make_unique<QMenu>();
    }
    void cleanup()
    {
        menu.reset();
        drawer.reset();
    }

    void backgroundOfUnselectedItem()
    {
        // An empty caption keeps text out of the columns sampled here.
        const QImage image = drawPopup(addItem(QString()), 0);
        for (int y = T; y < B; ++y) {
            QCOMPARE(at(image, L, y), Gutter);
            QCOMPARE(at(image, L + 21, y), Gutter);
            QCOMPARE(at(image, L + 22, y), Fill);
            QCOMPARE(at(image, R - 1, y), Fill);
            // Column R is outside the half-open rectangle, so it must keep the fill colour the
            // paint helper starts with.
            QCOMPARE(image.pixel(R, y), Untouched);
        }
        QCOMPARE(image.pixel(L - 1, T), Untouched);
        QCOMPARE(image.pixel(L, T - 1), Untouched);
        QCOMPARE(image.pixel(L, B), Untouched);
    }

    void selectedItemIsFramed()
    {
        const QImage image = drawPopup(addItem(QString()), odSelected);
        QCOMPARE(at(image, L, T), BorderSelected);
        QCOMPARE(at(image, R - 1, B - 1), BorderSelected);
        // The selection rectangle is drawn over the whole item, so the gutter's own colour does
        // not show through at (L+1, T+1).
        QCOMPARE(at(image, L + 1, T + 1), Selected); // the selection covers the gutter
        QCOMPARE(at(image, R - 2, B - 2), Selected);
        QCOMPARE(image.pixel(R, T), Untouched);
    }

    void selectedDisabledItem_data()
    {
        QTest::addColumn<bool>("drawDisabledSelRect");
        QTest::newRow("frame") << true;
        QTest::newRow("no frame") << false;
    }
    // A disabled selected item keeps the unselected gutter and fill inside. DrawDisabledSelRect
    // only decides whether the one-pixel BorderSelected outline is added on its edges. Without it
    // the picture equals the unselected one pixel for pixel.
    void selectedDisabledItem()
    {
        QFETCH(bool, drawDisabledSelRect);
        drawer->SetDrawDisabledSelRect(drawDisabledSelRect);
        QAction *item = addItem(QString());
        item->setEnabled(false);
        const QImage selected = drawPopup(item, odSelected);
        const QImage unselected = drawPopup(item, 0);
        const TColor frame = BorderSelected;
        QCOMPARE(at(selected, L, T + 5), drawDisabledSelRect ? frame : Gutter);
        QCOMPARE(at(selected, R - 1, T + 5), drawDisabledSelRect ? frame : Fill);
        QCOMPARE(at(selected, L + 40, B - 1), drawDisabledSelRect ? frame : Fill);
        QCOMPARE(at(selected, L + 1, T + 1), Gutter);
        QCOMPARE(at(selected, L + 23, T + 1), Fill);
        if (!drawDisabledSelRect)
            QCOMPARE(selected, unselected);
    }

    void imageListPicture_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("shadows");
        QTest::addColumn<int>("offset"); // of the picture's top-left corner from (L, T)
        QTest::newRow("unselected") << false << true << 3;
        QTest::newRow("selected with shadows") << true << true << 2;
        QTest::newRow("selected without shadows") << true << false << 3;
    }
    // A 16 × 16 picture at offset 3 covers L+3..L+18, inside the 22-wide gutter. With shadows a
    // selected picture moves up and left by one to offset 2, and its silhouette is drawn at offset
    // 4 beneath it.
    void imageListPicture()
    {
        QFETCH(bool, selected);
        QFETCH(bool, shadows);
        QFETCH(int, offset);
        drawer->SetImageShadows(shadows);
        QAction *item = addItem(QString());
        item->setIcon(redPicture());
        const QImage image = drawPopup(item, selected ? odSelected : 0);
        const TColor background = selected ? Selected : Gutter;
        const int x = L + offset;
        const int y = T + offset;
        QCOMPARE(at(image, x, y), Red);
        QCOMPARE(at(image, x + 15, y + 15), Red);
        QCOMPARE(at(image, x - 1, y), background);
        QCOMPARE(at(image, x, y - 1), background);
        // Only the bottom-left pixel is transparent, so its right neighbour is already red.
        QCOMPARE(at(image, x + 1, y + 15), Red);
        const bool withSilhouette = selected && shadows;
        // The picture's transparent corner shows what lies below: silhouette or background.
        QCOMPARE(at(image, x, y + 15), background);
        if (withSilhouette) {
            // The silhouette at (L+4, T+4), two pixels right of and below the picture.
            QCOMPARE(at(image, L + 19, T + 4), Silhouette);
            QCOMPARE(at(image, L + 19, T + 19), Silhouette);
            QCOMPARE(at(image, L + 5, T + 19), Silhouette);
            QCOMPARE(at(image, L + 4, T + 19), background); // its transparent corner
            QCOMPARE(at(image, L + 20, T + 19), background);
            QCOMPARE(at(image, L + 19, T + 20), background);
        } else {
            // Without a silhouette, nothing is drawn just right of or below the picture.
            QCOMPARE(at(image, x + 16, y + 15), background);
            QCOMPARE(at(image, x + 15, y + 16), background);
        }
    }

    void checkSquareAndMark_data()
    {
        QTest::addColumn<bool>("checkboxRect");
        QTest::newRow("square") << true;
        QTest::newRow("no square") << false;
    }
    void checkSquareAndMark()
    {
        QFETCH(bool, checkboxRect);
        // CheckboxRect defaults to true, so the "no square" row is the one that turns it off.
        drawer->SetCheckboxRect(checkboxRect);
        QAction *item = addItem();
        item->setCheckable(true);
        item->setChecked(true);
        item->setIcon(redPicture()); // a checked item shows the mark, not its image
        const QImage image = drawPopup(item, 0);
        const TColor inside = checkboxRect ? CheckSquare : Gutter;
        if (checkboxRect) {
            for (int i = 1; i <= 20; ++i) {
                // The square's outline runs along columns and rows 1..20 of the gutter. That
                // leaves a one-pixel gutter ring at offsets 0 and 21, checked below.
                QCOMPARE(at(image, L + i, T + 1), BorderSelected);
                QCOMPARE(at(image, L + i, T + 20), BorderSelected);
                QCOMPARE(at(image, L + 1, T + i), BorderSelected);
                QCOMPARE(at(image, L + 20, T + i), BorderSelected);
            }
        }
        QCOMPARE(at(image, L, T + 10), Gutter);
        QCOMPARE(at(image, L + 21, T + 10), Gutter);
        QCOMPARE(at(image, L + 10, T), Gutter);
        QCOMPARE(at(image, L + 10, T + 21), Gutter);
        // Inside the outline the square is filled with CheckSquare. Without the square this spot
        // is plain gutter.
        QCOMPARE(at(image, L + 2, T + 2), inside);
        // The 7 × 7 mark at (L+7, T+8), its olive left out.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                QCOMPARE(at(image, L + 7 + x, T + 8 + y), isMarkPixel(x, y) ? Navy : inside);
    }

    void selectedCheckedItems_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled: hot mark") << true;
        QTest::newRow("disabled: normal mark, greyed") << false;
    }
    void selectedCheckedItems()
    {
        QFETCH(bool, enabled);
        // Custom marks tell the hot one from the normal one.
        QImage normal(7, 7, QImage::Format_ARGB32);
        // Olive marks the mark's transparent pixels, as in the built-in mark files. A single
        // coloured centre pixel tells which of the two bitmaps was drawn.
        normal.fill(qRgb(128, 128, 0));
        normal.setPixel(3, 3, qRgb(0, 0, 255));
        QImage hot = normal;
        hot.setPixel(3, 3, qRgb(0, 255, 0));
        drawer->Bitmaps().SetCheckBox(normal);
        drawer->Bitmaps().SetHotCheckBox(hot);
        QAction *item = addItem();
        item->setCheckable(true);
        item->setChecked(true);
        item->setEnabled(enabled);
        const QImage image = drawPopup(item, odSelected);
        // An enabled selected item has the selection behind its mark. A disabled one keeps the
        // gutter there, and its outline lies only on the item's outer edge. In both cases no check
        // square is drawn while selected.
        const TColor around = enabled ? Selected : Gutter;
        QCOMPARE(at(image, L + 1, T + 1), around); // no square
        QCOMPARE(at(image, L + 2, T + 2), around);
        // Grey of blue is 85; averaged with the gutter (219,216,209): (152,150,147).
        QCOMPARE(at(image, L + 10, T + 11),
                 enabled ? ColorFromRGB(0, 255, 0) : ColorFromRGB(152, 150, 147));
        // The custom mark's olive pixels stay transparent, so the centre pixel's left neighbour
        // shows the background.
        QCOMPARE(at(image, L + 9, T + 11), around);
    }

    void radioMarks_data()
    {
        QTest::addColumn<bool>("radioRect");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("mark");
        QTest::newRow("no square") << false << false << ":/marks/RADIO.xpm";
        QTest::newRow("square") << true << false << ":/marks/RADIO.xpm";
        QTest::newRow("selected: hot, no square") << true << true << ":/marks/RADIOHOT.xpm";
    }
    // A checkable item in an action group is drawn with a radio bullet. RadioRect defaults to
    // false. Even when it is on, a selected item gets no square: the square is drawn only when
    // radioRect && !selected.
    void radioMarks()
    {
        QFETCH(bool, radioRect);
        QFETCH(bool, selected);
        QFETCH(QString, mark);
        drawer->SetRadioRect(radioRect);
        auto *group = new QActionGroup(menu.get());
        QAction *item = addItem();
        item->setCheckable(true);
        group->addAction(item);
        item->setChecked(true);
        const QImage image = drawPopup(item, selected ? odSelected : 0);
        const bool square = radioRect && !selected;
        const TColor background = selected ? Selected : Gutter;
        QCOMPARE(at(image, L + 1, T + 1), square ? BorderSelected : background);
        const TColor inside = square ? CheckSquare : background;
        // The 13 × 14 mark at (L+4, T+4).
        const QImage expected = QImage(mark).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(expected.size(), QSize(13, 14));
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 13; ++x) {
                const QRgb pixel = expected.pixel(x, y);
                // Each olive pixel of the file must show what lies below it. Every other pixel
                // must be copied exactly.
                const TColor want = pixel == qRgb(128, 128, 0)
                                        ? inside
                                        : ColorFromRGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
                QCOMPARE(at(image, L + 4 + x, T + 4 + y), want);
            }
        }
    }

    void ownBitmapOfCheckedItem()
    {
        QImage own(5, 5, QImage::Format_ARGB32);
        own.fill(qRgb(255, 255, 255));
        own.setPixel(2, 2, qRgb(0, 128, 0));
        QAction *item = addItem();
        item->setCheckable(true);
        item->setChecked(true);
        // A bitmap set on the item replaces the built-in check mark, and it is centred by its own
        // size rather than at the mark's fixed place.
        SetItemBitmap(item, own);
        const QImage image = drawPopup(item, 0);
        // (22 − 5) div 2 = 8, M − 5 div 2 = T + 9: its middle pixel at (L+10, T+11).
        QCOMPARE(at(image, L + 10, T + 11), ColorFromRGB(0, 128, 0));
        // (L+13, T+8) is row 0, column 6 of the built-in mark, one of its navy pixels. Here it
        // shows the square's fill, so the built-in mark was not drawn.
        QCOMPARE(at(image, L + 7 + 6, T + 8), CheckSquare); // where the mark would be navy
    }

    void disabledPictureIsGreyed()
    {
        QImage blue(16, 16, QImage::Format_ARGB32);
        blue.fill(qRgb(0, 0, 255));
        // The transparent corner is kept so the test can check that greying preserves
        // transparency.
        blue.setPixel(0, 15, qRgba(0, 0, 0, 0));
        QAction *item = addItem();
        item->setIcon(QIcon(QPixmap::fromImage(blue)));
        item->setEnabled(false);
        const QImage image = drawPopup(item, 0);
        // Each opaque pixel is GrayColor of blue, 85, averaged with the gutter below: (85+219)/2 =
        // 152, (85+216)/2 = 150 truncated, (85+209)/2 = 147.
        QCOMPARE(at(image, L + 3, T + 3), ColorFromRGB(152, 150, 147));
        QCOMPARE(at(image, L + 18, T + 18), ColorFromRGB(152, 150, 147));
        QCOMPARE(at(image, L + 3, T + 18), Gutter);
    }

    void separatorLine()
    {
        QAction *item = menu->addSeparator();
        // T + 7 gives the 7-row height a separator is measured at. Its line lies on the middle
        // row, T + 3.
        const QImage image = drawPopup(item, 0, {L, T, R, T + 7});
        // The line starts where the fill starts, at L + 22, and leaves the gutter alone. It ends
        // at R − 1.
        for (int x = L + 22; x <= R - 1; ++x) {
            QCOMPARE(at(image, x, T + 3), Gutter);
            QCOMPARE(at(image, x, T + 2), Fill);
            QCOMPARE(at(image, x, T + 4), Fill);
        }
        QCOMPARE(image.pixel(R, T + 3), Untouched);
    }

    void captionAndShortcutPlaces_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("isDefault");
        QTest::newRow("plain") << false << true << false;
        QTest::newRow("selected") << true << true << false;
        QTest::newRow("disabled") << false << false << false;
        QTest::newRow("default, bold") << false << true << true;
    }
    void captionAndShortcutPlaces()
    {
        QFETCH(bool, selected);
        QFETCH(bool, enabled);
        QFETCH(bool, isDefault);
        // The caption must be drawn with the accelerator handling of DrawCaption, not as plain
        // text.
        QAction *item = addItem(QStringLiteral("&Сохранить"));
        item->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        item->setEnabled(enabled);
        if (isDefault)
            menu->setDefaultAction(item);
        // The expected image is built with the canvas's own text calls, so this comparison checks
        // placement, colour and boldness rather than font rendering.
        const QImage image = drawPopup(item, selected ? odSelected : 0);

        // The same text drawn by the canvas where the layout puts it: caption at column L+30,
        // centred on M by the caption's height; shortcut ending 18 pixels before R.
        const QImage expected = paint(ImageSize, [&](TCanvas &canvas) {
            // A selected but disabled item is not expected to take the selected background.
            paintBackground(canvas, selected && enabled);
            canvas.Font.Font = testFont();
            canvas.Font.SetBold(isDefault);
            // The expected disabled text is mid-grey (128, 128, 128), not the DisabledText colour
            // of the defaults test.
            canvas.Font.Color = enabled ? clBlack : ColorFromRGB(128, 128, 128);
            const int c = QFontMetrics(canvas.Font.Font).height();
            // Worked for a 13-pixel line: 16 − 13/2 − 1 = 16 − 6 − 1 = 9 = T + 4.
            if (c == 13)
                QCOMPARE(M - c / 2 - 1, T + 4);
            canvas.DrawCaption(QStringLiteral("&Сохранить"), {L + 30, M - c / 2 - 1, R, B});
            const int shortcutWidth =
                QFontMetrics(canvas.Font.Font).horizontalAdvance(QStringLiteral("Ctrl+S"));
            // The shortcut is placed by its measured width, so its right end falls 18 pixels left
            // of R in any font.
            canvas.TextOut(R - 18 - shortcutWidth, M - c / 2 - 1, QStringLiteral("Ctrl+S"));
        });
        QCOMPARE(image, expected);
    }

    void menuBarItems_data()
    {
        QTest::addColumn<TOwnerDrawState>("state");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("withDropDown");
        QTest::addColumn<QString>("look");
        QTest::newRow("normal") << TOwnerDrawState(0) << true << true << "face";
        QTest::newRow("under the mouse") << odHotLight << true << true << "hot";
        QTest::newRow("open") << odSelected << true << true << "open";
        QTest::newRow("selected command") << odSelected << true << false << "hot";
        QTest::newRow("disabled under the mouse") << odHotLight << false << true << "face";
        QTest::newRow("disabled selected") << odSelected << false << true << "face";
    }
    // Three looks are expected. "hot" is a hot-lit enabled item, or a selected enabled item
    // without a drop-down. "open" is a selected enabled item with a drop-down. "face" covers an
    // unselected item and any disabled one. The caption is centred in the 40 × 20 rectangle.
    void menuBarItems()
    {
        QFETCH(TOwnerDrawState, state);
        QFETCH(bool, enabled);
        QFETCH(bool, withDropDown);
        QFETCH(QString, look);
        QMenuBar bar;
        QAction *item = nullptr;
        if (withDropDown) {
            auto *dropDown = new QMenu(QStringLiteral("&Файл"), &bar);
            dropDown->addAction(QStringLiteral("Item"));
            item = bar.addMenu(dropDown);
        } else {
            item = bar.addAction(QStringLiteral("&Файл"));
        }
        item->setEnabled(enabled);
        constexpr TRect rect{L, T, L + 40, T + 20};
        const QImage image = paint(ImageSize, [&](TCanvas &canvas) {
            drawer->DrawMenuBarItem(item, canvas, state, rect);
        });

        const QImage expected = paint(ImageSize, [&](TCanvas &canvas) {
            canvas.BrushStyle = TBrushStyle::bsSolid;
            if (look == QLatin1String("hot")) {
                canvas.BrushColor = Selected;
                canvas.PenColor = BorderSelected;
                canvas.Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);
            } else if (look == QLatin1String("open")) {
                canvas.BrushColor = canvas.PenColor = Gutter;
                canvas.Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);
                canvas.BrushColor = canvas.PenColor = Shadow;
                canvas.Rectangle(rect.Left, rect.Top, rect.Left + 1, rect.Bottom); // left side
                canvas.Rectangle(rect.Left, rect.Top, rect.Right, rect.Top + 1);   // top side
                canvas.Rectangle(rect.Right - 1, rect.Top, rect.Right,
                                 rect.Bottom - 1); // right, open below
            } else {
                canvas.BrushColor = canvas.PenColor = ButtonFace;
                canvas.Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);
            }
            canvas.Font.Font = testFont();
            canvas.Font.Color = enabled ? clBlack : ColorFromRGB(128, 128, 128);
            const QFontMetrics metrics(testFont());
            // For horizontal centring the stripped caption's width is halved around Left + 40/2.
            // For vertical centring it is Top + 20/2 − height/2 − 1, the same rule as in drop-down
            // items.
            const int x = rect.Left + 20 - metrics.horizontalAdvance(QStringLiteral("Файл")) / 2;
            const int y = rect.Top + 10 - metrics.height() / 2 - 1;
            canvas.DrawCaption(QStringLiteral("&Файл"), {x, y, rect.Right, rect.Bottom});
        });
        QCOMPARE(image, expected);
        // The rectangle's right edge is exclusive here as well.
        QCOMPARE(image.pixel(rect.Right, rect.Top), Untouched);
    }

    // At a device pixel ratio the item is painted in device-independent pixels: at 200 % the
    // picture is the one at 100 % with every pixel doubled (gutter, fill, frames, the check
    // square, the marks, the separator line), and at 150 % no line is blended into its
    // neighbours: no colour shows that the item at 100 % does not have.
    void scaledAsUnscaled_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("bar");
        QTest::newRow("unselected") << "plain" << 0 << false;
        QTest::newRow("selected") << "plain" << int(odSelected) << false;
        QTest::newRow("separator") << "separator" << 0 << false;
        QTest::newRow("checked, square and mark") << "checked" << 0 << false;
        QTest::newRow("checked selected, hot mark") << "checked" << int(odSelected) << false;
        QTest::newRow("checked disabled selected")
            << "checked disabled" << int(odSelected) << false;
        QTest::newRow("radio") << "radio" << 0 << false;
        QTest::newRow("menu bar, hot") << "plain" << int(odHotLight) << true;
        QTest::newRow("menu bar, open") << "drop-down" << int(odSelected) << true;
    }
    void scaledAsUnscaled()
    {
        QFETCH(QString, kind);
        QFETCH(int, state);
        QFETCH(bool, bar);
        QMenuBar menuBar;
        QAction *item = nullptr;
        // The bar's drop-down reuses the member menu, so cleanup still frees it.
        if (bar && kind == QLatin1String("drop-down")) {
            menu->addAction(QStringLiteral("sub"));
            item = menuBar.addMenu(menu.get());
        } else if (bar) {
            item = menuBar.addAction(QString());
        } else {
            item = addItem(QString());
            item->setSeparator(kind == QLatin1String("separator"));
            item->setCheckable(kind.startsWith(QLatin1String("checked"))
                               || kind == QLatin1String("radio"));
            // Every checkable item is also checked, so the mark or radio bullet is always drawn.
            item->setChecked(item->isCheckable());
            item->setEnabled(!kind.contains(QLatin1String("disabled")));
            if (kind == QLatin1String("radio")) {
                auto *group = new QActionGroup(menu.get());
                group->addAction(item);
            }
        }
        const auto draw = [&](TCanvas &canvas) {
            if (bar)
                drawer->DrawMenuBarItem(item, canvas, state, {L, T, R, B});
            else
                drawer->DrawPopupItem(item, canvas, state, {L, T, R, B});
        };
        const QImage one = paint(ImageSize, draw);
        // The third argument of paint is the device pixel ratio. The image keeps its logical size,
        // so at 2.0 it has twice as many device pixels per side.
        const QImage two = paint(ImageSize, draw, 2.0);
        QCOMPARE(two.size(), ImageSize * 2);
        for (int y = 0; y < one.height(); ++y) {
            for (int x = 0; x < one.width(); ++x) {
                // Each logical pixel's 2 × 2 block is sampled at two opposite corners. A line
                // shifted or widened by one device pixel then breaks at least one of them.
                for (const QPoint device : {QPoint(2 * x, 2 * y), QPoint(2 * x + 1, 2 * y + 1)}) {
                    if (two.pixel(device) != one.pixel(x, y))
                        QFAIL(qPrintable(
                            QStringLiteral("device pixel (%1, %2) differs from pixel (%3, %4)")
                                .arg(device.x())
                                .arg(device.y())
                                .arg(x)
                                .arg(y)));
                }
            }
        }
        // The colours the 100 % picture uses become the only colours allowed at 150 %. Any blend
        // of two neighbours would be a new colour and fail.
        QSet<QRgb> colours;
        for (int y = 0; y < one.height(); ++y) {
            for (int x = 0; x < one.width(); ++x)
                colours.insert(one.pixel(x, y));
        }
        const QImage oneAndHalf = paint(ImageSize, draw, 1.5);
        for (int y = 0; y < oneAndHalf.height(); ++y) {
            for (int x = 0; x < oneAndHalf.width(); ++x) {
                if (!colours.contains(oneAndHalf.pixel(x, y)))
                    QFAIL(qPrintable(
                        QStringLiteral("blended device pixel (%1, %2) at 150 %").arg(x).arg(y)));
            }
        }
    }

    // An image-list picture is drawn at the device's resolution, not enlarged from 16 × 16:
    // the list's 32 × 32 form at 200 %, in the same place as the 16 × 16 one at 100 %.
    void imageListPictureAtDeviceResolution_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("100 %") << 1.0 << qRgb(255, 0, 0);
        QTest::newRow("200 %") << 2.0 << qRgb(0, 0, 255);
    }
    void imageListPictureAtDeviceResolution()
    {
        QFETCH(qreal, scale);
        QFETCH(QRgb, colour);
        QIcon icon;
        // The two forms are told apart by their fill: red for 16 × 16, blue for 32 × 32. The
        // colour found then shows which form the renderer chose for the scale.
        for (const auto &[side, fill] :
             {std::pair{16, qRgb(255, 0, 0)}, std::pair{32, qRgb(0, 0, 255)}}) {
            QImage form(side, side, QImage::Format_ARGB32);
            form.fill(fill);
            form.setPixel(0, side - 1, qRgba(0, 0, 0, 0)); // the transparent colour
            icon.addPixmap(QPixmap::fromImage(form));
        }
        QAction *item = addItem(QString());
        item->setIcon(icon);
        const QImage image = paint(
            ImageSize,
            [&](TCanvas &canvas) {
                drawer->DrawPopupItem(item, canvas, 0, {L, T, R, B});
            },
            scale);
        // The picture covers (L+3, T+3) to (L+18, T+18), every device pixel of it but its
        // transparent bottom-left corner.
        const int first = qRound((L + 3) * scale);
        // Worked for scale 2.0: first = 26, last = 58 − 1 = 57, top = 16, bottom = 47, so exactly
        // 32 device pixels per side. At 1.0 this is 13..28 by 8..23, the 16 × 16 place used in
        // imageListPicture.
        const int last = qRound((L + 19) * scale) - 1;
        const int top = qRound((T + 3) * scale);
        const int bottom = qRound((T + 19) * scale) - 1;
        for (int y = top; y <= bottom; ++y) {
            for (int x = first; x <= last; ++x) {
                // Each form has one transparent pixel, its bottom-left one. At either scale that
                // is the single device pixel at (first, bottom), so the gutter shows there.
                if (x == first && y == bottom)
                    QCOMPARE(at(image, x, y), Gutter);
                else
                    QCOMPARE(image.pixel(x, y), colour);
            }
        }
        // The pixels just outside the picture are gutter, so the larger form is not drawn beyond
        // the 16 × 16 place.
        QCOMPARE(at(image, first - 1, top), Gutter);
        QCOMPARE(at(image, last + 1, bottom), Gutter);
    }
};

QTEST_MAIN(TestItemDrawing)
#include "tst_item_drawing.moc"
