#pragma once

// Start-up measuring: once `window` has been painted for the first time and the X server has
// drawn that picture, prints the wall-clock time (CLOCK_REALTIME, nanoseconds), the window's
// size and the processor time the process has used so far (milliseconds, user and system, all
// threads), and quits the application. The caller notes the time before starting the program;
// the difference is the time to the first painted window.
//
// "Drawn" is an X round trip after the painting has been sent: the server answers it only
// after it has put every earlier request, the picture included, on the screen. Without it, a
// program whose first painting is followed by no request to the server would be timed before
// the server has drawn anything, and one that asks the server something would wait for the
// drawing as well.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <xcb/xcb.h>

class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window) : FWindow(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == FWindow && event->type() == QEvent::Paint && !FSeen) {
            FSeen = true;
            // Queued: it runs after this paint round has been flushed to the window system.
            QTimer::singleShot(0, this, [this] { report(); });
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

    void report()
    {
        waitForTheServer();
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
        QApplication::quit();
    }

    QWidget *FWindow;
    bool FSeen = false;
};
