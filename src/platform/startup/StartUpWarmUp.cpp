#include "platform/startup/StartUpWarmUp.h"

#ifdef ZMR_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <pthread.h>
#include <sched.h>
#include <thread>

namespace {

// The reading thread; joined at exit when nobody waited for it, so that it never ends the
// program.
struct ReadingThread
{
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
    static ReadingThread thread;
    return thread;
}

[[maybe_unused]] void runAtIdlePriority()
{
#ifdef SCHED_IDLE
    const sched_param parameters{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
#endif
}

} // namespace

void StartUpWarmUp::BeforeApplication()
{
#ifdef ZMR_HAVE_FONTCONFIG
    // FcInit loads the default configuration once per process; Qt's own call to it then
    // returns at once. Should Qt get there first, both load it and fontconfig keeps one.
    if (reading().started)
        return;
    reading().started = true;
    reading().thread = std::thread([] {
        runAtIdlePriority();
        FcInit();
    });
#endif
}

void StartUpWarmUp::Wait()
{
    reading().join();
}
