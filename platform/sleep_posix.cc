// The system clock's sleep: ppoll() on the descriptors asked for, bounded by the time
// until the call clock's second to wake at.
#include "platform/sleep.h"

#include <errno.h>
#include <time.h>

#include <algorithm>

#include "platform/clock.h"

namespace {

// Descriptors a sleep may be asked to watch.
constexpr int kMaxFds = 8;

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Nanoseconds from now until the call clock's second `tick` begins (0 once it has). The
// call's clock counts on the monotonic clock, and a sleep bounded by a span of it wakes no
// earlier: a step of the wall clock neither wakes it nor stretches it.
int64_t NsUntilTick(int64_t tick) { return std::max<int64_t>(0, CallTickSteadyMs(tick) * 1000000 - MonotonicNs()); }

int64_t Tighter(int64_t a, int64_t b) { return a < 0 ? b : (b < 0 ? a : std::min(a, b)); }

}  // namespace

const Clock kSystemClock = {.read = ReadSystemClock, .steadyMs = MonotonicMs, .sleep = SystemSleep};

const Clock& SystemClock() { return kSystemClock; }

int ClockSleep(const SleepRequest& request) { return CurrentClock().sleep(request); }

void SleepSeconds(int seconds) {
  if (seconds <= 0) return;
  ClockSleep({.maxMs = seconds * 1000, .signalEnds = false});
}

int SystemSleep(const SleepRequest& request) {
  pollfd fds[kMaxFds];
  const int count = std::min(request.count, kMaxFds);
  std::copy(request.fds, request.fds + count, fds);
  int64_t boundNs = request.maxMs >= 0 ? int64_t{request.maxMs} * 1000000 : -1;
  if (request.untilTick >= 0) boundNs = Tighter(boundNs, NsUntilTick(request.untilTick));
  const int64_t endNs = boundNs >= 0 ? MonotonicNs() + boundNs : -1;

  int ready = 0;
  for (;;) {
    timespec bound{};
    if (boundNs >= 0) {
      bound.tv_sec = static_cast<time_t>(boundNs / 1000000000);
      bound.tv_nsec = static_cast<long>(boundNs % 1000000000);
    }
    ready = ppoll(fds, static_cast<nfds_t>(count), boundNs >= 0 ? &bound : nullptr, request.mask);
    if (ready >= 0 || errno != EINTR || request.signalEnds) break;
    if (endNs >= 0) boundNs = std::max<int64_t>(0, endNs - MonotonicNs());
  }
  if (ready <= 0) return ready;
  for (int i = 0; i < count; i++) request.fds[i].revents = fds[i].revents;
  return ready;
}
