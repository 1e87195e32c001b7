#pragma once

// Unit AccStatus: the status bar of the main window.

#include <QStatusBar>

// A status bar that other controls may be placed in. Every Qt widget accepts child widgets,
// so the class adds no behaviour of its own; it exists so that the main window's status bar
// has its own type, as the layout names it. The hint texts it shows come from the main
// window, which puts the status part of the hint under the mouse pointer (or of the
// highlighted menu item) into it and empties it for an item without a hint.
class TAccStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit TAccStatusBar(QWidget *parent = nullptr);
};
