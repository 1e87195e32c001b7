// The drawing layer the menu renderer relies on: colour values and system colours, MulDiv,
// and the canvas's pixel rules.

#include "menus/Canvas.h"
#include "menus/Colors.h"
#include "platform/app/Forms.h"

#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <algorithm>

namespace {

// Each pixel test draws with paint() onto a 20 by 20 image filled with Background, then compares
// pixels. The image is ARGB32, so pixel() returns exact qRgb values, and any pixel that differs
// from Background was drawn. paintedPixels() lists the drawn pixels in scan order, and rowByRow()
// sorts the expected points the same way, so the two lists compare equal whatever order a data row
// lists them in. The colour tests set QApplication's palette and then restore it. The form test
// relies on Qt parent ownership for its line edits.
constexpr QRgb Background = qRgb(1, 2, 3);

// TCanvas wraps the painter, so whatever the lambda draws lands on `image`; an empty lambda leaves
// every pixel at Background.
QImage paint(const std::function<void(TCanvas &)> &draw, QSize size = QSize(20, 20))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Background);
    QPainter painter(&image);
    TCanvas canvas(painter);
    draw(canvas);
    return image;
}

// The pixels of `image` that differ from the background, row by row.
QList<QPoint> paintedPixels(const QImage &image)
{
    // y is the outer loop, so points come out by row first and by column within a row, the order
    // rowByRow() sorts into.
    QList<QPoint> points;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != Background)
                points.append(QPoint(x, y));
    return points;
}

