#include "platform/app/CommandShortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

CommandShortcuts::CommandShortcuts(QWidget *window) : QObject(window), FWindow(window)
{
    // Qt asks the focused widget whether it overrides a shortcut before it looks the key up: the
    // answer is asked of every widget, so the filter sits on the application.
    qApp->installEventFilter(this);
}

bool CommandShortcuts::isActionShortcut(const QKeySequence &keys) const
{
    for (const QAction *action : FWindow->actions()) {
        if (action->isEnabled() && action->shortcut() == keys)
            return true;
    }
    return false;
}

bool CommandShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto *widget = qobject_cast<QWidget *>(watched);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!widget || widget->window() != FWindow
        || !isActionShortcut(QKeySequence(key->keyCombination())))
        return false;
    // Ignored, the override lets the shortcut through to the action.
    event->ignore();
    return true;
}
