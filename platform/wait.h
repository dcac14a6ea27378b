// The one place the door waits: blocks until the caller's line or the local keyboard
// has a byte, a hang-up signal comes, or a limit passes. Sends what the caller's line
// gathered and refreshes the local console first.
#pragma once

#include <cstdint>

// How long a wait may sleep. Without any limit it sleeps until input or a signal.
struct WaitLimits {
  int64_t untilTick = -1;  // the call clock's second (ReadCallClock().tick) to wake at; -1: none
  int maxMs = -1;          // at most this many milliseconds; -1: no bound
  bool line = true;        // the caller's line wakes it too
};

// True when input is ready; false when a limit passed or a hang-up signal came (the
// caller then looks at the hang-up flag). A second of the call's clock wakes it no earlier
// than that clock shows it; a step of the wall clock changes nothing of the wait. A line
// whose carrier is DCD is looked at every 100 ms. Never spins.
bool WaitForWork(const WaitLimits& limits);

// WaitForWork bounded by `maxMs` (0 or less: only a look).
bool WaitForInput(int maxMs);
