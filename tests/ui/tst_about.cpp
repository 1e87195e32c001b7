/*
 * Tests of the About box, TFAbout, through Qt Test. They cover its named child widgets and their
 * geometry, and the fixed frameless window. They check that only the OK button ends exec() with 1,
 * and that the text is loaded from the ":/INFO" resource on every showing, with an error box when
 * that fails. They also check the rounded body's mask and painting at several scales, the shaping
 * method chosen per platform, placement over the owner, and dragging. The helpers above the class
 * find children by name, read one character's format, drag with the mouse, map device pixels to
 * logical ones, and render the box over a magenta backdrop.
 */
#include "platform/widgets/Shape.h"
#include "platform/widgets/WindowShape.h"
#include "support/GuiTestMain.h"
#include "support/ScriptedDialogs.h"
#include "ui/ZMRCreatorAbout.h"

#include <QFile>
#include <QLabel>
#include <QPainterPath>
#include <QResource>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

// The plain text the resource must yield: three lines, so three text blocks. It is compared after
// the first load and after every reload.
const QString AboutText = QStringLiteral("Korvel® ZMR Creator версия 0.9 α\n"
                                         "Тут будет краткое описание проги\n"
                                         "и кредиты...");

// Finds a named child of the given widget type. It stops the program with qFatal instead of
// failing a check, because callers use the pointer at once, some of them from timer lambdas
// running inside exec(), where a QVERIFY would only leave the lambda.
template <typename Widget>
Widget *child(const TFAbout &box, const char *name)
{
    Widget *widget = box.findChild<Widget *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("The About box has no %s", name);
    return widget;
}

QTextCharFormat formatAt(QTextDocument *document, int position)
{
    // Selecting exactly the one character at `position` makes charFormat() report that character's
    // format.
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return cursor.charFormat();
}

void dragBy(QWidget *handle, QPoint from, QPoint distance)
{
    // One press, a single move by `distance` and a release, all in the handle's own coordinates,
    // so the box must follow from one move event.
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + distance);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + distance);
}

// The device-independent pixel that a device pixel belongs to at a scale: Qt rounds the
// edges of scaled rectangles, of the window mask as of what is painted, to whole pixels.
int logicalPixel(int device, qreal scale)
{
    // Starts from the truncated quotient and adjusts until qRound(logical * scale) <= device <
    // qRound((logical + 1) * scale). At 1.5, logical pixel 1 spans device pixel 2 only (its edges
    // round to 2 and 3), and logical pixel 2 spans device pixels 3 and 4.
    int logical = int(device / scale);
    while (qRound((logical + 1) * scale) <= device)
        ++logical;
    while (logical > 0 && qRound(logical * scale) > device)
        --logical;
    return logical;
}

// The colour of whatever lies under the box. shownOverBeneath fills with it, and
// cornersShowWhatLiesBeneath expects it outside the body.
const QColor Beneath(Qt::magenta);

// What the screen shows of the box painted at a scale over a window painted in `Beneath`.
QImage shownOverBeneath(TFAbout &box, qreal scale)
{
    // The image is sized in device pixels, and its device pixel ratio makes render() paint in
    // logical coordinates. The premultiplied alpha format lets a translucent background leave the
    // magenta visible.
    QImage image(QSize(404, 231) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Beneath);
    box.render(&image);
    return image;
}

// What happens to the box, shown over its owner for the first time, before it is looked at.
enum class Disturbance {
    // The box must return to its centred place here, since the user has not touched it.
    WindowSystemMovesIt,
    OwnerMoves,
    // A press counts as the user touching the box, so the later move stays.
    PressThenWindowSystemMovesIt,
    PointerMoveThenWindowSystemMovesIt,
    // Ten moves in a row. The expected position in firstPlacementHolds_data shows the box giving
    // in to them.
    WindowSystemInsists,
};

} // namespace

