#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

// Exit events for the controls and group boxes of one window. A watched widget "exits" when
// the keyboard focus moves from a widget inside it (or from itself) to a widget of the same
// window outside it; its handlers then run, the innermost widget's first, each inside the
// exception guard. Only moves inside the window count: the focus leaving the window (another
// application, a modal dialog or message box) and coming back to where it was fires nothing,
// and neither does a visit of the window's menu bar or of a menu. Setting a control's value
// from code never fires anything, as it does not move the focus.
class FocusExitWatcher : public QObject
{
    Q_OBJECT

public:
    explicit FocusExitWatcher(QWidget *window);

    void addExitHandler(QWidget *watched, std::function<void()> handler);

    // Runs the handlers the focus would pass on its way from the window's focused widget to
    // `container`, which holds it: the stores of an edit in progress, without leaving it.
    // Nothing runs when the focus is not inside `container`. Outside the guard: what a
    // handler raises reaches the caller, and the handlers after it do not run.
    void runExitsTowards(QWidget *container);

    // While one lives, the window's own code moves the focus (for example by hiding the
    // control that has it) and no exit event fires.
    class Blocker
    {
    public:
        explicit Blocker(FocusExitWatcher &watcher);
        ~Blocker();
        Blocker(const Blocker &) = delete;
        Blocker &operator=(const Blocker &) = delete;

    private:
        FocusExitWatcher &FWatcher;
    };

private:
    struct ExitHandler
    {
        QPointer<QWidget> watched;
        std::function<void()> handler;
    };

    void focusChanged(QWidget *old, QWidget *now);
    bool belongsToWindow(const QWidget *widget) const;
    std::vector<std::function<void()>> exitsBetween(QWidget *left, QWidget *entered) const;

    QWidget *FWindow;
    QPointer<QWidget> FLastFocus; // the last widget of the window that had the focus
    std::vector<ExitHandler> FHandlers;
    int FBlockers = 0;
};
