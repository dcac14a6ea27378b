#include "lintel/output/text_output.h"

#include "lintel/output/caller_picture.h"
#include "lintel/state/door_state.h"
#include "platform/console.h"
#include "platform/serial.h"

void ClearToEol(const EraseOptions& options) {
  const int row = options.row;
  const int col = options.col;
  if (row < 1 || row > 23 || col < 1 || col > 80) return;
  auto [front, back] = BuildColorCodes(kBrightWhite, options.bg);
  std::string erase = front + back + "\x1b[0K";
  if (!gDoor.Caller.LocalOnly) PrintText("", {.fg = kBlack, .row = row, .col = col});
  // No line end after the erase: the last step puts the cursor back anyway, and on row 23
  // a line end would scroll the mirror where the caller's screen does not.
  MirrorPlace(row, col);
  MirrorAnsi(erase);
  if (!gDoor.Caller.LocalOnly) SendText(erase);  // also to callers without ANSI, as the door always has
  PrintText("", {.fg = kBlack, .row = gDoor.CursorRow, .col = gDoor.CursorCol});
  ScreenSetCursor(LocalScreen(), gDoor.CursorRow, gDoor.CursorCol);
}
