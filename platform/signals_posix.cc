// Signals of the door process. Hang-ups only set a flag that the main flow reads at its
// safe points; nothing but async-signal-safe calls runs in the handlers, except the
// console's restore on the way to a fatal death.
#include "platform/signals.h"

#include <signal.h>

#include "platform/console.h"
#include "platform/line_internal.h"

namespace {

volatile sig_atomic_t gHangup = 0;
volatile sig_atomic_t gHeld = 0;
// Set by every hang-up signal and taken by the input wait: the signal's wake-up, apart
// from the lasting flag, so that a hang-up the door holds back does not keep waking it.
volatile sig_atomic_t gWake = 0;

// Signals that end the process: the line and the terminal are put back first.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGINT};
struct sigaction gPrevious[NSIG];
bool gChained[NSIG];

void OnHangup(int) {
  gHangup = 1;
  gWake = 1;
}

void OnFatal(int sig, siginfo_t* info, void* context) {
  RestoreLineSettings();
  const struct sigaction& previous = gPrevious[sig];
  if (gChained[sig] && (previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(sig, info, context);
  } else if (gChained[sig] && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(sig);  // the console's own restore
  } else {
    ConsoleStop();
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void InstallDoorSignals() {
  struct sigaction hangup = {};
  hangup.sa_handler = OnHangup;
  sigemptyset(&hangup.sa_mask);
  hangup.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &hangup, nullptr);
  sigaction(SIGTERM, &hangup, nullptr);

  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);

  for (int sig : kFatalSignals) {
    struct sigaction current = {};
    sigaction(sig, nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == OnFatal) continue;  // installed before
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;   // left ignored
    gPrevious[sig] = current;
    gChained[sig] = true;
    struct sigaction fatal = {};
    fatal.sa_sigaction = OnFatal;
    sigemptyset(&fatal.sa_mask);
    fatal.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigaction(sig, &fatal, nullptr);
  }
}

void HoldHangups(bool hold) { gHeld = hold ? 1 : 0; }
bool HangupsHeld() { return gHeld != 0; }
bool HangupSignalled() { return gHangup != 0; }

void ClearHangupSignalled() {
  gHangup = 0;
  gWake = 0;
}

sigset_t WakeSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGTERM);
  return set;
}

bool TakeWakeSignal() {
  bool woken = gWake != 0;
  gWake = 0;
  return woken;
}

void RestoreTerminalAndLine() {
  RestoreLineSettings();
  ConsoleStop();
}
