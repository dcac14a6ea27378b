#include "lintel/sysop/sysop_keys.h"

#include <algorithm>
#include <cstdint>

#include "lintel/lifecycle/door_exit.h"
#include "lintel/state/door_state.h"
#include "lintel/output/status_line.h"
#include "lintel/sysop/sysop_chat.h"
#include "lintel/sysop/sysop_shell.h"
#include "platform/console.h"
#include "term/pc_colors.h"

namespace {

// KeyCode of the keys the sysop commands with: 256 times the PC scan code, Esc itself.
enum SysopKeyCode {
  kEsc = 27,
  kAltX = 45 * 256,
  kAltN = 49 * 256,
  kF3 = 61 * 256,
  kF4 = 62 * 256,
  kF5 = 63 * 256,
  kF7 = 65 * 256,
  kF8 = 66 * 256,
  kF9 = 67 * 256,
  kF10 = 68 * 256,
  kHome = 71 * 256,
  kUp = 72 * 256,
  kLeft = 75 * 256,
  kRight = 77 * 256,
  kDown = 80 * 256,
};

// The time and level keys stop at the ends of their fields instead of wrapping round.
void ChargeMinutes(CallerRecord& c, int minutes) {
  c.MinutesCharged = static_cast<int16_t>(std::clamp(c.MinutesCharged + minutes, INT16_MIN, INT16_MAX));
}

void GiveMinutes(CallerRecord& c, int minutes) { ChargeMinutes(c, -minutes); }

void AddLevel(int32_t& level, int step) {
  level = static_cast<int32_t>(std::clamp<int64_t>(int64_t{level} + step, INT32_MIN, INT32_MAX));
}

void Flip(int16_t& flag) { flag = flag != 0 ? 0 : -1; }

// A switch shown on the help line: flipped, then the help line drawn with its new mark.
void FlipShown(int16_t& flag) {
  Flip(flag);
  gDoor.HelpLineShown = false;
  ToggleHelpLine();
}

// The exit flag for the BBS (PCBoard kinds only): the letter, or a blank when it held it.
void ToggleExitFlag(const char* letter) {
  CallerRecord& c = gDoor.Caller;
  if (!IsPcboardKind(c.DropFileKind)) return;
  c.SysopExitFlag = c.SysopExitFlag == letter ? "" : letter;
  if (c.LocalScreenOn) DrawStatusLine();
}

void FillBarRow(PcScreen& s, int row) {
  const uint8_t bar = MakeAttribute(kBlack, kGrey);
  for (int col = 1; col <= kScreenCols; ++col) ScreenWriteCell(s, row, col, ' ', bar);
}

// Off: nothing more is mirrored and the screen is left blank. On: a fresh status line
// under a blank text area, which fills again with new output.
void SwitchLocalScreen() {
  CallerRecord& c = gDoor.Caller;
  PcScreen& s = LocalScreen();
  if (!c.LocalScreenOn) {
    c.LocalScreenOn = true;
    ScreenSetScrollArea(s, 25);
    ScreenSetCursor(s, 24, 1);
    ScreenShowCursor(s, true);
    FillBarRow(s, 24);
    FillBarRow(s, 25);
    ScreenSetColor(s, kGrey, kBlack);
    ScreenSetScrollArea(s, 23);
    ScreenSetCursor(s, 1, 1);
    ScreenShowCursor(s, true);
    DrawStatusLine();
  } else {
    c.LocalScreenOn = false;
    ScreenSetScrollArea(s, 25);
    ScreenSetColor(s, kGrey, kBlack);
    ScreenShowCursor(s, false);
    ScreenSetCursor(s, 1, 1);
    ScreenClearArea(s);
  }
}

}  // namespace

int KeyCode(const std::string& key) {
  int first = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
  int second = key.size() < 2 ? 0 : static_cast<unsigned char>(key[1]);
  return first + 256 * second;
}

void DispatchSysopKey(const std::string& key) {
  DoorState& d = gDoor;
  CallerRecord& c = d.Caller;
  switch (KeyCode(key)) {
    case kUp:
      GiveMinutes(c, 5);
      DrawStatusLine();
      break;
    case kDown:
      ChargeMinutes(c, 5);
      DrawStatusLine();
      break;
    case kLeft:
      AddLevel(c.SecurityLevel, -1);
      DrawStatusLine();
      break;
    case kRight:
      AddLevel(c.SecurityLevel, 1);
      DrawStatusLine();
      break;
    case kEsc:  // ends a chat; ReadInput returns at once
      if (d.ChatActive) d.InputText = "\x1b";
      break;
    case kHome:
      ToggleHelpLine();
      break;
    case kF3:
      FlipShown(c.PrinterOn);
      break;
    case kF4:
      FlipShown(c.PageBellOn);
      break;
    case kF5:
      RunSysopShell();
      break;
    case kF7:
      FlipShown(c.CallerAlarmOn);
      break;
    case kF8:  // back to the BBS with the farewell
      ExitDoor(Goodbye::kFarewell);
    case kF9:
      SwitchLocalScreen();
      break;
    case kF10:
      if (!d.ChatActive) SysopChat();
      break;
    case kAltX:
      ToggleExitFlag("X");
      break;
    case kAltN:
      ToggleExitFlag("N");
      break;
    default:
      break;  // any other key was only typed
  }
}
