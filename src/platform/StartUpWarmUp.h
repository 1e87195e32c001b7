#pragma once

// Work that the first window needs, done on second threads while the program's own thread is
// busy elsewhere, so that the window does not wait for it:
// - Reading the system's font configuration (its files and font caches), the largest single
//   cost of the first text a window lays out. It needs no application object, so it starts
//   before the application object connects to the window system.
// - Connecting to the session bus, which Qt's accessibility bridge does, and waits for, on the
//   first accessibility event (the first label given a text). It starts as soon as the
//   application object exists.
// The threads run at idle priority: they use only a processor that nothing else wants.
namespace StartUpWarmUp {

// Starts reading the font configuration, once per process. Does nothing where the fonts are
// not configured through fontconfig.
void BeforeApplication();

// Starts connecting to the session bus, once per process. Call it once the application
// object exists.
void AfterApplication();

// Waits until both have finished; returns at once for one that never started.
void Wait();

} // namespace StartUpWarmUp
