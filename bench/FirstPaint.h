#pragma once

// Start-up measuring: once `window` has been painted for the first time and the X server has
// drawn that picture, prints the wall-clock time (CLOCK_REALTIME, nanoseconds), the window's
// size and the processor time the process has used so far (milliseconds, user and system, all
// threads), and ends the process at once (_exit), so that an instruction count of the whole
// process (valgrind --tool=callgrind) runs from exec to the drawn picture and no further.
//
// "Drawn" is an X round trip after the painting has been sent: the server answers it only
// after it has put every earlier request, the picture included, on the screen. Without it, a
// program whose first painting is followed by no request to the server would be timed before
// the server has drawn anything, and one that asks the server something would wait for the
// drawing as well.
//
// A step measured after the start-up (thenMeasure): once the window is drawn, active and has
// done the repainting its activation asked for, callgrind's counting is switched on (run callgrind with --collect-atstart=no), the step runs (a click on
// a menu's title, a command), and once the first widget that `isShown` accepts has been painted
// and drawn, the counting stops, the same line is printed and the process ends.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#ifdef ZMR_HAVE_CALLGRIND
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <xcb/xcb.h>

class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window) : FWindow(window) { qApp->installEventFilter(this); }

    // Once the window is drawn, measures `step` up to the drawn first painting of a widget
    // that `isShown` accepts.
    void thenMeasure(std::function<void()> step, std::function<bool(const QWidget *)> isShown)
    {
        FStep = std::move(step);
        FIsShown = std::move(isShown);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (FWaitingForActivation && watched == FWindow
            && event->type() == QEvent::ActivationChange && FWindow->isActiveWindow()) {
            FWaitingForActivation = false;
            QTimer::singleShot(0, this, [this] { startStep(); });
        }
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        const auto *widget = static_cast<const QWidget *>(watched);
        if (!FWindowPainted && widget == FWindow) {
            FWindowPainted = true;
            // Queued: it runs after this paint round has been flushed to the window system.
            QTimer::singleShot(0, this, [this] { windowDrawn(); });
        } else if (FStepRunning && !FStepShown && FIsShown(widget)) {
            FStepShown = true;
            QTimer::singleShot(0, this, [this] { stepDrawn(); });
        }
        return false;
    }

private:
    static void waitForTheServer()
    {
        const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11)
            return;
        xcb_connection_t *connection = x11->connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    void windowDrawn()
    {
        waitForTheServer();
        if (!FStep) {
            reportAndEnd();
            return;
        }
        // The window system activates the window soon after it shows; a step starts once that
        // has happened (or has not within two seconds), see startStep.
        if (FWindow->isActiveWindow()) {
            startStep();
            return;
        }
        FWaitingForActivation = true;
        QTimer::singleShot(2000, this, [this] {
            if (FWaitingForActivation) {
                FWaitingForActivation = false;
                startStep();
            }
        });
    }

    // A step starts from a settled window: what the window still had to do after its first
    // picture (the repainting that its activation asks for, of every widget whose palette
    // tells the active state from the inactive one) belongs to the start-up, not to the step,
    // and would otherwise be counted in whatever step came first.
    void startStep()
    {
        // Posted updates, then the repaint requests they post.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        waitForTheServer();
        FStepRunning = true;
        CALLGRIND_TOGGLE_COLLECT;
        FStep();
    }

    void stepDrawn()
    {
        waitForTheServer();
        CALLGRIND_TOGGLE_COLLECT;
        reportAndEnd();
    }

    void reportAndEnd()
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                             + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        std::printf("%lld %dx%d %.1f\n",
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                    FWindow->width(), FWindow->height(), cpuMs);
        std::fflush(stdout);
        _exit(0);
    }

    QWidget *FWindow;
    bool FWindowPainted = false;
    bool FStepRunning = false;
    bool FStepShown = false;
    bool FWaitingForActivation = false;
    std::function<void()> FStep;
    std::function<bool(const QWidget *)> FIsShown;
};
