/*
 * Runs the chat as a loop of ordinary ReadInput calls between suspending and resuming the
 * interrupted answer. The sysop's Esc reaches it through DispatchSysopKey, which writes it into
 * InputText only while ChatActive is set, so the flag goes up before the loop.
 */
#include "lintel/sysop/sysop_chat.h"

#include <optional>
#include <string>

#include "dropfiles/caller_values.h"
#include "lintel/state/door_state.h"
#include "lintel/input/prompts.h"
#include "lintel/input/read_input.h"
#include "lintel/output/status_line.h"
#include "lintel/sysop/suspended_answer.h"
#include "lintel/output/text_output.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "term/pc_colors.h"

namespace {

constexpr int kMinutesPerDay = 1440;
const std::string kEscape = "\x1b";

void ShowChatTime(const std::string& what) {
  PrintText(what + CurrentHourMinute(),
            {.fg = kBrightWhite, .row = gDoor.CursorRow, .col = gDoor.CursorCol, .newline = true});
}

}  // namespace

// Minutes 1438 to 3 give -1435, and adding 1440 makes 5.
int ChatMinutes(int startMinute, int endMinute) {
  int minutes = endMinute - startMinute;
  return minutes < 0 ? minutes + kMinutesPerDay : minutes;
}

void SysopChat() {
  DoorState& d = gDoor;
  CallerRecord& c = d.Caller;
  bool localScreenWas = c.LocalScreenOn;
  c.LocalScreenOn = true;
  SuspendedAnswer interrupted;
  SuspendAnswer(interrupted);

  ClearScreen();
  ShowChatTime("Sysop CHAT active at ");
  int startMinute = MinuteOfDay(ReadCallClock().time);
  d.ChatActive = true;
  d.CursorRow = 3;
  d.CursorCol = 1;
  // Both sides type into one line, without a limit; only the sysop's Esc ends the chat.
  std::optional<std::string> line;
  // A ReadInput that returns no value also differs from Esc, so the chat goes on.
  do {
    ScreenSetCursor(LocalScreen(), d.CursorRow, d.CursorCol);
    line = ReadInput();
  } while (line != kEscape);

  // The Esc must not stay behind as the answer, which the row-23 rule of NewLines reads.
  d.InputText.clear();
  NewLines(2);
  ShowChatTime("Sysop CHAT ended at ");
  // The chat's minutes are given back.
  c.MinutesCharged = static_cast<int16_t>(c.MinutesCharged - ChatMinutes(startMinute, MinuteOfDay(ReadCallClock().time)));
  DrawStatusLine();

  d.ChatActive = false;
  c.LocalScreenOn = localScreenWas;
  if (!localScreenWas) {
    PcScreen& s = LocalScreen();
    ScreenSetColor(s, kGrey, kBlack);
    // Widened to 25 rows so that the clear also takes the status line just drawn.
    ScreenSetScrollArea(s, 25);
    ScreenClearArea(s);
  }
  PressEnter();
  // Comes last because the pause reads a key through the same answer fields.
  ResumeAnswer(interrupted);
}
