// The door's one wait, in poll() on the caller's line and the local keyboard.
#include "platform/wait.h"

#include <poll.h>

#include "platform/console.h"
#include "platform/line_internal.h"
#include "platform/serial.h"

namespace {

constexpr short kBroken = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

bool WaitForInput(int maxMs) {
  ConsoleRefresh();
  if (LineInputWaiting()) return true;

  pollfd fds[2];
  int count = 0;
  for (int fd : {LineInputFd(), ConsoleInputFd()}) {
    if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
  }
  // A descriptor that hung up reports itself ready for ever; it is left out so that the
  // wait still waits (the door learns of the hang-up from CarrierGone or the console).
  if (count > 0 && poll(fds, count, 0) > 0) {
    int kept = 0;
    for (int i = 0; i < count; i++) {
      if (fds[i].revents & kBroken) continue;
      if (fds[i].revents & POLLIN) return true;
      fds[kept++] = fds[i];
    }
    count = kept;
  }
  // A signal ends the wait early (EINTR): the caller looks at the hang-up flag.
  return poll(fds, count, maxMs > 0 ? maxMs : 0) > 0;
}
