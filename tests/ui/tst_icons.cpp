// The program's pictures: every SVG source draws at its size, and the build embeds each one
// as plain pixels at every scale a screen may ask for, equal to what the SVG renderer draws.

#include "platform/app/Pictures.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTest>

namespace {

struct ExpectedPicture
{
    const char *name;
    QSize size;
};

// Command pictures, row and window icons and the check-all glyphs are 16 × 16;
// the About box takes a 100 × 100 logo and a 32 × 32 button glyph.
const ExpectedPicture kPictures[] = {
    {"ANew", {16, 16}},
    {"AFileOpen", {16, 16}},
    {"ASave", {16, 16}},
    {"AFileSaveAs", {16, 16}},
    {"AFileExit", {16, 16}},
    {"AHelpContents", {16, 16}},
    {"AAddFile", {16, 16}},
    {"ARemFile", {16, 16}},
    {"AAbout", {16, 16}},
    {"PictureRow", {16, 16}},
    {"WindowIcon", {16, 16}},
    {"CheckAll", {16, 16}},
    {"CheckAllDisabled", {16, 16}},
    {"Logo", {100, 100}},
    {"OkGlyph", {32, 32}},
};

const QList<double> kScales = {1, 1.25, 1.5, 1.75, 2, 2.5, 3};
// The window icon goes to the window system in the sizes task lists and title bars pick from.
const QList<double> kWindowIconScales = {1, 2, 4, 8};
// The check-all glyphs show at 10 × 10 in their button: that size at each scale as well.
const QList<double> kCheckAllScales = kScales
                                      + QList<double>{0.625, 0.8125, 0.9375, 1.125, 1.5625, 1.875};

QString sourcePath(const char *name)
{
    return QStringLiteral(ZMR_ICONS_DIR "/%1.svg").arg(QLatin1String(name));
}

QSize scaled(QSize size, double scale)
{
    return QSize(qRound(size.width() * scale), qRound(size.height() * scale));
}

QImage render(const QString &path, QSize size)
{
    QSvgRenderer renderer(path);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QImage asImage(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int countVisiblePixels(const QImage &image)
{
    int visible = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            visible += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return visible;
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void sourceDrawsAtItsSize_data();
    void sourceDrawsAtItsSize();
    void sourcesAreExactlyTheListedPictures();
    void embeddedPictureHasEveryScale_data();
    void embeddedPictureHasEveryScale();
    void iconPicksTheSizeOfTheScreenScale_data();
    void iconPicksTheSizeOfTheScreenScale();
    void disabledLookIsItsOwnGreyPicture();
    void unknownPictureIsNull();
};

void TestIcons::sourceDrawsAtItsSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    for (const ExpectedPicture &picture : kPictures)
        QTest::newRow(picture.name) << sourcePath(picture.name) << picture.size;
}

void TestIcons::sourceDrawsAtItsSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);

    QSvgRenderer renderer(path);
    QVERIFY2(renderer.isValid(), qPrintable(path));
    QCOMPARE(renderer.defaultSize(), size);
    QCOMPARE(renderer.viewBox(), QRect(QPoint(0, 0), size));

    // A picture that parses but draws nothing (unsupported elements are skipped silently)
    // would leave the image empty; a real one covers a good share of its box.
    QVERIFY2(countVisiblePixels(render(path, size)) * 4 >= size.width() * size.height(),
             qPrintable(path + QStringLiteral(" draws too little")));
}

// A new SVG file must be named in the build's picture list (and here) to reach the program.
void TestIcons::sourcesAreExactlyTheListedPictures()
{
    QStringList sources =
        QDir(QStringLiteral(ZMR_ICONS_DIR)).entryList({QStringLiteral("*.svg")}, QDir::Files);
    sources.sort();
    QStringList listed;
    for (const ExpectedPicture &picture : kPictures)
        listed << QString::fromLatin1(picture.name) + QStringLiteral(".svg");
    listed.sort();
    QCOMPARE(sources, listed);
}

