// How the programs sleep: on descriptors and a limit, through the clock in force, so that
// a clock of a test's own decides what a sleep costs.
#pragma once

#include <poll.h>
#include <signal.h>

#include <cstdint>

struct SleepRequest {
  pollfd* fds = nullptr;  // ready ones end the sleep; their revents are set
  int count = 0;
  int64_t untilTick = -1;  // the call clock's second (ReadCallClock().tick) to wake at; -1: none
  int maxMs = -1;          // at most this many milliseconds; -1: no bound
  // The signal mask to sleep under (as ppoll takes it); nullptr: the mask as it is.
  const sigset_t* mask = nullptr;
  // A signal that comes in ends the sleep; otherwise it sleeps on to its limit.
  bool signalEnds = true;
};

// Sleeps on the clock in force. Returns how many of `fds` are ready, 0 when a limit
// passed, -1 when a signal ended it. A second of the call's clock wakes it no earlier than
// that clock shows it. Without fds and limits it sleeps until a signal.
int ClockSleep(const SleepRequest& request);

// The system clock's sleep: ppoll() bounded by the monotonic span until `untilTick`; a
// change of the wall clock changes nothing of it.
int SystemSleep(const SleepRequest& request);
