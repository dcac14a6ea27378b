#include "lintel/line_watch.h"

#include "common/text.h"
#include "lintel/carrier_watch.h"
#include "lintel/door_exit.h"
#include "lintel/door_state.h"
#include "lintel/text_output.h"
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

int32_t SecondsOfDay() { return SecondOfDay(Now()); }

bool IdleRefreshApplies() {
  const CallerRecord& rec = gDoor.Caller;
  return !(rec.LocalOnly && rec.BaudRate == "LOCAL");
}

void CheckTime(int32_t& lastActivity) {
  CallerRecord& rec = gDoor.Caller;
  int32_t now = SecondsOfDay();
  if (lastActivity < 1) lastActivity = now;
  int32_t idle = now - lastActivity;
  if (gDoor.KeyboardTimeout < 60) gDoor.KeyboardTimeout = 300;

  if (idle > gDoor.KeyboardTimeout) {
    NewLines(2);
    PrintText(KeyboardTimeoutText(gDoor.KeyboardTimeout),
              {.fg = kBrightRed, .bell = true, .newline = true, .center = true});
    ConsoleRefresh();
    Delay(3);
    ExitDoor(Goodbye::kFarewell);
  }
  if (rec.MinutesLeft < 2) {
    NewLines(1);
    PrintText("Sorry, but your time has expired!", {.fg = kBrightRed, .bell = true, .newline = true, .center = true});
    ExitDoor(Goodbye::kFarewell);
  }
  ScreenSetCursor(LocalScreen(), gDoor.CursorRow, gDoor.CursorCol);

  if (InRefreshWindow(idle) && IdleRefreshApplies()) RefreshLine(now);
}

void OnCarrierLost() {
  gDoor.Exiting = true;  // the notification is not acted on again while the door ends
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
