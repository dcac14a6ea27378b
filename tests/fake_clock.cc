#include "tests/fake_clock.h"

#include <algorithm>

#include "platform/sleep.h"

namespace {

// Milliseconds since 1970-01-01 00:00:00 in the civil calendar of the time shown.
int64_t gCivilMs = 0;

int64_t FloorSeconds(int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

ClockReading FakeReading() {
  ClockReading r;
  r.tick = FloorSeconds(gCivilMs);
  r.time = TimeAtCivilSeconds(r.tick);
  return r;
}

int64_t FakeSteadyMs() { return gCivilMs; }

int FakeSleep(const SleepRequest& request) {
  if (request.count > 0) {
    int ready = poll(request.fds, static_cast<nfds_t>(request.count), 0);
    if (ready != 0) return ready;
  }
  int64_t until = -1;
  if (request.untilTick >= 0) {
    until = std::max(request.untilTick * 1000, (FloorSeconds(gCivilMs) + 1) * 1000);
  }
  if (request.maxMs >= 0) {
    int64_t bound = gCivilMs + request.maxMs;
    until = until < 0 ? bound : std::min(until, bound);
  }
  // Nothing but a signal would end it, and none will come: it returns as one would.
  if (until < 0) return -1;
  gCivilMs = std::max(gCivilMs, until);
  return 0;
}

const Clock kFakeClock = {.read = FakeReading, .steadyMs = FakeSteadyMs, .sleep = FakeSleep};

}  // namespace

void SetFakeClock(const ClockTime& t) {
  gCivilMs = CivilSeconds(t) * 1000;
  UseClock(&kFakeClock);
}

void AdvanceFakeClock(int seconds) { gCivilMs += int64_t{seconds} * 1000; }

void ClearFakeClock() { UseClock(nullptr); }

bool FakeClockActive() { return &CurrentClock() == &kFakeClock; }