// Lets QTest::addColumn and QFETCH carry these two types in data rows.
Q_DECLARE_METATYPE(WindowShape::Method)
Q_DECLARE_METATYPE(Disturbance)

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    // clang-format off
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QRect>("geometry");
        // Geometries are in the box's coordinates. The background shape fills the whole 404 by 231
        // box.
        QTest::newRow("ShBackGnd") << "ShBackGnd" << "TShape" << QRect(0, 0, 404, 231);
        QTest::newRow("StaticText1") << "StaticText1" << "QLabel" << QRect(25, 5, 356, 21);
        QTest::newRow("ImgLogo") << "ImgLogo" << "QLabel" << QRect(10, 45, 100, 100);
        QTest::newRow("REInfo") << "REInfo" << "QTextEdit" << QRect(115, 45, 281, 100);
        QTest::newRow("SpdBtnOK") << "SpdBtnOK" << "QToolButton" << QRect(105, 190, 191, 36);
    }
    // clang-format on
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QRect, geometry);
        TFAbout box;
        const auto *widget = box.findChild<QWidget *>(name);
        QVERIFY(widget);
        // inherits() matches the class name known to Qt's meta-object system, so each className
        // column holds that name.
        QVERIFY(widget->inherits(className.toLatin1()));
        QCOMPARE(widget->parentWidget(), &box);
        QCOMPARE(widget->geometry(), geometry);
    }

    void window()
    {
        TFAbout box;
        QCOMPARE(box.objectName(), QStringLiteral("FAbout"));
        QCOMPARE(box.size(), QSize(404, 231));
        // Equal minimum and maximum sizes keep the box from being resized.
        QCOMPARE(box.minimumSize(), QSize(404, 231));
        QCOMPARE(box.maximumSize(), QSize(404, 231));
        QVERIFY(box.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(box.palette().color(QPalette::Window), QColor(0x00, 0xFF, 0xFF));
        QCOMPARE(box.font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(box.font().pointSize(), 8);

        const auto *shape = child<TShape>(box, "ShBackGnd");
        QCOMPARE(shape->shape(), TShape::RoundRect);
        QCOMPARE(shape->brushColor(), QColor(0x80, 0x80, 0x80));
        QCOMPARE(shape->penColor(), QColor(Qt::black));
        QCOMPARE(shape->penWidth(), 1);
        QCOMPARE(shape->cornerDiameter(), 57);

        const auto *title = child<QLabel>(box, "StaticText1");
        QCOMPARE(title->text(), QStringLiteral("О программе Korvel® ZMR Creator"));
        QCOMPARE(title->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(title->autoFillBackground());
        // The strip keeps the highlight colour as its background even while the box is inactive,
        // and the highlighted-text colour for its lettering.
        QCOMPARE(title->palette().color(QPalette::Inactive, QPalette::Window),
                 box.palette().color(QPalette::Active, QPalette::Highlight));
        QCOMPARE(title->palette().color(QPalette::Active, QPalette::WindowText),
                 box.palette().color(QPalette::Active, QPalette::HighlightedText));
        QCOMPARE(title->font().family(), QStringLiteral("Comic Sans MS"));
        QCOMPARE(title->font().pointSize(), 10);
        QVERIFY(title->font().bold());

        const auto *info = child<QTextEdit>(box, "REInfo");
        QVERIFY(info->isReadOnly());
        QCOMPARE(info->frameShape(), QFrame::NoFrame);
        QCOMPARE(info->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
        // Only the Tab bit is required, so the text box is reachable by the keyboard whatever else
        // its policy allows.
        QCOMPARE(info->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

        const auto *ok = child<QToolButton>(box, "SpdBtnOK");
        QCOMPARE(ok->text(), QStringLiteral("Зашибись !"));
        // The keyboard reaches the button by Tab; a click leaves the focus where it was.
        QCOMPARE(ok->focusPolicy(), Qt::TabFocus);
        QVERIFY(ok->autoRaise());
        QCOMPARE(ok->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(ok->palette().color(QPalette::ButtonText), QColor(0x00, 0x80, 0x00));
        QCOMPARE(ok->iconSize(), QSize(32, 32));
        QCOMPARE(ok->font().family(), QStringLiteral("Comic Sans MS"));
        QCOMPARE(ok->font().pointSize(), 14);
    }

    void okButtonEndsWithResultOne()
    {
        TFAbout box;
        // The box is shown twice, to show that OK also works on a showing after the first. The
        // zero-delay timer fires once exec()'s event loop runs.
        for (int showing = 1; showing <= 2; ++showing) {
            QTimer::singleShot(0, &box, [&box] {
                QTest::mouseClick(child<QToolButton>(box, "SpdBtnOK"), Qt::LeftButton);
            });
            QCOMPARE(box.exec(), 1);
            QVERIFY(!box.isVisible());
        }
    }

    void onlyOkCloses_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void onlyOkCloses()
    {
        QFETCH(int, key);
        TFAbout box;
        // Starts at -1, a value exec() is not expected to return here.
        int result = -1;
        QTimer::singleShot(0, &box, [&box, key] {
            auto *ok = child<QToolButton>(box, "SpdBtnOK");
            // The key is tried on the text box, on the box itself and then on the button. None of
            // them may end the dialog, and a QVERIFY failing inside the lambda is still recorded
            // against the test.
            QTest::keyClick(child<QTextEdit>(box, "REInfo"), Qt::Key(key));
            QTest::keyClick(&box, Qt::Key(key));
            ok->setFocus(Qt::TabFocusReason);
            QTest::keyClick(ok, Qt::Key(key)); // nor on the button itself
            // close() returns false when the close event is refused, and the box must stay
            // visible.
            QVERIFY(!box.close()); // a close request from the window system is refused too
            QVERIFY(box.isVisible());
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        result = box.exec();
        QCOMPARE(result, 1);
    }

    // A keyboard user leaves the box as a mouse user does: Tab (or Shift+Tab) from the text
    // reaches the button, and Space presses it.
    void tabThenSpaceCloses_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier);
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
    }
    void tabThenSpaceCloses()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TFAbout box;
        bool reached = false;
        for (int showing = 1; showing <= 2; ++showing) {
            QTimer::singleShot(0, &box, [&box, &reached, key, modifiers] {
                child<QTextEdit>(box, "REInfo")->setFocus(Qt::OtherFocusReason);
                // The key goes to whatever holds the focus, as real keyboard input would, starting
                // from the text box.
                QTest::keyClick(box.focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                reached = box.focusWidget() == child<QToolButton>(box, "SpdBtnOK");
                QTest::keyClick(box.focusWidget(), Qt::Key_Space);
                // If Space did not close the box, done(-1) ends exec() anyway, so the test fails
                // on the result check instead of hanging.
                if (box.isVisible()) // not reached: end the showing all the same
                    box.done(-1);
            });
            QCOMPARE(box.exec(), 1);
            QVERIFY(reached);
            QVERIFY(!box.isVisible());
        }
    }

    // The button reached by the keyboard shows that it has the focus.
    void focusedButtonShowsIt()
    {
        TFAbout box;
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        auto *ok = child<QToolButton>(box, "SpdBtnOK");
        child<QTextEdit>(box, "REInfo")->setFocus(Qt::OtherFocusReason);
        // The button is grabbed before it takes the focus; after Tab its picture must differ,
        // which shows a focus indication.
        const QImage unfocused = ok->grab().toImage();
        QTest::keyClick(box.focusWidget(), Qt::Key_Tab);
        QVERIFY(ok->hasFocus());
        QVERIFY(ok->grab().toImage() != unfocused);
        // Ends the box shown with show(), not exec(), by hiding it.
        box.done(1);
    }

    void aboutTextResource()
    {
        QFile resource(QStringLiteral(":/INFO"));
        QVERIFY(resource.open(QIODevice::ReadOnly));
        const QByteArray rtf = resource.readAll();
        // The resource must be RTF that declares a code page and a default language in its header.
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(rtf.contains("\\ansicpg1251"));
        QVERIFY(rtf.contains("\\deflang1049"));
        // Every byte is below 0x80, so any non-ASCII character must be written as an RTF escape.
        QVERIFY2(std::all_of(rtf.begin(), rtf.end(), [](char c) { return uchar(c) < 0x80; }),
                 "the About text holds its Cyrillic as \\'xx escapes only");
    }

    void textLoadedFromInfo()
    {
        TFAbout box;
        // Showing the box is what loads the text into REInfo.
        box.show();
        const auto *info = child<QTextEdit>(box, "REInfo");
        QCOMPARE(info->toPlainText(), AboutText);
        QTextDocument *document = info->document();
        QCOMPARE(document->blockCount(), 3);

        const QString title = QStringLiteral("Korvel® ZMR Creator версия 0.9 α");
        // The title line's first and last characters are checked, so the whole line carries the
        // same font, size and green colour.
        for (const int position : {0, int(title.size()) - 1}) {
            const QTextCharFormat format = formatAt(document, position);
            QCOMPARE(format.fontFamilies().toStringList().value(0),
                     QStringLiteral("Comic Sans MS"));
            QCOMPARE(format.fontPointSize(), 12.0);
            QCOMPARE(format.foreground().color(), QColor(0, 128, 0));
        }
        // The first character of each of the two following lines uses another font and sets no
        // foreground, so the default text colour applies.
        for (const QTextBlock &block :
             {document->findBlockByNumber(1), document->findBlockByNumber(2)}) {
            const QTextCharFormat format = formatAt(document, block.position());
            QCOMPARE(format.fontFamilies().toStringList().value(0),
                     QStringLiteral("Times New Roman"));
            QCOMPARE(format.fontPointSize(), 12.0);
            QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
        }
    }

    void textReloadedFromItsStartOnEveryShowing()
    {
        TFAbout box;
        box.show();
        auto *info = child<QTextEdit>(box, "REInfo");
        // The text box is given foreign, selected and scrolled content. The next showing must
        // replace all of it.
        info->setPlainText(QStringLiteral("scrolled away\n").repeated(60));
        info->selectAll();
        info->verticalScrollBar()->setValue(info->verticalScrollBar()->maximum());
        QVERIFY(info->verticalScrollBar()->value() > 0);
        box.hide();

        box.show();
        // After showing again: the resource's text, no selection, the cursor at 0 and the view
        // scrolled to the top.
        QCOMPARE(info->toPlainText(), AboutText);
        QVERIFY(!info->textCursor().hasSelection());
        QCOMPARE(info->textCursor().position(), 0);
        QCOMPARE(info->verticalScrollBar()->value(), 0);
    }

    void brokenTextShowsTheErrorBox()
    {
        // The program's About text gives way to one that lacks its last "}".
        Q_CLEANUP_RESOURCE(about_text);
        // The path of a compiled resource file registered in place of the built-in one, whose text
        // lacks its closing brace.
        const QString broken = QStringLiteral(ZMR_BROKEN_INFO_RCC);
        const auto restoreText = [&broken] {
            QResource::unregisterResource(broken);
            Q_INIT_RESOURCE(about_text);
        };
        // The guard puts the real text back even when a check returns early. restoreText is also
        // called by hand below.
        const auto restore = qScopeGuard(restoreText);
        QVERIFY(QResource::registerResource(broken));
        // Error boxes are recorded and answered with IDOK, without blocking the test.
        ScriptedDialogs *dialogs = ScriptedDialogs::install();

        TFAbout box;
        // The application fails the test should the exception reach Qt's event delivery.
        box.show();
        QVERIFY(box.isVisible());
        QCOMPARE(dialogs->messageBoxes.size(), 1);
        // The box names the resource and the reader's reason.
        const QString shown = dialogs->messageBoxes.at(0).text;
        // The message must start with the read-error line, the resource path and the parser's
        // reason; the byte position after it is not checked.
        QVERIFY2(shown.startsWith(QStringLiteral("Stream read error.\n:/INFO\nMalformed RTF at byte ")),
                 qPrintable(shown));
        QCOMPARE(dialogs->messageBoxes.at(0).flags,
                 unsigned(MessageBox::MB_OK | MessageBox::MB_ICONERROR));
        // A failed load leaves the text box empty.
        QVERIFY(child<QTextEdit>(box, "REInfo")->toPlainText().isEmpty());
        box.hide();

        // The box goes on working: with its text whole again, the next showing shows it.
        restoreText();
        box.show();
        QCOMPARE(child<QTextEdit>(box, "REInfo")->toPlainText(), AboutText);
        // Still one box: a successful load raises no new one.
        QCOMPARE(dialogs->messageBoxes.size(), 1);
    }

    void renderedBody_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<QColor>("colour");
        // (202, 0) is the middle of the top edge. (60, 230) lies beyond the 28.5-pixel corner
        // radius, so on the straight bottom edge.
        QTest::newRow("top outline") << QPoint(202, 0) << QColor(Qt::black);
        QTest::newRow("left outline") << QPoint(0, 115) << QColor(Qt::black);
        QTest::newRow("bottom outline") << QPoint(60, 230) << QColor(Qt::black);
        QTest::newRow("grey body") << QPoint(60, 170) << QColor(0x80, 0x80, 0x80);
        // (395, 144) is the last pixel inside REInfo's rectangle (115 to 395 across, 45 to 144
        // down).
        QTest::newRow("silver text box") << QPoint(395, 144) << QColor(0xC0, 0xC0, 0xC0);
    }
    void renderedBody()
    {
        QFETCH(QPoint, pixel);
        QFETCH(QColor, colour);
        TFAbout box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QImage image = box.grab().toImage();
        QCOMPARE(image.size(), QSize(404, 231));
        // Comparing as ARGB names makes alpha count and gives readable failure output.
        QCOMPARE(image.pixelColor(pixel).name(QColor::HexArgb), colour.name(QColor::HexArgb));
    }

    void maskIsTheRoundedBody()
    {
        // The window is exactly the pixels whose centres lie inside the rounded rectangle
        // (corner ellipse 57 pixels): the corners outside it are not part of the window.
        TFAbout box;
        const QRegion mask = box.mask();
        QPainterPath body;
        // The radius is half the shape's corner diameter of 57. Each pixel is tested at its
        // centre, hence the +0.5.
        body.addRoundedRect(QRectF(0, 0, 404, 231), 28.5, 28.5);
        QStringList wrong;
        for (int y = 0; y < 231; ++y) {
            for (int x = 0; x < 404; ++x) {
                if (mask.contains(QPoint(x, y)) != body.contains(QPointF(x + 0.5, y + 0.5)))
                    wrong << QStringLiteral("(%1, %2)").arg(x).arg(y);
            }
        }
        // Only the first ten wrong pixels are listed, to keep the failure message short.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 10).join(u' ')));
        QCOMPARE(mask.boundingRect(), QRect(0, 0, 404, 231));
        for (const QPoint corner : {QPoint(0, 0), QPoint(403, 0), QPoint(0, 230), QPoint(403, 230)})
            QVERIFY(!mask.contains(corner));
        // The four corners are alike.
        QTransform mirrorX = QTransform::fromTranslate(404, 0).scale(-1, 1);
        // mirrorX maps pixel column x to 403 - x, and mirrorY maps row y to 230 - y. Equality
        // means the corners are mirror images of each other.
        QTransform mirrorY = QTransform::fromTranslate(0, 231).scale(1, -1);
        QCOMPARE(mirrorX.map(mask), mask);
        QCOMPARE(mirrorY.map(mask), mask);
    }

    void bodyCoversItsMaskAtEveryScale_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("100 %") << 1.0;
        QTest::newRow("150 %") << 1.5;
        QTest::newRow("200 %") << 2.0;
    }
    void bodyCoversItsMaskAtEveryScale()
    {
        // Painted at the scale, every device pixel of the window is the body: the window's
        // own background (the aqua of the colour key) shows nowhere, and the outline's
        // pixels are solid black, not blended into the background.
        QFETCH(qreal, scale);
        TFAbout box;
        const QRegion mask = box.mask();
        // mask.translated(1, 0) holds the pixels whose left neighbour is in the mask. Intersecting
        // all four shifts keeps the inner pixels, so the difference is the pixels on the body's
        // edge.
        const QRegion outline = mask
                                - (mask & mask.translated(1, 0) & mask.translated(-1, 0)
                                   & mask.translated(0, 1) & mask.translated(0, -1));
        // An opaque image prefilled with magenta, so any device pixel the box did not paint keeps
        // that colour.
        QImage image(QSize(404, 231) * scale, QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::magenta);
        box.render(&image);
        const QColor aqua(0x00, 0xFF, 0xFF);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Each device pixel is judged by the logical pixel it belongs to, rounded as Qt
                // rounds, so edge pixels at 150% are compared with the right mask pixel.
                const QPoint logical(logicalPixel(x, scale), logicalPixel(y, scale));
                if (!mask.contains(logical))
                    continue;
                const QColor colour = image.pixelColor(x, y);
                QVERIFY2(colour != aqua && colour != QColor(Qt::magenta),
                         qPrintable(QStringLiteral("device pixel (%1, %2)").arg(x).arg(y)));
                if (outline.contains(logical))
                    QVERIFY2(colour == QColor(Qt::black),
                             qPrintable(QStringLiteral("outline at device pixel (%1, %2) is %3")
                                            .arg(x)
                                            .arg(y)
                                            .arg(colour.name())));
            }
        }
    }

    void shapingForThePlatform_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<WindowShape::Method>("method");
        // Only these platform plugin names are checked: X11 and offscreen get a mask, the Wayland
        // variants a translucent background.
        QTest::newRow("X11") << "xcb" << WindowShape::Method::Mask;
        QTest::newRow("offscreen") << "offscreen" << WindowShape::Method::Mask;
        QTest::newRow("Wayland") << "wayland" << WindowShape::Method::TranslucentBackground;
        QTest::newRow("Wayland with EGL")
            << "wayland-egl" << WindowShape::Method::TranslucentBackground;
        QTest::newRow("Wayland, X compositing")
            << "wayland-xcomposite-glx" << WindowShape::Method::TranslucentBackground;
    }
    void shapingForThePlatform()
    {
        QFETCH(QString, platform);
        QFETCH(WindowShape::Method, method);
        QCOMPARE(WindowShape::MethodFor(platform), method);
    }

    void cornersShowWhatLiesBeneath_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("100 %") << 1.0;
        QTest::newRow("150 %") << 1.5;
        QTest::newRow("200 %") << 2.0;
    }
    void cornersShowWhatLiesBeneath()
    {
        // Cut to its body by a mask, or painted on a translucent background, the box shows the
        // same body and outline, and the four corners outside the body show what lies beneath
        // it, not the aqua of its own background.
        QFETCH(qreal, scale);
        TFAbout masked;
        // The masked box's region serves as the body for both boxes, so both are shaped alike.
        const QRegion body = masked.mask();
        TFAbout translucent;
        WindowShape::Shape(&translucent, body, WindowShape::Method::TranslucentBackground);
        // Painted with their text, before a showing gives one of them the focus and its cursor.
        masked.FormActivate();
        translucent.FormActivate();
        const QImage expected = shownOverBeneath(masked, scale);
        const QImage shown = shownOverBeneath(translucent, scale);
        translucent.show();
        // The translucent box is shown after both images were rendered, and then only so its masks
        // can be checked.
        QVERIFY(QTest::qWaitForWindowExposed(&translucent));
        // No mask: it would cut the input region, which the window system takes in its own
        // pixels, and leave the scaled body's right and bottom deaf to the mouse.
        QVERIFY(translucent.mask().isEmpty());
        // The QWindow carries no mask either, not only the widget.
        QVERIFY(translucent.windowHandle()->mask().isEmpty());
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QPoint logical(logicalPixel(x, scale), logicalPixel(y, scale));
                const QColor colour = shown.pixelColor(x, y);
                // %4 is left open, and each branch fills it with the colour it expected.
                const QString where = QStringLiteral("device pixel (%1, %2) is %3, %4 expected")
                                          .arg(x)
                                          .arg(y)
                                          .arg(colour.name(QColor::HexArgb));
                // Outside the body exactly the backdrop must show. Inside, each device pixel must
                // match the masked box's rendering.
                if (!body.contains(logical)) {
                    QVERIFY2(colour == Beneath, qPrintable(where.arg(Beneath.name())));
                } else {
                    QVERIFY2(colour == expected.pixelColor(x, y),
                             qPrintable(where.arg(expected.pixelColor(x, y).name())));
                }
            }
        }
    }

    // The logo and the button's glyph are drawn from the first showing on (they are made when
    // the box first shows, not while the program starts).
    void picturesShownFromTheFirstShowing()
    {
        TFAbout box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QLabel *logo = child<QLabel>(box, "ImgLogo");
        // The logo's pixmap is 100 by 100 logical pixels, whatever the device pixel ratio.
        QCOMPARE(logo->pixmap().deviceIndependentSize().toSize(), QSize(100, 100));
        QVERIFY(!child<QToolButton>(box, "SpdBtnOK")->icon().isNull());
        const QImage image = box.grab().toImage();
        int painted = 0;
        for (int y = 45; y < 145; ++y)
            for (int x = 10; x < 110; ++x)
                painted += image.pixelColor(x, y) != QColor(0x80, 0x80, 0x80);
        // More than a quarter of the logo's area must differ from the grey body, so a picture is
        // really drawn there.
        QVERIFY2(painted > 100 * 100 / 4, qPrintable(QString::number(painted)));
    }

    void firstShowingCentredOverOwner_data()
    {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QPoint>("position");
        // Centring over an owner at (100, 100, 410, 380): x = 100 + (410 - 404) / 2 = 103 and y =
        // 100 + (380 - 231) / 2 = 174.
        QTest::newRow("owner on the screen") << QRect(100, 100, 410, 380) << QPoint(103, 174);
        // (200 - 404) / 2 = -102 gives x = 48. (100 - 231) / 2 truncates to -65, giving y = 85.
        QTest::newRow("owner smaller than the box") << QRect(150, 150, 200, 100) << QPoint(48, 85);
        // -300 + 3 = -297 is raised to 0, while y = 50 + 74 = 124.
        QTest::newRow("negative left raised to 0") << QRect(-300, 50, 410, 380) << QPoint(0, 124);
        // -200 + 74 = -126 is raised to 0, while x = 20 + 3 = 23.
        QTest::newRow("negative top raised to 0") << QRect(20, -200, 410, 380) << QPoint(23, 0);
    }
    void firstShowingCentredOverOwner()
    {
        QFETCH(QRect, owner);
        QFETCH(QPoint, position);
        QWidget mainWindow;
        mainWindow.setGeometry(owner);
        TFAbout box(&mainWindow);
        box.show();
        QCOMPARE(box.pos(), position);
    }

    void firstPlacementHolds_data()
    {
        QTest::addColumn<Disturbance>("disturbance");
        QTest::addColumn<QPoint>("position");
        const QPoint centred(103, 174);
        QTest::newRow("window system moves it") << Disturbance::WindowSystemMovesIt << centred;
        // The owner moves to (300, 20), and the untouched box re-centres: 300 + 3 = 303 and 20 +
        // 74 = 94.
        QTest::newRow("owner's frame changes") << Disturbance::OwnerMoves << QPoint(303, 94);
        QTest::newRow("moved after a press")
            << Disturbance::PressThenWindowSystemMovesIt << QPoint(7, 9);
        QTest::newRow("moved after a pointer move")
            << Disturbance::PointerMoveThenWindowSystemMovesIt << QPoint(7, 9);
        QTest::newRow("window system insists") << Disturbance::WindowSystemInsists << QPoint(7, 9);
    }
    void firstPlacementHolds()
    {
        // A window manager may place the box by its own rules when it maps it, and the owner's
        // frame may only be known after the box was placed: until the user touches the box it
        // stays centred over the owner's frame; after that, a move is the user's.
        QFETCH(Disturbance, disturbance);
        QFETCH(QPoint, position);
        QWidget mainWindow;
        mainWindow.setGeometry(100, 100, 410, 380);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        TFAbout box(&mainWindow);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.pos(), QPoint(103, 174));
        QWindow *window = box.windowHandle();
        // Sets the QWindow's position directly, as a window manager would, without going through
        // the widget, then processes events so the box sees the move.
        const auto moveByWindowSystem = [window] {
            window->setPosition(7, 9);
            QCoreApplication::processEvents();
        };
        switch (disturbance) {
        case Disturbance::WindowSystemMovesIt:
            moveByWindowSystem();
            break;
        case Disturbance::OwnerMoves:
            mainWindow.setGeometry(300, 20, 410, 380);
            break;
        case Disturbance::PressThenWindowSystemMovesIt:
            QTest::mousePress(window, Qt::LeftButton, {}, QPoint(200, 60));
            QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(200, 60));
            moveByWindowSystem();
            break;
        case Disturbance::PointerMoveThenWindowSystemMovesIt:
            // Two moves: Qt drops a move to where the pointer already is.
            QTest::mouseMove(window, QPoint(200, 60));
            QTest::mouseMove(window, QPoint(201, 61));
            moveByWindowSystem();
            break;
        case Disturbance::WindowSystemInsists:
            for (int time = 0; time < 10; ++time)
                moveByWindowSystem();
            break;
        }
        // Waits until the box settles, then waits 50 ms more and checks again, so a late
        // correction in either direction also fails the test.
        QTRY_COMPARE(box.pos(), position);
        QTest::qWait(50);
        QCOMPARE(box.pos(), position);
    }

    void dragging_data()
    {
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QPoint>("pressed");
        QTest::addColumn<bool>("moves");
        // Pressed points are in the handle's own coordinates. Each drag asks for a move by (30,
        // -20).
        QTest::newRow("background") << "ShBackGnd" << QPoint(300, 165) << true;
        QTest::newRow("logo") << "ImgLogo" << QPoint(50, 50) << true;
        QTest::newRow("title strip") << "StaticText1" << QPoint(100, 10) << true;
        // In the text box a press and drag selects text, and the box stays where it was.
        QTest::newRow("text box selects instead") << "REInfo" << QPoint(20, 10) << false;
    }
    void dragging()
    {
        QFETCH(QString, handle);
        QFETCH(QPoint, pressed);
        QFETCH(bool, moves);
        QWidget mainWindow;
        mainWindow.setGeometry(100, 100, 410, 380);
        TFAbout box(&mainWindow);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QPoint start = box.pos();
        dragBy(box.findChild<QWidget *>(handle), pressed, QPoint(30, -20));
        QCOMPARE(box.pos(), moves ? start + QPoint(30, -20) : start);
    }

    void laterShowingsWhereItWasLeft()
    {
        QWidget mainWindow;
        mainWindow.setGeometry(100, 100, 410, 380);
        TFAbout box(&mainWindow);
        box.show();
        QCOMPARE(box.pos(), QPoint(103, 174));
        // From the centred (103, 174), a drag by (-40, 25) leaves the box at (63, 199).
        dragBy(child<TShape>(box, "ShBackGnd"), QPoint(300, 165), QPoint(-40, 25));
        box.hide();
        mainWindow.move(300, 20);

        // Though the owner moved, a later showing keeps the place the user left the box at and
        // does not re-centre it.
        box.show();
        QCOMPARE(box.pos(), QPoint(63, 199));
    }
};

// Runs TestAbout under the test support's main for GUI tests.
ZMR_GUI_TEST_MAIN(TestAbout)
#include "tst_about.moc"
