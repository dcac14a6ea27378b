// The door's one wait, in ppoll() on the caller's line, the local keyboard and a timer
// armed for the clock's next second of work.
#include "platform/wait.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/line_internal.h"
#include "platform/serial.h"

namespace {

constexpr short kBroken = POLLHUP | POLLERR | POLLNVAL;
// DCD wakes nothing, so a line that counts it is looked at this often.
constexpr int kDcdPollMs = 100;

// One timer per system clock, made at the first wait that needs it (never before the
// door has checked the descriptors it inherited). The wall clock's timer is cancelled
// when the clock is set, so a wait for a second of it never sleeps through a change.
int gTimer[2] = {-1, -1};

// Arms the timer of the clock second `tick` begins on; its descriptor, or -1 when no
// timer can be had (the wait then falls back to a bound in milliseconds).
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

bool WaitForWork(const WaitLimits& limits) {
  ConsoleRefresh();
  if (limits.line && LineInputWaiting()) return true;

  pollfd fds[3];
  int count = 0;
  int lineFd = limits.line ? LineInputFd() : -1;
  const int consoleFd = ConsoleInputFd();
  for (int fd : {lineFd, consoleFd}) {
    if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
  }
  // A descriptor that hung up reports itself ready for ever; it is left out so that the
  // wait still waits (the door learns of the hang-up from CarrierGone or the console).
  // The line's hang-up ends the one wait that finds it first: it may have come after the
  // door's last carrier test, which must not wait a whole deadline to see it.
  if (count > 0 && poll(fds, count, 0) > 0) {
    int kept = 0;
    for (int i = 0; i < count; i++) {
      if (fds[i].revents & kBroken) {
        if (fds[i].fd == lineFd && NoteLineHangup()) return true;
        // A console that just went away wakes the door once, so that a local run, whose
        // only caller it was, ends at its next safe point; from then on it is not polled.
        if (fds[i].fd == consoleFd && ConsoleLost()) return false;
        continue;
      }
      if (fds[i].revents & POLLIN) return true;
      fds[kept++] = fds[i];
    }
    count = kept;
  }
  const int inputs = count;

  int maxMs = limits.maxMs;
  if (lineFd >= 0 && LineDcdWatched()) maxMs = Tighter(maxMs, kDcdPollMs);
  if (limits.untilTick >= 0) {
    int timer = ArmTimer(limits.untilTick);
    if (timer >= 0) {
      fds[count++] = {timer, POLLIN, 0};
    } else {
      maxMs = Tighter(maxMs, MsUntilTick(limits.untilTick));
    }
  }
  timespec bound{};
  if (maxMs >= 0) {
    bound.tv_sec = maxMs / 1000;
    bound.tv_nsec = static_cast<long>(maxMs % 1000) * 1000000;
  }

  // The hang-up signals are let through only inside ppoll: one that came since the last
  // wait ends this one at once instead of being slept through.
  sigset_t wake = WakeSignals();
  sigset_t open;
  pthread_sigmask(SIG_BLOCK, &wake, &open);
  int ready = 0;
  if (!TakeWakeSignal()) ready = ppoll(fds, static_cast<nfds_t>(count), maxMs >= 0 ? &bound : nullptr, &open);
  TakeWakeSignal();
  pthread_sigmask(SIG_SETMASK, &open, nullptr);
  if (ready <= 0) return false;

  bool input = false;
  for (int i = 0; i < count; i++) {
    if (fds[i].revents == 0) continue;
    if (i < inputs) {
      input = true;
    } else {
      uint64_t expired = 0;
      while (read(fds[i].fd, &expired, sizeof expired) > 0) {
      }
    }
  }
  return input;
}

bool WaitForInput(int maxMs) { return WaitForWork({.maxMs = maxMs > 0 ? maxMs : 0}); }
