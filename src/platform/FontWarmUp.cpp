#include "FontWarmUp.h"

#include <thread>

#ifdef ZMR_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <pthread.h>
#include <sched.h>

namespace {

// The reading thread; joined at exit when nobody waited for it, so that it never ends the
// program.
struct ReadingThread {
    bool started = false;
    std::thread thread;
    ~ReadingThread() { join(); }
    void join()
    {
        if (thread.joinable())
            thread.join();
    }
};

ReadingThread &reading()
{
    static ReadingThread reading;
    return reading;
}

// The reading runs only on a processor that nothing else wants, so that it never delays the
// window system, the session bus or the program's own thread while the window is being made.
void yieldToEveryOtherThread()
{
#ifdef SCHED_IDLE
    const sched_param parameters{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
#endif
}

} // namespace

void FontWarmUp::Start()
{
#ifdef ZMR_HAVE_FONTCONFIG
    if (reading().started)
        return;
    reading().started = true;
    // FcInit loads the default configuration once per process; Qt's own call to it then
    // returns at once. Should Qt get there first, both load it and fontconfig keeps one.
    reading().thread = std::thread([] {
        yieldToEveryOtherThread();
        FcInit();
    });
#endif
}

void FontWarmUp::Wait()
{
    reading().join();
}