// The same points, row by row, to compare with paintedPixels.
QList<QPoint> rowByRow(QList<QPoint> points)
{
    // Sorting by y and then x matches paintedPixels' scan order; without it, the "up" row, listed
    // as (4,9),(4,8),(4,7), would fail against the scanned (4,7),(4,8),(4,9).
    std::sort(points.begin(), points.end(), [](const QPoint &a, const QPoint &b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    return points;
}

} // namespace

class TestCanvas : public QObject
{
    Q_OBJECT

private slots:
    void mulDiv_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("result");
        // Worked rows: 245*50/100 = 122.5 gives 123; 182*20/100 = 36.4 gives 36; -5/2 = -2.5 and
        // 5/-2 = -2.5 both give -3. 2000000000*3 = 6e9 overflows int but is kept in 64 bits, and
        // /4 gives 1500000000. A zero divisor, or a quotient (4e18) that does not fit int, gives
        // -1.
        QTest::newRow("exact") << 200 << 50 << 100 << 100;
        QTest::newRow("half rounds up") << 245 << 50 << 100 << 123;
        QTest::newRow("below half rounds down") << 182 << 20 << 100 << 36;
        QTest::newRow("negative half away from zero") << -5 << 1 << 2 << -3;
        QTest::newRow("negative divisor") << 5 << 1 << -2 << -3;
        QTest::newRow("64-bit product") << 2000000000 << 3 << 4 << 1500000000;
        QTest::newRow("division by zero") << 1 << 1 << 0 << -1;
        QTest::newRow("overflow") << 2000000000 << 2000000000 << 1 << -1;
    }
    void mulDiv()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(int, result);
        QCOMPARE(MulDiv(a, b, c), result);
    }

    void colorLayout()
    {
        // Red is the low byte: 102 + 102*256 + 102*65536 = 6710886, and 249 + 248*256 + 247*65536
        // = 16251129. System colours set the top bit and keep an index in the low byte: 15 for
        // clBtnFace, 16 and 17 for the other two.
        QCOMPARE(ColorFromRGB(102, 102, 102), TColor(6710886));
        QCOMPARE(ColorFromRGB(249, 248, 247), TColor(16251129));
        QCOMPARE(clBtnFace, TColor(0x8000000F));
        QCOMPARE(clBtnShadow & 0xFF, TColor(16));
        QCOMPARE(clGrayText & 0xFF, TColor(17));
    }

    void systemColorsFollowThePalette_data()
    {
        QTest::addColumn<TColor>("color");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("role");
        QTest::newRow("button face") << clBtnFace << int(QPalette::Active) << int(QPalette::Button);
        QTest::newRow("button shadow")
            << clBtnShadow << int(QPalette::Active) << int(QPalette::Dark);
        QTest::newRow("highlight")
            << clHighlight << int(QPalette::Active) << int(QPalette::Highlight);
        QTest::newRow("menu") << clMenu << int(QPalette::Active) << int(QPalette::Window);
        QTest::newRow("menu text")
            << clMenuText << int(QPalette::Active) << int(QPalette::WindowText);
        QTest::newRow("window text")
            << clWindowText << int(QPalette::Active) << int(QPalette::Text);
        QTest::newRow("grey text") << clGrayText << int(QPalette::Disabled) << int(QPalette::Text);
    }
    void systemColorsFollowThePalette()
    {
        QFETCH(TColor, color);
        QFETCH(int, group);
        QFETCH(int, role);
        // Two different colours are set in turn, so the test fails if ColorToRGB keeps the first
        // value instead of reading the current palette.
        const QPalette saved = QApplication::palette();
        QPalette palette = saved;
        palette.setColor(QPalette::ColorGroup(group), QPalette::ColorRole(role),
                         QColor(11, 22, 33));
        QApplication::setPalette(palette);
        QCOMPARE(ColorToRGB(color), ColorFromRGB(11, 22, 33));
        palette.setColor(QPalette::ColorGroup(group), QPalette::ColorRole(role),
                         QColor(44, 55, 66));
        QApplication::setPalette(palette);
        QCOMPARE(ColorToRGB(color), ColorFromRGB(44, 55, 66));
        QApplication::setPalette(saved);
    }

    void rgbColorsStayAsTheyAre()
    {
        QCOMPARE(ColorToRGB(ColorFromRGB(10, 20, 30)), ColorFromRGB(10, 20, 30));
        // Index 200 has no palette role in these rows, and the test expects it to resolve to
        // clBlack.
        QCOMPARE(ColorToRGB(SystemColor(200)), clBlack);
    }

    void rectangleCoversUpToButExcludingTheSecondCorner_data()
    {
        QTest::addColumn<bool>("clearBrush");
        QTest::newRow("solid brush") << false;
        QTest::newRow("clear brush") << true;
    }
    void rectangleCoversUpToButExcludingTheSecondCorner()
    {
        QFETCH(bool, clearBrush);
        const QImage image = paint([&](TCanvas &canvas) {
            canvas.PenColor = clRed;
            canvas.BrushColor = clBlue;
            canvas.BrushStyle = clearBrush ? TBrushStyle::bsClear : TBrushStyle::bsSolid;
            // Right and bottom are exclusive: Rectangle(2, 3, 8, 7) covers x 2..7 and y 3..6. Its
            // one-pixel border is in the pen colour, and the inside takes the brush colour unless
            // the brush is bsClear, which leaves Background.
            canvas.Rectangle(2, 3, 8, 7);
        });
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool inside = x >= 2 && x <= 7 && y >= 3 && y <= 6;
                const bool outline = inside && (x == 2 || x == 7 || y == 3 || y == 6);
                QRgb expected = Background;
                if (outline)
                    expected = qRgb(255, 0, 0);
                else if (inside && !clearBrush)
                    expected = qRgb(0, 0, 255);
                QCOMPARE(image.pixel(x, y), expected);
            }
        }
    }

    void lineLeavesOutItsEndPoint_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QList<QPoint>>("pixels");
        // Each row draws from `from` up to but not including `to`; in the "single point" row, from
        // equals to, so nothing is drawn.
        QTest::newRow("right") << QPoint(2, 5) << QPoint(6, 5)
                               << QList<QPoint>{{2, 5}, {3, 5}, {4, 5}, {5, 5}};
        QTest::newRow("up") << QPoint(4, 9) << QPoint(4, 6)
                            << QList<QPoint>{{4, 9}, {4, 8}, {4, 7}};
        QTest::newRow("diagonal") << QPoint(1, 1) << QPoint(4, 4)
                                  << QList<QPoint>{{1, 1}, {2, 2}, {3, 3}};
        QTest::newRow("single point") << QPoint(3, 3) << QPoint(3, 3) << QList<QPoint>{};
    }
    void lineLeavesOutItsEndPoint()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QList<QPoint>, pixels);
        const QImage image = paint([&](TCanvas &canvas) {
            canvas.PenColor = clRed;
            canvas.MoveTo(from.x(), from.y());
            canvas.LineTo(to.x(), to.y());
        });
        QCOMPARE(paintedPixels(image), rowByRow(pixels));
    }

    void linesContinueFromTheLastEndPoint()
    {
        // The open frame of a menu-bar item: left, top and right sides, bottom-right left out.
        const QImage image = paint([&](TCanvas &canvas) {
            canvas.PenColor = clRed;
            canvas.MoveTo(2, 6);
            canvas.LineTo(2, 2);
            canvas.LineTo(6, 2);
            canvas.LineTo(6, 6);
        });
        // Each LineTo starts at the previous end point and draws it, so only the last end, (6,6),
        // is left out. The left side runs y 6 down to 3, the top x 2 to 5 and the right side y 2
        // to 5.
        QList<QPoint> expected;
        for (int y = 3; y <= 6; ++y)
            expected.append(QPoint(2, y));
        for (int x = 2; x <= 5; ++x)
            expected.append(QPoint(x, 2));
        for (int y = 2; y <= 5; ++y)
            expected.append(QPoint(6, y));
        QCOMPARE(paintedPixels(image), rowByRow(expected));
    }

    // clang-format off
    void captionShowsAccelerators_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<bool>("underlined");
        // A doubled ampersand draws one literal "&" and underlines nothing; a single one is
        // removed, and the letter after it is underlined.
        QTest::newRow("no accelerator") << "Файл" << "Файл" << false;
        QTest::newRow("doubled ampersand") << "A&&B" << "A&B" << false;
        QTest::newRow("accelerator") << "&Файл" << "Файл" << true;
    }
    // clang-format on
    void captionShowsAccelerators()
    {
        QFETCH(QString, caption);
        QFETCH(QString, plain);
        QFETCH(bool, underlined);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        const auto draw = [&](bool asCaption) {
            return paint(
                [&](TCanvas &canvas) {
                    canvas.Font.Font = font;
                    canvas.Font.Color = clBlack;
                    if (asCaption)
                        canvas.DrawCaption(caption, {3, 2, 10, 10}); // drawn past its rectangle
                    else
                        canvas.TextOut(3, 2, plain);
                },
                QSize(80, 24));
        };
        const QImage asCaption = draw(true);
        const QImage asText = draw(false);
        if (!underlined) {
            QCOMPARE(asCaption, asText);
            return;
        }
        // The same letters, plus a line under the first one, below the text's baseline.
        const int baseline = 2 + QFontMetrics(font).ascent();
        for (int y = 0; y < asText.height(); ++y)
            for (int x = 0; x < asText.width(); ++x)
                if (asCaption.pixel(x, y) != asText.pixel(x, y))
                    QVERIFY2(y >= baseline,
                             qPrintable(QStringLiteral("differs at %1,%2").arg(x).arg(y)));
        QVERIFY(asCaption != asText);
    }

    void textMetricsAreTheFonts()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        paint([&](TCanvas &canvas) {
            canvas.Font.Font = font;
            const QFontMetrics metrics(font);
            // TextHeight is expected to equal the font's height for any string, a capital letter
            // or dots alike.
            QCOMPARE(canvas.TextWidth(QStringLiteral("Сохранить")),
                     metrics.horizontalAdvance(QStringLiteral("Сохранить")));
            QCOMPARE(canvas.TextHeight(QStringLiteral("M")), metrics.height());
            QCOMPARE(canvas.TextHeight(QStringLiteral("...")), metrics.height());
        });
    }

    void transparentDrawingLeavesOutTheKeyColour()
    {
        QImage picture(3, 2, QImage::Format_ARGB32);
        picture.fill(qRgb(128, 128, 0));
        picture.setPixel(1, 0, qRgb(0, 0, 64));
        picture.setPixel(2, 1, qRgb(255, 0, 0));
        const QImage image = paint(
            [&](TCanvas &canvas) { canvas.DrawTransparent(5, 7, picture, picture.pixel(0, 1)); });
        QCOMPARE(paintedPixels(image), (QList<QPoint>{{6, 7}, {7, 8}}));
        QCOMPARE(image.pixel(6, 7), qRgb(0, 0, 64));
        QCOMPARE(image.pixel(7, 8), qRgb(255, 0, 0));
    }

    void formListAndLookupIgnoringCase()
    {
        auto first = std::make_unique<QWidget>();
        auto second = std::make_unique<QWidget>(first.get()); // a form nested in another
        // The forms are listed in the order they were added, and adding `first` again leaves a
        // single entry.
        Screen::AddForm(first.get());
        Screen::AddForm(second.get());
        Screen::AddForm(first.get()); // once only
        QCOMPARE(Screen::Forms(), (QList<QWidget *>{first.get(), second.get()}));

        // Each QLineEdit is owned by its parent widget, so destroying `first` at the end frees
        // `own` and its intermediate parent.
        auto *own = new QLineEdit(new QWidget(first.get()));
        own->setObjectName(QStringLiteral("EdName"));
        auto *nested = new QLineEdit(second.get());
        nested->setObjectName(QStringLiteral("EdOther"));
        // The lookup ignores case and searches through intermediate widgets, but it does not
        // descend into `second`, a form nested in `first`, so "EdOther" is found only from
        // `second`.
        QCOMPARE(FindComponent(first.get(), QStringLiteral("edNAME")), own);
        QCOMPARE(FindComponent(first.get(), QStringLiteral("EdOther")), nullptr);
        QCOMPARE(FindComponent(second.get(), QStringLiteral("edother")), nested);

        // Destroying a form drops it from Screen::Forms; reset() also removes `second` from
        // `first`'s children before `first` is destroyed.
        second.reset();
        QCOMPARE(Screen::Forms(), QList<QWidget *>{first.get()});
    }
};

QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
