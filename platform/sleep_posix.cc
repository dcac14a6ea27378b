// The system clock's sleep: ppoll() on the descriptors asked for and a timer armed for
// the clock's second to wake at.
#include "platform/sleep.h"

#include <errno.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>

#include "platform/clock.h"

namespace {

// Descriptors a sleep may be asked to watch, besides its own timer.
constexpr int kMaxFds = 7;

// One timer per system clock, made at the first sleep that needs it (never before the
// door has checked the descriptors it inherited). The wall clock's timer is cancelled
// when the clock is set, so a sleep until a second of it never sleeps through a change.
int gTimer[2] = {-1, -1};

// Arms the timer of the clock second `tick` begins on; its descriptor, or -1 when no
// timer can be had (the sleep then falls back to a bound in milliseconds).
int ArmTimer(int64_t tick) {
  TickStart start = WhenTickBegins(tick);
  int& fd = gTimer[start.wallClock ? 1 : 0];
  if (fd < 0) {
    fd = timerfd_create(start.wallClock ? CLOCK_REALTIME : CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) return -1;
  }
  itimerspec at{};
  at.it_value.tv_sec = static_cast<time_t>(start.ns / 1000000000);
  at.it_value.tv_nsec = static_cast<long>(start.ns % 1000000000);
  if (at.it_value.tv_sec <= 0 && at.it_value.tv_nsec <= 0) at.it_value.tv_nsec = 1;  // zero would disarm
  int flags = TFD_TIMER_ABSTIME | (start.wallClock ? TFD_TIMER_CANCEL_ON_SET : 0);
  if (timerfd_settime(fd, flags, &at, nullptr) != 0) return -1;
  return fd;
}

// Milliseconds until `tick` begins, rounded up; the fallback when no timer can be armed.
int MsUntilTick(int64_t tick) {
  TickStart start = WhenTickBegins(tick);
  timespec now{};
  clock_gettime(start.wallClock ? CLOCK_REALTIME : CLOCK_MONOTONIC, &now);
  int64_t left = start.ns - (int64_t{now.tv_sec} * 1000000000 + now.tv_nsec);
  if (left <= 0) return 0;
  return static_cast<int>(std::min<int64_t>((left + 999999) / 1000000, 60000));
}

int Tighter(int a, int b) { return a < 0 ? b : (b < 0 ? a : std::min(a, b)); }

}  // namespace

const Clock kSystemClock = {.read = ReadSystemClock, .steadyMs = MonotonicMs, .sleep = SystemSleep};

const Clock& SystemClock() { return kSystemClock; }

int ClockSleep(const SleepRequest& request) { return CurrentClock().sleep(request); }

void SleepSeconds(int seconds) {
  if (seconds <= 0) return;
  ClockSleep({.maxMs = seconds * 1000, .signalEnds = false});
}

int SystemSleep(const SleepRequest& request) {
  pollfd fds[kMaxFds + 1];
  const int count = std::min(request.count, kMaxFds);
  std::copy(request.fds, request.fds + count, fds);
  int total = count;
  int maxMs = request.maxMs;
  if (request.untilTick >= 0) {
    int timer = ArmTimer(request.untilTick);
    if (timer >= 0) {
      fds[total++] = {timer, POLLIN, 0};
    } else {
      maxMs = Tighter(maxMs, MsUntilTick(request.untilTick));
    }
  }
  const int64_t endMs = maxMs >= 0 ? MonotonicMs() + maxMs : -1;

  int ready = 0;
  for (;;) {
    timespec bound{};
    if (maxMs >= 0) {
      bound.tv_sec = maxMs / 1000;
      bound.tv_nsec = static_cast<long>(maxMs % 1000) * 1000000;
    }
    ready = ppoll(fds, static_cast<nfds_t>(total), maxMs >= 0 ? &bound : nullptr, request.mask);
    if (ready >= 0 || errno != EINTR || request.signalEnds) break;
    if (endMs >= 0) maxMs = static_cast<int>(std::max<int64_t>(0, endMs - MonotonicMs()));
  }
  if (ready <= 0) return ready;

  int inputs = 0;
  for (int i = 0; i < total; i++) {
    if (i < count) {
      request.fds[i].revents = fds[i].revents;
      if (fds[i].revents != 0) inputs++;
    } else if (fds[i].revents != 0) {
      uint64_t expired = 0;
      while (read(fds[i].fd, &expired, sizeof expired) > 0) {
      }
    }
  }
  return inputs;
}
