#include "StartUpWarmUp.h"

#ifdef ZMR_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <pthread.h>
#include <sched.h>

#include <thread>

namespace {

// A warm-up thread; joined at exit when nobody waited for it, so that it never ends the
// program.
struct WarmUpThread {
    bool started = false;
    std::thread thread;
    ~WarmUpThread() { join(); }

    template <typename Work>
    void start(Work work)
    {
        if (started)
            return;
        started = true;
        thread = std::thread([work] {
            runAtIdlePriority();
            work();
        });
    }

    void join()
    {
        if (thread.joinable())
            thread.join();
    }

    static void runAtIdlePriority()
    {
#ifdef SCHED_IDLE
        const sched_param parameters{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
#endif
    }
};

WarmUpThread &fontReading()
{
    static WarmUpThread thread;
    return thread;
}

} // namespace

void StartUpWarmUp::BeforeApplication()
{
#ifdef ZMR_HAVE_FONTCONFIG
    // FcInit loads the default configuration once per process; Qt's own call to it then
    // returns at once. Should Qt get there first, both load it and fontconfig keeps one.
    fontReading().start([] { FcInit(); });
#endif
}

void StartUpWarmUp::Wait()
{
    fontReading().join();
}
