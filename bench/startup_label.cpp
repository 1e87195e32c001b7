// The reference for the program's start-up: a plain QMainWindow of the given size with one
// QLabel of Cyrillic text, shown and painted once. An empty window reads no fonts before it
// paints, so it is no floor for a window with text; this one is. Usage:
//   startup_label WIDTH HEIGHT         to the first drawn window
//   startup_label WIDTH HEIGHT about   then a plain frameless QWidget of the About box's size
//                                      with the About box's texts, to its first drawn picture
//   startup_label WIDTH HEIGHT add     then Qt's own QFileDialog with the Add picture dialog's
//                                      title and filter, to its first drawn picture

#include "FirstPaint.h"

#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QTextEdit>
#include <QToolButton>

#include <cstdlib>
#include <cstring>

namespace {

// The About box's texts in their fonts, as plain Qt widgets show them.
QWidget *aboutTexts(QWidget *owner)
{
    auto *box = new QWidget(owner, Qt::Dialog | Qt::FramelessWindowHint);
    box->resize(404, 231);
    auto *title = new QLabel(QStringLiteral("О программе Korvel® ZMR Creator"), box);
    title->setGeometry(25, 5, 356, 21);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(QFont(QStringLiteral("Comic Sans MS"), 10, QFont::Bold));
    auto *text = new QTextEdit(box);
    text->setGeometry(115, 45, 281, 100);
    text->setReadOnly(true);
    text->setHtml(QStringLiteral(
        "<p style=\"font-family:'Comic Sans MS'; font-size:12pt; color:#008000\">"
        "Korvel® ZMR Creator версия 0.9 α</p>"
        "<p style=\"font-family:'Times New Roman'; font-size:12pt\">"
        "Тут будет краткое описание проги</p>"
        "<p style=\"font-family:'Times New Roman'; font-size:12pt\">и кредиты...</p>"));
    auto *ok = new QToolButton(box);
    ok->setGeometry(105, 190, 191, 36);
    ok->setText(QStringLiteral("Зашибись !"));
    ok->setFont(QFont(QStringLiteral("Comic Sans MS"), 14));
    return box;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const bool about = argc == 4 && std::strcmp(argv[3], "about") == 0;
    const bool add = argc == 4 && std::strcmp(argv[3], "add") == 0;
    if (argc != 3 && !about && !add) {
        std::fprintf(stderr, "usage: startup_label WIDTH HEIGHT [about | add]\n");
        return 2;
    }
    QMainWindow window;
    window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    window.setCentralWidget(new QLabel(QStringLiteral("Korvel® ZMR Creator - Новый пакет")));
    FirstPaint firstPaint(&window);
    if (about) {
        QWidget *box = aboutTexts(&window);
        firstPaint.thenMeasure([box] { box->show(); },
                               [box](const QWidget *widget) { return widget == box; });
    } else if (add) {
        firstPaint.thenMeasure(
            [&window] {
                QFileDialog dialog(&window, QStringLiteral("Добавить картинку"), QString(),
                                   QStringLiteral("Графические файлы-патчи (*.wlt)"));
                dialog.setOption(QFileDialog::DontUseNativeDialog);
                dialog.setFileMode(QFileDialog::ExistingFiles);
                dialog.exec();
            },
            [](const QWidget *widget) { return qobject_cast<const QFileDialog *>(widget); });
    }
    window.show();
    return application.exec();
}
