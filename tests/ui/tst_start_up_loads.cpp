// What the main window's start-up asks for: no image file and no SVG, and no new caption on
// the first activation. Reading the first image
// file makes Qt look through every image format plugin it has, and an SVG picture loads Qt's
// SVG renderer and its plugins; together they cost the start-up more than the window's
// widgets. The window's pictures are embedded as plain pixels, the menu marks are compiled in
// and the bars' extension arrows load when they are first shown.

#include "support/MainWindowFixture.h"

#include <QFile>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>

#include <memory>

using namespace MainWindowFixture;

namespace {

// The shared objects mapped into this process (/proc/self/maps).
QStringList mappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf('/');
        if (path >= 0)
            files << QString::fromLocal8Bit(line.mid(path));
    }
    files.removeDuplicates();
    return files;
}

QStringList filesMatching(const QStringList &files, const QStringList &fragments)
{
    QStringList matching;
    for (const QString &file : files) {
        for (const QString &fragment : fragments)
            if (file.contains(fragment))
                matching << file;
    }
    return matching;
}

const QStringList kImageLoaders = {QStringLiteral("/imageformats/"),
                                   QStringLiteral("/iconengines/"), QStringLiteral("libQt6Svg")};

} // namespace

class TestStartUpLoads : public MainWindowTest
{
    Q_OBJECT

private slots:
    void shownWindowLoadsNoImageReader()
    {
        if (mappedFiles().isEmpty())
            QSKIP("/proc/self/maps is not readable here");
        FMain->grab(); // paints every picture the window shows
        const QStringList loaded = filesMatching(mappedFiles(), kImageLoaders);
        QVERIFY2(loaded.isEmpty(), qPrintable(loaded.join(QStringLiteral(", "))));
    }

    // The window carries New's caption before it is first shown, so that the first activation
    // (which runs New) changes no title while the window system draws the first picture.
    void captionIsSetBeforeTheFirstShowing()
    {
        const TFMain window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Korvel® ZMR Creator - Новый пакет"));
        QCOMPARE(FMain->windowTitle(), window.windowTitle());
    }

    // The deferred extension arrows, once a bar needs them, are the style's own pictures.
    void extensionArrowsAreTheStylesOwn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("menu bar") << QStringLiteral("qt_menubar_ext_button");
        QTest::newRow("toolbar") << QStringLiteral("qt_toolbar_ext_button");
    }

    void extensionArrowsAreTheStylesOwn()
    {
        QFETCH(QString, button);
        const auto *extension = FMain->findChild<QToolButton *>(button);
        QVERIFY(extension);
        const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
        const QIcon expected = windows->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        for (const QSize &size : {QSize(8, 8), QSize(16, 16)}) {
            const QImage shown = extension->icon().pixmap(size, 1.0).toImage();
            QVERIFY(!shown.isNull());
            QCOMPARE(shown, expected.pixmap(size, 1.0).toImage());
        }
    }
};

ZMR_MAIN_WINDOW_TEST_MAIN(TestStartUpLoads)
#include "tst_start_up_loads.moc"
