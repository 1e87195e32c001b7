// Makes the README's screenshots from the real program: its start-up look and forms, the
// Add picture command fed with three small picture-patch files written here, each drop-down
// of the menu bar opened from the menu bar (as it opens, and with its first item highlighted)
// and the About box. Meant for Qt's offscreen platform, where every window renders without a
// display. With "menus-200" (run at QT_SCALE_FACTOR=2) it makes only the drop-downs' shots,
// their names ending in "-200".
// Usage: zmr_screenshots OUTPUT_FOLDER [menus-200]

#include "package/PatchFile.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/startup/StartUpLook.h"
#include "ui/StartUp.h"
#include "ui/ZMRCreatorAbout.h"
#include "ui/ZMRcreator_M.h"

#include <QBitmap>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <cstdio>

namespace {

// The pictures the screenshots show: their file, number, PIT data and size of data.
struct DemoPicture
{
    const char *file;
    quint16 number;
    quint32 pitData;
    int size;
};
constexpr DemoPicture DemoPictures[] = {{"logo.wlt", 2063, 0x00040001, 4096},
                                        {"splash.wlt", 2080, 0x00100002, 18432},
                                        {"font.wlt", 3001, 0x00020003, 1536}};

// Writes the demo pictures as patch files into the folder: the header the program's own
// patch writer makes, then `size` bytes of 'Z'. Returns their paths, or nothing on failure.
QStringList writeDemoPatches(const QString &folder)
{
    QStringList paths;
    for (const DemoPicture &picture : DemoPictures) {
        TPictureEntry entry{};
        entry.PicNo = picture.number;
        entry.PitData = picture.pitData;
        const TPatchHeader header = PatchHeader(entry);
        const QByteArray patch = QByteArray(header.data(), qsizetype(header.size()))
                                 + QByteArray(picture.size, 'Z');
        QFile file(QDir(folder).filePath(QString::fromLatin1(picture.file)));
        if (!file.open(QIODevice::WriteOnly) || file.write(patch) != patch.size()) {
            std::fprintf(stderr, "zmr_screenshots: cannot write %s\n", qPrintable(file.fileName()));
            return {};
        }
        paths << file.fileName();
    }
    return paths;
}

// Answers the Add picture dialog with the given files.
class ChosenFiles : public Dialogs
{
public:
    explicit ChosenFiles(QStringList files) : FFiles(std::move(files)) {}
    int messageBox(QWidget *, const QString &, const QString &, unsigned) override { return 0; }
    QStringList chooseFiles(QWidget *, const FileDialogSettings &) override { return FFiles; }

private:
    QStringList FFiles;
};

// A window as it shows: what lies outside its mask (the About box's corners) is transparent.
QImage shot(QWidget *window)
{
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (!window->mask().isEmpty()) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setClipRegion(QRegion(image.rect()).subtracted(window->mask()));
        painter.fillRect(image.rect(), Qt::transparent);
    }
    return image;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QTest::qWait(20);
}

bool save(const QImage &image, const QString &folder, const char *name)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    // Quality 0: the strongest PNG compression.
    if (!image.save(path, "PNG", 0)) {
        std::fprintf(stderr, "zmr_screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The main window with a drop-down of its menu bar open, and, with `selected`, its first item
// highlighted as the keyboard leaves it.
QImage withMenuOpen(QMenu *menu, bool selected = false)
{
    FMain->MainMenuMainForm->setActiveAction(menu->menuAction());
    settle();
    if (selected) {
        menu->setActiveAction(menu->actions().value(0));
        settle();
    }
    QImage image = shot(FMain);
    QPainter painter(&image);
    painter.drawImage(menu->pos() - FMain->mapToGlobal(QPoint(0, 0)), shot(menu));
    painter.end();
    menu->hide();
    settle();
    return image;
}

// Each drop-down open, named with `suffix` ("" at 100 %, "-200" at 200 %). The README shows
// the File menu as it opens; the others, kept to check that the drop-downs' pixels stay the
// same, go into the folder's "menus" subfolder.
bool saveMenus(const QString &folder, const QString &suffix)
{
    const QString checks = QDir(folder).filePath(QStringLiteral("menus"));
    if (!QDir().mkpath(checks)) {
        std::fprintf(stderr, "zmr_screenshots: cannot make %s\n", qPrintable(checks));
        return false;
    }
    const std::pair<QMenu *, const char *> menus[] = {
        {FMain->N1, "menu-file"}, {FMain->N3, "menu-actions"}, {FMain->N6, "menu-help"}};
    bool written = true;
    for (const auto &[menu, name] : menus) {
        const QString file = QString::fromLatin1(name) + suffix + QStringLiteral(".png");
        const bool shownByReadme = menu == FMain->N1 && suffix.isEmpty();
        written = save(withMenuOpen(menu), shownByReadme ? folder : checks, qPrintable(file))
                  && written;
        const QString selectedFile =
            QString::fromLatin1(name) + QStringLiteral("-selected") + suffix + QStringLiteral(".png");
        written = save(withMenuOpen(menu, true), checks, qPrintable(selectedFile)) && written;
    }
    return written;
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    const bool menusOnly = argc == 3 && qstrcmp(argv[2], "menus-200") == 0;
    if (argc != 2 && !menusOnly) {
        std::fprintf(stderr, "usage: zmr_screenshots OUTPUT_FOLDER [menus-200]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QTemporaryDir patchFolder;
    if (!patchFolder.isValid()) {
        std::fprintf(stderr, "zmr_screenshots: cannot make a temporary folder\n");
        return 1;
    }
    const QStringList patches = writeDemoPatches(patchFolder.path());
    if (patches.isEmpty())
        return 1;

    SetUpStartUpLook();
    CreateForms();
    settle();
    if (menusOnly) {
        // Run at a scale factor of 2: the drop-downs only.
        const bool written = saveMenus(folder, QStringLiteral("-200"));
        DestroyForms();
        return written ? 0 : 1;
    }
    bool written = save(shot(FMain), folder, "main-package.png");
    written = saveMenus(folder, QString()) && written;

    Dialogs::install(std::make_unique<ChosenFiles>(patches));
    FMain->AAddFile->trigger();
    QTreeView *list = FMain->ListViewItemList;
    list->setFocus();
    list->setCurrentIndex(list->model()->index(1, 0));
    settle();
    written = save(shot(FMain), folder, "main-pictures.png") && written;

    FAbout->show();
    settle();
    written = save(shot(FAbout), folder, "about.png") && written;
    FAbout->hide();

    DestroyForms();
    return written ? 0 : 1;
}
