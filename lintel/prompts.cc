#include "lintel/prompts.h"

#include <string>

#include "lintel/door_state.h"
#include "lintel/read_input.h"
#include "lintel/text_output.h"

namespace {

struct PausePrompt {
  const char* colour;  // centred on row 23 for ANSI callers
  std::string plain;   // after the output for the others
  bool plainLineEnd;
  bool clearRowFirst;  // row 23 is cleared when the output is above it
};

// Shows the prompt, waits for one key (left in InputText), and with ANSI leaves the
// screen as it was: row 23 cleared, the cursor back on both screens.
void Pause(const PausePrompt& p) {
  DoorState& d = gDoor;
  if (d.CursorRow == 23) {
    NewLines(1);
  } else if (p.clearRowFirst) {
    ClearToEol(23, 1, 0);
  }
  int16_t row = d.CursorRow;
  int16_t col = d.CursorCol;
  bool ansi = d.Caller.AnsiOn;
  if (ansi) {
    ClearToEol(23, 1, 0);
    PrintText(p.colour, 12, 0, 0, 0, 23, 1, 0, 1, 0, 1);
  } else {
    if (d.CursorRow < 23) NewLines(1);
    PrintText(p.plain, 15, 0, 0, 0, 0, 0, p.plainLineEnd ? 1 : 0, 0, 0, 0);
  }
  d.SkipInputNewLine = true;
  ReadInput(1, 0, 10, 0, 1, "", 11, 0, 0, 0, 0);
  if (ansi) {
    ClearToEol(23, 1, 0);
    // Both screens' cursors go back to where the output was, so that a line end that
    // follows moves from there and not from the prompt row.
    PrintText("", 15, 0, 0, 0, row, col, 0, 0, 0, 0);
  }
}

}  // namespace

void PressEnter() {
  Pause({" Press (%}ENTER}) to Continue ", std::string(27, ' ') + " Press (ENTER) to Continue ", false, false});
}

void PressEnterOrExit() {
  Pause({" Press (%}ENTER}) to Continue or (%}E}) to Exit ",
         std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit", true, true});
}
