#include "lintel/sysop/sysop_shell.h"

#include "lintel/output/carrier_watch.h"
#include "lintel/state/door_state.h"
#include "lintel/lifecycle/line_watch.h"
#include "lintel/input/prompts.h"
#include "lintel/sysop/suspended_answer.h"
#include "lintel/output/text_output.h"
#include "platform/console.h"
#include "platform/serial.h"

namespace {

void ClearWholeLocalScreen() {
  PcScreen& s = LocalScreen();
  ScreenSetScrollArea(s, 25);
  ScreenClearArea(s);
}

}  // namespace

// The shell is never cut short under the sysop: a caller who hangs up meanwhile is
// noticed as soon as it ends, before anything more is sent.
void RunSysopShell() {
  DoorState& d = gDoor;
  SuspendedAnswer interrupted;
  SuspendAnswer(interrupted);

  NewLines(1);
  PrintText("Sysop has exited to DOS ...", {.fg = kBrightRed, .newline = true});
  NewLines(1);

  ClearWholeLocalScreen();
  FlushLine();  // the caller reads why the door is still while the shell runs
  ConsoleRefresh();
  ConsoleRunShell();
  ClearWholeLocalScreen();
  SafePoint();
  if (!d.Caller.LocalOnly && CarrierGone()) OnCarrierLost();

  d.LastActivity = SecondsOfDay();
  ClearScreen();
  NewLines(2);
  PrintText("I'm back. Thanks for waiting!", {.fg = kBrightCyan, .newline = true, .center = true});
  PressEnter();
  ResumeAnswer(interrupted);
}
