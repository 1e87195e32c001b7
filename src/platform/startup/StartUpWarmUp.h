#pragma once

// Reading the system's font configuration (its files and its font caches) is the largest
// single cost of the first text a window lays out, and it needs no application object. The
// application starts it on a second thread before it connects to the window system, so that
// the reading overlaps the connecting, and Qt finds it done when it builds its font database.
// The thread runs at idle priority: it uses only a processor that nothing else wants.
namespace StartUpWarmUp {

// Starts reading the font configuration, once per process. Does nothing where the fonts are
// not configured through fontconfig.
void BeforeApplication();

// Waits until the reading has finished; returns at once when it never started.
void Wait();

} // namespace StartUpWarmUp
