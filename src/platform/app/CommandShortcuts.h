#pragma once

#include <QObject>

class QWidget;

// Lets the shortcuts of a window's own actions (QWidget::actions) win over the focused widget's
// use of the same keys, wherever the focus is in the window: Ctrl+A adds pictures also from an
// edit field, which would otherwise select its text. An enabled action's key is taken before any
// widget of the window sees it; a disabled action's key is left to the widget. Owned by the
// window.
class CommandShortcuts : public QObject
{
    Q_OBJECT

public:
    explicit CommandShortcuts(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isActionShortcut(const QKeySequence &keys) const;

    QWidget *FWindow;
};
