#include "platform/app/FocusExit.h"

#include "platform/app/Application.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

// Keyboard access to the menu (Alt or Alt+letter) gives the focus to the menu bar for a
// moment; the menus are windows of their own. Neither counts as a place the focus moved to.
bool isMenu(const QWidget *widget)
{
    return qobject_cast<const QMenuBar *>(widget) || qobject_cast<const QMenu *>(widget);
}

bool contains(const QWidget *container, const QWidget *widget)
{
    return widget && (container == widget || container->isAncestorOf(widget));
}

} // namespace

FocusExitWatcher::FocusExitWatcher(QWidget *window) : QObject(window), FWindow(window)
{
    FLastFocus = QApplication::focusWidget();
    if (!belongsToWindow(FLastFocus))
        FLastFocus = nullptr;
    connect(qApp, &QApplication::focusChanged, this, &FocusExitWatcher::focusChanged);
}

void FocusExitWatcher::addExitHandler(QWidget *watched, std::function<void()> handler)
{
    FHandlers.push_back({watched, std::move(handler)});
}

void FocusExitWatcher::runExitsTowards(QWidget *container)
{
    if (FBlockers > 0 || !contains(container, FLastFocus))
        return;
    for (const std::function<void()> &handler : exitsBetween(FLastFocus, container))
        handler();
}

bool FocusExitWatcher::belongsToWindow(const QWidget *widget) const
{
    return widget && widget->window() == FWindow;
}

void FocusExitWatcher::focusChanged(QWidget *old, QWidget *now)
{
    if (!belongsToWindow(now)) {
        // The window's own code may take the focus away altogether (hiding the control that
        // has it, with nothing to take its place): then there is no control to leave later.
        if (FBlockers > 0 && !now && belongsToWindow(old))
            FLastFocus = nullptr;
        return;
    }
    if (isMenu(now))
        return;

    QWidget *left = FLastFocus;
    FLastFocus = now;
    if (FBlockers > 0 || !left || left == now)
        return;
    for (const std::function<void()> &handler : exitsBetween(left, now))
        RunGuarded(handler);
}

// The handlers of the watched widgets that hold `left` but not `entered`, innermost first.
std::vector<std::function<void()>> FocusExitWatcher::exitsBetween(QWidget *left,
                                                                  QWidget *entered) const
{
    std::vector<std::function<void()>> exits;
    for (const QWidget *widget = left; widget && widget != FWindow;
         widget = widget->parentWidget()) {
        if (contains(widget, entered))
            break;
        for (const ExitHandler &exit : FHandlers) {
            if (exit.watched == widget)
                exits.push_back(exit.handler);
        }
    }
    return exits;
}

FocusExitWatcher::Blocker::Blocker(FocusExitWatcher &watcher) : FWatcher(watcher)
{
    ++FWatcher.FBlockers;
}

FocusExitWatcher::Blocker::~Blocker()
{
    --FWatcher.FBlockers;
}
