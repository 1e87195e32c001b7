#pragma once

// Reading the system's font configuration (its files and its font caches) is the largest
// single cost of the first text a window lays out, and it needs no application object. The
// application starts it on a second thread before it connects to the window system, so that
// the reading overlaps the connecting, and waits for it before anything may ask for a font:
// should Qt reach fontconfig while the reading is still going on, both threads would read the
// whole configuration and one copy would be thrown away. The thread runs at the main thread's
// priority, since the main thread may have to wait for it.
namespace StartUpWarmUp {

// Starts reading the font configuration, once per process. Does nothing where the fonts are
// not configured through fontconfig.
void BeforeApplication();

// Returns once the reading is done: waits for the thread, or reads in the calling thread when
// the thread has not begun yet. Returns at once when the reading was never started.
void Wait();

} // namespace StartUpWarmUp
