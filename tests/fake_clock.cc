#include "tests/fake_clock.h"

#include <algorithm>

#include "platform/sleep.h"

namespace {

// The steady count, and how far the wall clock stands from it: the wall clock shows the
// civil calendar's milliseconds gSteadyMs + gWallOffsetMs.
int64_t gSteadyMs = 0;
int64_t gWallOffsetMs = 0;

int64_t FloorSeconds(int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

ClockReading FakeReading() {
  const int64_t civilMs = gSteadyMs + gWallOffsetMs;
  ClockReading r;
  r.tick = FloorSeconds(civilMs);
  r.ms = static_cast<int>(civilMs - r.tick * 1000);
  r.time = TimeAtCivilSeconds(r.tick);
  return r;
}

int64_t FakeSteadyMs() { return gSteadyMs; }

int FakeSleep(const SleepRequest& request) {
  if (request.count > 0) {
    int ready = poll(request.fds, static_cast<nfds_t>(request.count), 0);
    if (ready != 0) return ready;
  }
  int64_t until = -1;
  if (request.untilTick >= 0) {
    until = std::max(CallTickSteadyMs(request.untilTick), CallTickSteadyMs(ReadCallClock().tick + 1));
  }
  if (request.maxMs >= 0) {
    int64_t bound = gSteadyMs + request.maxMs;
    until = until < 0 ? bound : std::min(until, bound);
  }
  // Nothing but a signal would end it, and none will come: it returns as one would.
  if (until < 0) return -1;
  gSteadyMs = std::max(gSteadyMs, until);
  return 0;
}

const Clock kFakeClock = {.read = FakeReading, .steadyMs = FakeSteadyMs, .sleep = FakeSleep};

}  // namespace

void SetFakeClock(const ClockTime& t) {
  gSteadyMs = CivilSeconds(t) * 1000;
  gWallOffsetMs = 0;
  UseClock(&kFakeClock);
}

void AdvanceFakeClock(int seconds) { gSteadyMs += int64_t{seconds} * 1000; }

void StepFakeWallClock(int64_t seconds) { gWallOffsetMs += seconds * 1000; }

void ClearFakeClock() { UseClock(nullptr); }

bool FakeClockActive() { return &CurrentClock() == &kFakeClock; }
