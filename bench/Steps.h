#pragma once

// The steps after the start-up that the start-up programs measure (FirstPaint::thenMeasure),
// the same for the program and for its references: the first opening of a menu bar's
// drop-down, by a click on its title or by its Alt+letter.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace Steps {

inline QAction *title(QMenuBar *bar, int index)
{
    return bar->actions().value(index);
}

inline void openByClick(QMenuBar *bar, int index)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title(bar, index)).center());
}

// Alt and the letter after "&" in the title, pressed where the keyboard focus is.
inline void openByKey(QWidget *window, QMenuBar *bar, int index)
{
    const QString text = title(bar, index)->text();
    const QChar letter = text.at(text.indexOf(QLatin1Char('&')) + 1);
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    const auto key = Qt::Key(letter.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, focus, key, QString(letter.toLower()), Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Release, focus, key, QString(letter.toLower()), Qt::AltModifier);
}

inline bool isDropDown(QMenuBar *bar, int index, const QWidget *widget)
{
    return widget == title(bar, index)->menu();
}

// Reads "menu-click N" or "menu-key N" (N = 0, 1, 2) from the command line: sets up `first` to
// measure that opening. Returns false for anything else.
template <typename FirstPaintT>
bool measureMenu(FirstPaintT &first, QWidget *window, QMenuBar *bar, int argc, char *argv[],
                 int at)
{
    if (argc != at + 2)
        return false;
    const bool click = std::strcmp(argv[at], "menu-click") == 0;
    const bool key = std::strcmp(argv[at], "menu-key") == 0;
    const int index = std::atoi(argv[at + 1]);
    if ((!click && !key) || !title(bar, index) || !title(bar, index)->menu())
        return false;
    first.thenMeasure(
        [=] {
            if (click)
                openByClick(bar, index);
            else
                openByKey(window, bar, index);
        },
        [=](const QWidget *widget) { return isDropDown(bar, index, widget); });
    return true;
}

} // namespace Steps
