#include "lintel/input/prompts.h"

#include <string>

#include "lintel/state/door_state.h"
#include "lintel/input/read_input.h"
#include "lintel/output/text_output.h"

namespace {

struct PausePrompt {
  const char* colour;  // centred on row 23 for ANSI callers
  std::string plain;   // after the output for the others
  bool plainLineEnd;
  bool clearRowFirst;  // row 23 is cleared when the output is above it
};

// Shows the prompt, waits for one key and returns it; with ANSI leaves the screen as it
// was: row 23 cleared, the cursor back on both screens.
std::string Pause(const PausePrompt& p) {
  DoorState& d = gDoor;
  if (d.CursorRow == 23) {
    NewLines(1);
  } else if (p.clearRowFirst) {
    ClearToEol({.row = 23, .col = 1});
  }
  int16_t row = d.CursorRow;
  int16_t col = d.CursorCol;
  bool ansi = d.Caller.AnsiOn;
  if (ansi) {
    ClearToEol({.row = 23, .col = 1});
    PrintText(p.colour, {.fg = kBrightRed, .row = 23, .col = 1, .center = true, .colorCodes = true});
  } else {
    if (d.CursorRow < 23) NewLines(1);
    PrintText(p.plain, {.fg = kBrightWhite, .newline = p.plainLineEnd});
  }
  // Without a time-out there is always an answer.
  std::string key = ReadInput({.maxLength = 1, .stopAtMax = true, .echo = false, .lineEnd = false}).value_or("");
  if (ansi) {
    ClearToEol({.row = 23, .col = 1});
    // Both screens' cursors go back to where the output was, so that a line end that
    // follows moves from there and not from the prompt row.
    PrintText("", {.fg = kBrightWhite, .row = row, .col = col});
  }
  return key;
}

}  // namespace

std::string PressEnter() {
  return Pause({" Press (%}ENTER}) to Continue ", std::string(27, ' ') + " Press (ENTER) to Continue ", false, false});
}

std::string PressEnterOrExit() {
  return Pause({" Press (%}ENTER}) to Continue or (%}E}) to Exit ",
                std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit", true, true});
}