void TestIcons::embeddedPictureHasEveryScale_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<double>>("scales");
    for (const ExpectedPicture &picture : kPictures) {
        const QByteArray name(picture.name);
        const QList<double> &scales = name == "WindowIcon"          ? kWindowIconScales
                                      : name.startsWith("CheckAll") ? kCheckAllScales
                                                                    : kScales;
        QTest::newRow(picture.name) << QString::fromLatin1(picture.name) << picture.size << scales;
    }
}

// Every embedded size is the SVG renderer's own drawing at that size, pixel for pixel: the
// build drew the right file at the right scale, and the program reads the pixels back in the
// order and format they were written.
void TestIcons::embeddedPictureHasEveryScale()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QList<double>, scales);

    const QIcon icon = Pictures::Icon(name);
    QVERIFY(!icon.isNull());
    QList<QSize> expectedSizes;
    for (double scale : scales)
        expectedSizes << scaled(size, scale);
    QCOMPARE(icon.availableSizes(), expectedSizes);

    const QString source = sourcePath(qPrintable(name));
    for (const QSize &drawn : expectedSizes) {
        const QImage embedded = asImage(icon.pixmap(drawn, 1.0));
        QCOMPARE(embedded.size(), drawn);
        QVERIFY2(
            embedded == render(source, drawn),
            qPrintable(
                QStringLiteral("%1 at %2 × %3").arg(name).arg(drawn.width()).arg(drawn.height())));
    }
}

void TestIcons::iconPicksTheSizeOfTheScreenScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("deviceSize");
    QTest::newRow("100 %") << 1.0 << QSize(16, 16);
    QTest::newRow("125 %") << 1.25 << QSize(20, 20);
    QTest::newRow("150 %") << 1.5 << QSize(24, 24);
    QTest::newRow("200 %") << 2.0 << QSize(32, 32);
    QTest::newRow("300 %") << 3.0 << QSize(48, 48);
}

// A 16 × 16 place on a scaled screen gets the picture drawn for that scale, not a smaller one
// blown up.
void TestIcons::iconPicksTheSizeOfTheScreenScale()
{
    QFETCH(double, scale);
    QFETCH(QSize, deviceSize);

    const QPixmap pixmap = Pictures::Icon(QStringLiteral("ANew")).pixmap(QSize(16, 16), scale);
    QCOMPARE(pixmap.size(), deviceSize);
    QCOMPARE(pixmap.devicePixelRatio(), scale);
    QVERIFY(asImage(pixmap) == render(sourcePath("ANew"), deviceSize));
}

// The speed button shows its own grey picture when disabled, rather than the style's dimmed
// copy of the normal one; it must carry no colour.
void TestIcons::disabledLookIsItsOwnGreyPicture()
{
    const QIcon icon = Pictures::Icon(QStringLiteral("CheckAll"),
                                      QStringLiteral("CheckAllDisabled"));
    const QImage disabled = asImage(icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled));
    QVERIFY(disabled == render(sourcePath("CheckAllDisabled"), QSize(16, 16)));
    QVERIFY(asImage(icon.pixmap(QSize(16, 16), 1.0, QIcon::Normal))
            == render(sourcePath("CheckAll"), QSize(16, 16)));
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x) {
            const QColor colour = QColor::fromRgba(disabled.pixel(x, y));
            if (colour.alpha() > 0)
                QVERIFY2(colour.hsvSaturation() <= 8,
                         qPrintable(QStringLiteral("coloured pixel at %1,%2").arg(x).arg(y)));
        }
}

void TestIcons::unknownPictureIsNull()
{
    QVERIFY(Pictures::Icon(QStringLiteral("NoSuchPicture")).isNull());
    QVERIFY(Pictures::Icon(QStringLiteral("NoSuchPicture"), QStringLiteral("CheckAllDisabled"))
                .isNull());
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
