/*
 * Sets an unfinished answer aside in a caller-owned record while the chat or the shell uses the
 * same screen and input fields, then puts it back.
 */
#include "lintel/sysop/suspended_answer.h"

#include "lintel/state/door_state.h"
#include "lintel/output/status_line.h"
#include "lintel/sysop/restore_screen.h"
#include "lintel/output/text_output.h"

void SuspendAnswer(SuspendedAnswer& saved) {
  SaveCallerPicture(saved.image);
  saved.row = gDoor.CursorRow;
  saved.col = gDoor.CursorCol;
  saved.answer = gDoor.InputText;
  saved.skipNewLine = gDoor.SkipInputNewLine;
  gDoor.SkipInputNewLine = false;
}

void ResumeAnswer(const SuspendedAnswer& saved) {
  RestoreScreen(saved.image);
  // Set only after the redraw, whose own output moves the cursor.
  gDoor.CursorRow = saved.row;
  gDoor.CursorCol = saved.col;
  PrintText("", {.fg = kBrightWhite, .row = saved.row, .col = saved.col});
  gDoor.InputText = saved.answer;
  gDoor.SkipInputNewLine = saved.skipNewLine;
}
