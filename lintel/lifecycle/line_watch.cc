#include "lintel/lifecycle/line_watch.h"

#include <algorithm>

#include "common/text.h"
#include "lintel/output/carrier_watch.h"
#include "lintel/lifecycle/door_exit.h"
#include "lintel/state/door_state.h"
#include "lintel/output/status_line.h"
#include "lintel/output/text_output.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "term/pc_colors.h"

bool InRefreshWindow(int32_t idle) { return (idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115); }

namespace {

// Re-applies the line's settings during an idle spell. The descriptor stays open: closing
// a tty may drop DTR and hang up the modem, and standard input cannot be reopened.
void RefreshLine(int32_t now) {
  if (now == gDoor.LastRefreshSecond) return;
  gDoor.LastRefreshSecond = now;
  ArmCarrierNotify(false);
  RefreshComm();
  if (CarrierGone()) OnCarrierLost();
  ArmCarrierNotify(true);
  gDoor.Caller.LocalOnly = false;
}

// Whole minutes with a leading blank, then the hundredths of a minute: 240 gives
// " 4.0", 90 gives " 1.50".
std::string KeyboardTimeoutText(int seconds) {
  return "Keyboard timeout after " + IntText(seconds / 60) + "." + IntText(seconds % 60 * 100 / 60) +
         " minutes . . .";
}

}  // namespace

int32_t SecondsOfDay() { return SecondOfDay(ReadCallClock().time); }

bool IdleRefreshApplies() {
  const CallerRecord& rec = gDoor.Caller;
  return !(rec.LocalOnly && rec.BaudRate == "LOCAL");
}

namespace {

// Ends the visit when the caller has been idle too long or has no time left.
void EndAtALimit(int32_t idle) {
  if (idle > gDoor.KeyboardTimeout) {
    NewLines(2);
    PrintText(KeyboardTimeoutText(gDoor.KeyboardTimeout),
              {.fg = kBrightRed, .bell = true, .newline = true, .center = true});
    FlushLine();  // the caller sees it as the sysop does
    ConsoleRefresh();
    Delay(3);
    ExitDoor(Goodbye::kFarewell);
  }
  if (gDoor.Caller.MinutesLeft < 2) {
    NewLines(1);
    PrintText("Sorry, but your time has expired!", {.fg = kBrightRed, .bell = true, .newline = true, .center = true});
    ConsoleRefresh();  // the sysop sees the mark's status line and the end as the caller is told
    FlushLine();
    ExitDoor(Goodbye::kFarewell);
  }
}

// A send that makes no progress is given up when the first limit comes.
void GiveUpSendsAtTheLimits(int32_t idle) {
  int64_t seconds = std::min<int64_t>(SecondsUntilTimeIsUp(), int64_t{gDoor.KeyboardTimeout} + 1 - idle);
  SetSendGiveUp(MonotonicMs() + std::max<int64_t>(seconds, 0) * 1000);
}

}  // namespace

void CheckTime(int32_t& lastActivity) {
  int32_t now = SecondsOfDay();
  if (lastActivity < 1) lastActivity = now;
  int32_t idle = now - lastActivity;
  if (gDoor.KeyboardTimeout < 60) gDoor.KeyboardTimeout = 300;

  RecountMinutes();
  EndAtALimit(idle);
  GiveUpSendsAtTheLimits(idle);
  ScreenSetCursor(LocalScreen(), gDoor.CursorRow, gDoor.CursorCol);

  if (InRefreshWindow(idle) && IdleRefreshApplies()) RefreshLine(now);
}

void OnCarrierLost() {
  gDoor.Exiting = true;  // the notification is not acted on again while the door ends
  // A line given up at the caller's time or the keyboard time-out ends the visit as that
  // limit does.
  RecountMinutes();
  if (gDoor.LastActivity > 0) EndAtALimit(SecondsOfDay() - gDoor.LastActivity);
  CallerRecord& rec = gDoor.Caller;
  if (rec.LocalScreenOn) {
    ClearScreen();
    PcScreen& s = LocalScreen();
    ScreenSetCursor(s, 10, 20);
    ScreenSetColor(s, kBrightRed, kBlack);
    ScreenWrite(s, "Carrier lost ...", false);
    ScreenSetColor(s, kBrightCyan, kBlack);
    ScreenWrite(s, " Loading ", false);
    ScreenWrite(s, rec.BbsName, true);
  }
  ExitDoor(Goodbye::kSilent);
}
