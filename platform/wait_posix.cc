// The door's one wait: a sleep of the clock in force on the caller's line and the local
// keyboard until the clock's next second of work.
#include "platform/wait.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>

#include "platform/console.h"
#include "platform/line_internal.h"
#include "platform/serial.h"
#include "platform/sleep.h"

namespace {

constexpr short kBroken = POLLHUP | POLLERR | POLLNVAL;
// DCD wakes nothing, so a line that counts it is looked at this often.
constexpr int kDcdPollMs = 100;

int Tighter(int a, int b) { return a < 0 ? b : (b < 0 ? a : std::min(a, b)); }

}  // namespace

bool WaitForWork(const WaitLimits& limits) {
  FlushLine();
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

  int maxMs = limits.maxMs;
  if (lineFd >= 0 && LineDcdWatched()) maxMs = Tighter(maxMs, kDcdPollMs);

  // The hang-up signals are let through only inside the sleep: one that came since the
  // last wait ends this one at once instead of being slept through.
  sigset_t wake = WakeSignals();
  sigset_t open;
  pthread_sigmask(SIG_BLOCK, &wake, &open);
  int ready = 0;
  if (!TakeWakeSignal())
    ready = ClockSleep({.fds = fds, .count = count, .untilTick = limits.untilTick, .maxMs = maxMs, .mask = &open});
  TakeWakeSignal();
  pthread_sigmask(SIG_SETMASK, &open, nullptr);
  return ready > 0;
}

bool WaitForInput(int maxMs) { return WaitForWork({.maxMs = maxMs > 0 ? maxMs : 0}); }
