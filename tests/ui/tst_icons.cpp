// The program's pictures: every one is embedded, loads as SVG and has the size its place needs.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QXmlStreamReader>

namespace {

struct ExpectedIcon {
    const char *name;
    QSize size;
};

// Command pictures, row and window icons and the check-all glyphs are 16 × 16;
// the About box takes a 100 × 100 logo and a 32 × 32 button glyph.
const ExpectedIcon kIcons[] = {
    {"ANew", {16, 16}},          {"AFileOpen", {16, 16}},        {"ASave", {16, 16}},
    {"AFileSaveAs", {16, 16}},   {"AFileExit", {16, 16}},        {"AHelpContents", {16, 16}},
    {"AAddFile", {16, 16}},      {"ARemFile", {16, 16}},         {"AAbout", {16, 16}},
    {"PictureRow", {16, 16}},    {"WindowIcon", {16, 16}},       {"CheckAll", {16, 16}},
    {"CheckAllDisabled", {16, 16}}, {"Logo", {100, 100}},        {"OkGlyph", {32, 32}},
};

QStringList expectedFileNames()
{
    QStringList names;
    for (const ExpectedIcon &icon : kIcons)
        names << QString::fromLatin1(icon.name) + QStringLiteral(".svg");
    names.sort();
    return names;
}

QImage renderAtDefaultSize(QSvgRenderer &renderer)
{
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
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

class TestIcons : public QObject {
    Q_OBJECT

private slots:
    void iconLoadsAtItsSize_data();
    void iconLoadsAtItsSize();
    void resourceHoldsExactlyTheListedIcons();
    void qrcListsTheSameIcons();
    void disabledCheckAllGlyphIsGrey();
};

void TestIcons::iconLoadsAtItsSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    for (const ExpectedIcon &icon : kIcons)
        QTest::newRow(icon.name) << QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon.name))
                                 << icon.size;
}

void TestIcons::iconLoadsAtItsSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);

    QSvgRenderer renderer(path);
    QVERIFY2(renderer.isValid(), qPrintable(path));
    QCOMPARE(renderer.defaultSize(), size);
    QCOMPARE(renderer.viewBox(), QRect(QPoint(0, 0), size));

    // A picture that parses but draws nothing (unsupported elements are skipped silently)
    // would leave the image empty; a real one covers a good share of its box.
    const QImage image = renderAtDefaultSize(renderer);
    QVERIFY2(countVisiblePixels(image) * 4 >= size.width() * size.height(),
             qPrintable(path + QStringLiteral(" draws too little")));
}

void TestIcons::resourceHoldsExactlyTheListedIcons()
{
    QStringList embedded = QDir(QStringLiteral(":/icons")).entryList(QDir::Files);
    embedded.sort();
    QCOMPARE(embedded, expectedFileNames());
}

// Designer and the .ui layouts see the pictures through icons.qrc, the build through
// qt_add_resources: both must name the same files under the same prefix.
void TestIcons::qrcListsTheSameIcons()
{
    QFile qrc(QStringLiteral(ZMR_ICONS_QRC));
    QVERIFY2(qrc.open(QIODevice::ReadOnly), qPrintable(qrc.fileName()));
    const QDir qrcDir = QFileInfo(qrc.fileName()).absoluteDir();

    QStringList aliases;
    QString prefix;
    QXmlStreamReader xml(&qrc);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("qresource"))
            prefix = xml.attributes().value(QLatin1String("prefix")).toString();
        if (xml.name() == QLatin1String("file")) {
            const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
            const QString file = xml.readElementText();
            QVERIFY2(qrcDir.exists(file), qPrintable(file));
            QCOMPARE(QFileInfo(file).fileName(), alias);
            aliases << alias;
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(prefix, QStringLiteral("/icons"));
    aliases.sort();
    QCOMPARE(aliases, expectedFileNames());
}

// The speed button shows this image as it is when disabled, so it must carry no colour.
void TestIcons::disabledCheckAllGlyphIsGrey()
{
    QSvgRenderer renderer(QStringLiteral(":/icons/CheckAllDisabled.svg"));
    QVERIFY(renderer.isValid());
    const QImage image = renderAtDefaultSize(renderer);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = QColor::fromRgba(image.pixel(x, y));
            if (colour.alpha() > 0)
                QVERIFY2(colour.hsvSaturation() <= 8,
                         qPrintable(QStringLiteral("coloured pixel at %1,%2").arg(x).arg(y)));
        }
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
