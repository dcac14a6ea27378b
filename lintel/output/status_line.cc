#include "lintel/output/status_line.h"

#include <algorithm>
#include <string>

#include "common/text.h"
#include "dropfiles/caller_values.h"
#include "lintel/output/caller_picture.h"
#include "lintel/state/door_state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "term/pc_colors.h"

namespace {

constexpr int kMinutesPerDay = 1440;
const uint8_t kBarAttribute = MakeAttribute(kBlack, kGrey);
const uint8_t kNodeAttribute = MakeAttribute(kYellow, kRed);
const uint8_t kExitFlagAttribute = MakeAttribute(kBlack + kBlinking, kGrey);

// Writes cell by cell from (row, col), cut at column 80; returns the column after the
// text (the cursor column, at most 80, as the screen's cursor would stand).
int PutText(int row, int col, const std::string& text, uint8_t attr) {
  PcScreen& s = LocalScreen();
  for (unsigned char ch : text) {
    if (col > kScreenCols) break;
    ScreenWriteCell(s, row, col++, ch, attr);
  }
  return std::min(col, kScreenCols);
}

void FillBar(int row) {
  for (int col = 1; col <= kScreenCols; ++col) ScreenWriteCell(LocalScreen(), row, col, ' ', kBarAttribute);
}

// The node number as on both bottom-row forms; returns the column after it.
int PutNodeNumber() {
  int16_t node = gDoor.Caller.NodeNumber;
  std::string text = IntText(node);
  if (node < 10) text += ' ';
  return PutText(24, 1, text, kNodeAttribute);
}

std::string RightAligned(int64_t value, size_t width) {
  std::string digits = IntText(value);
  return digits.size() < width ? std::string(width - digits.size(), ' ') + digits : digits;
}

// Four digits from column 70 above 999, else three from column 71.
void PutMinutes(int row, int16_t minutes) {
  if (minutes > 999)
    PutText(row, 70, RightAligned(minutes, 4), kBarAttribute);
  else
    PutText(row, 71, RightAligned(minutes, 3), kBarAttribute);
}

std::string TimesOnText(int16_t timesOn) {
  if (timesOn <= 9) return PrintedNumber(timesOn);
  std::string digits = IntText(timesOn);
  if (timesOn > 999) digits.insert(digits.size() - 3, ",");
  return digits;
}

int16_t ClampedMinutes(int value) {
  return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

// Back to the caller's rows: area 1-23, colour 15 on 0, cursor shown where output goes.
void LeaveBottomRows() {
  PcScreen& s = LocalScreen();
  ScreenSetScrollArea(s, 23);
  ScreenSetColor(s, kBrightWhite, kBlack);
  ScreenSetCursor(s, gDoor.CursorRow, gDoor.CursorCol);
  ScreenShowCursor(s, true);
}

// The call clock's minute of the day, carried past midnight when the call started before it.
int MinuteInCall(const ClockTime& callTime) {
  int now = MinuteOfDay(callTime);
  if (gDoor.DoorStartMinute > now) now += kMinutesPerDay;  // the call has passed midnight
  return now;
}

void UpdateTimeAccounting() {
  CallerRecord& c = gDoor.Caller;
  int now = MinuteInCall(ReadCallClock().time);
  int inDoor = now - gDoor.DoorStartMinute;
  int used = now - c.LogonMinute;
  if (used < 0) used += kMinutesPerDay;
  int left = c.EntryMinutesLeft - c.MinutesCharged - inDoor;
  gDoor.MinutesInDoor = ClampedMinutes(inDoor);
  c.MinutesUsed = ClampedMinutes(used);
  c.MinutesLeft = ClampedMinutes(left < 1 ? 0 : left);
}

}  // namespace

int MinutesInDoor() { return gDoor.MinutesInDoor; }

void RecountMinutes() { UpdateTimeAccounting(); }

int SecondsUntilTimeIsUp() {
  const CallerRecord& c = gDoor.Caller;
  // MinutesLeft = EntryMinutesLeft - MinutesCharged - minutes in the door, below 2 from this
  // minute of the door on.
  int lastMinute = c.EntryMinutesLeft - c.MinutesCharged - 1;
  int64_t upAt = (int64_t{gDoor.DoorStartMinute} + lastMinute) * 60;
  const ClockTime callTime = ReadCallClock().time;
  int64_t now = int64_t{MinuteInCall(callTime)} * 60 + callTime.second;
  return static_cast<int>(std::clamp<int64_t>(upAt - now, 0, INT32_MAX));
}

void DrawStatusLine() {
  UpdateTimeAccounting();
  CallerRecord& c = gDoor.Caller;
  if (!c.LocalScreenOn) return;
  gDoor.HelpLineShown = false;
  PcScreen& s = LocalScreen();
  ScreenSetScrollArea(s, 25);
  ScreenShowCursor(s, false);
  FillBar(24);
  FillBar(25);

  int col = PutNodeNumber();
  std::string call = "(" + c.BaudRate + (c.ErrorCorrecting != 0 && !c.LocalOnly ? "E" : "") + ") " + c.FullName;
  col = PutText(24, col, call, kBarAttribute);
  std::string title = gDoor.GameTitle + gDoor.GameVersion;
  int titleCol = (79 - static_cast<int>(title.size()));
  titleCol = titleCol >= 0 ? titleCol / 2 : (titleCol - 1) / 2;  // rounded down
  if (col > titleCol) titleCol = col + 2;
  PutText(24, titleCol, title, kBarAttribute);
  PutMinutes(24, c.MinutesUsed);
  if (IsPcboardKind(c.DropFileKind)) PutText(24, 74, c.SysopExitFlag, kExitFlagAttribute);
  PutText(24, 75, c.LogonTime, kBarAttribute);

  PutText(25, 1, c.AnsiOn ? "G" : "A", kBarAttribute);
  PutText(25, 3, "(" + c.LastCallDate + ")  ", kBarAttribute);
  // The number in "Sec(0)" has never been given a value.
  PutText(25, 15, "Sec(0)=" + IntText(c.SecurityLevel), kBarAttribute);
  PutText(25, 27,
          "Times On=" + TimesOnText(c.TimesOn) + "  Up:Dn=" + IntText(c.Uploads) + ":" + IntText(c.Downloads),
          kBarAttribute);
  PutText(25, 60, "HOME=Help", kBarAttribute);
  PutMinutes(25, c.MinutesLeft);
  PutText(25, 75, CurrentHourMinute(), kBarAttribute);
  LeaveBottomRows();
}

void ToggleHelpLine() {
  if (gDoor.HelpLineShown) {
    gDoor.HelpLineShown = false;
    if (gDoor.Caller.LocalScreenOn) DrawStatusLine();
    return;
  }
  gDoor.HelpLineShown = true;
  const CallerRecord& c = gDoor.Caller;
  if (!c.LocalScreenOn) return;
  PcScreen& s = LocalScreen();
  ScreenSetScrollArea(s, 25);
  ScreenShowCursor(s, false);
  ScreenSetCursor(s, 24, 1);
  FillBar(24);
  FillBar(25);
  int col = PutNodeNumber();
  // Characters 24-27 are the up, down, right and left arrows.
  const std::string legend =
      IsPcboardKind(c.DropFileKind)
          ? "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   \x1b = Level-"
          : " \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     \x1b = Subtract Level ";
  PutText(24, col, legend, kBarAttribute);
  PutText(25, 1, "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat", kBarAttribute);
  PutText(25, 12, c.PrinterOn != 0 ? "Y" : "N", kBarAttribute);
  PutText(25, 24, c.PageBellOn != 0 ? "Y" : "N", kBarAttribute);
  PutText(25, 47, c.CallerAlarmOn != 0 ? "Y" : "N", kBarAttribute);
  LeaveBottomRows();
}

// The caller's picture, which is the local screen's rows 1-23 while it mirrors, and still
// the caller's screen while it does not.
void SaveCallerPicture(uint16_t buffer[2000]) { ScreenReadCells(CallerPicture(), buffer); }
