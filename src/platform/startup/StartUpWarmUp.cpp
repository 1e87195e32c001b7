#include "platform/startup/StartUpWarmUp.h"

#ifdef ZMR_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <mutex>
#include <thread>

namespace {

// The reading, done once by whichever thread comes first: the warm-up thread, or the main
// thread in Wait when the warm-up thread has not begun yet. fontconfig's FcInit is not made
// for two threads at once: both would read the whole configuration and one copy would be
// thrown away, so the second comes in only after the first is done.
struct Reading
{
    std::mutex lock;
    bool done = false;
    bool started = false;
    std::thread thread;

    void readOnce()
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (done)
            return;
#ifdef ZMR_HAVE_FONTCONFIG
        FcInit();
#endif
        done = true;
    }

    // Joined at exit when nobody waited for it, so that it never ends the program.
    ~Reading() { join(); }
    void join()
    {
        if (thread.joinable())
            thread.join();
    }
};

Reading &reading()
{
    static Reading reading;
    return reading;
}

} // namespace

void StartUpWarmUp::BeforeApplication()
{
#ifdef ZMR_HAVE_FONTCONFIG
    if (reading().started)
        return;
    reading().started = true;
    reading().thread = std::thread([] { reading().readOnce(); });
#endif
}

void StartUpWarmUp::Wait()
{
    if (!reading().started)
        return;
    reading().readOnce();
    reading().join();
}
