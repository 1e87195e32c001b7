#pragma once

// Start-up measuring: once `window` has been painted for the first time and its picture has
// gone to the window system, prints the wall-clock time (CLOCK_REALTIME, nanoseconds), the
// window's size and the processor time the process has used so far (milliseconds, user and
// system, all threads), and quits the application. The caller notes the time before starting
// the program; the difference is the time to the first painted window.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

#include <sys/resource.h>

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
    void report()
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                             + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        std::printf("%lld %dx%d %.1f\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                    FWindow->width(), FWindow->height(), cpuMs);
        std::fflush(stdout);
        QApplication::quit();
    }

    QWidget *FWindow;
    bool FSeen = false;
};
