// The reference for the first opening of the program's drop-downs: a plain QMainWindow of the
// given size with a plain QMenuBar holding the program's three menus with the same entries
// (captions, shortcuts, a 16 × 16 picture each), in Qt's own look. Usage:
//   startup_menu WIDTH HEIGHT menu-click N   the first opening of drop-down N by a click
//   startup_menu WIDTH HEIGHT menu-key N     the same by Alt and its letter

#include "FirstPaint.h"
#include "Steps.h"

#include <QLabel>
#include <QMainWindow>
#include <QPixmap>

#include <cstdlib>

namespace {

QIcon picture(QColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

void addEntry(QMenu *menu, const QString &caption, const QKeySequence &shortcut, QColor colour)
{
    QAction *entry = menu->addAction(picture(colour), caption);
    entry->setShortcut(shortcut);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    if (argc != 5) {
        std::fprintf(stderr, "usage: startup_menu WIDTH HEIGHT menu-click|menu-key N\n");
        return 2;
    }
    window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    window.setCentralWidget(new QLabel(QStringLiteral("Korvel® ZMR Creator - Новый пакет")));
    QMenuBar *bar = window.menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("&Файл"));
    addEntry(file, QStringLiteral("&Новый пакет"), QKeySequence(QStringLiteral("Ctrl+N")), Qt::yellow);
    addEntry(file, QStringLiteral("&Открыть..."), QKeySequence(QStringLiteral("Ctrl+O")), Qt::darkYellow);
    addEntry(file, QStringLiteral("&Сохранить"), QKeySequence(QStringLiteral("Ctrl+S")), Qt::gray);
    addEntry(file, QStringLiteral("Сохранить &как..."), QKeySequence(QStringLiteral("F12")), Qt::blue);
    file->addSeparator();
    addEntry(file, QStringLiteral("&Выход"), QKeySequence(QStringLiteral("Alt+F4")), Qt::red);
    QMenu *actions = bar->addMenu(QStringLiteral("&Действия"));
    addEntry(actions, QStringLiteral("&Добавить картинку..."), QKeySequence(QStringLiteral("Ctrl+A")), Qt::darkYellow);
    addEntry(actions, QStringLiteral("&Удалить картинку..."), QKeySequence(QStringLiteral("Ctrl+R")), Qt::darkRed);
    actions->actions().at(1)->setEnabled(false);
    QMenu *help = bar->addMenu(QStringLiteral("&Справка"));
    addEntry(help, QStringLiteral("&Содержание"), QKeySequence(QStringLiteral("F1")), Qt::magenta);
    addEntry(help, QStringLiteral("О программе..."), QKeySequence(), Qt::cyan);
    FirstPaint firstPaint(&window);
    if (!Steps::measureMenu(firstPaint, &window, bar, argc, argv, 3)) {
        std::fprintf(stderr, "usage: startup_menu WIDTH HEIGHT menu-click|menu-key N\n");
        return 2;
    }
    window.show();
    window.activateWindow();
    return application.exec();
}
