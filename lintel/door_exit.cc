#include "lintel/door_exit.h"

#include "common/text.h"
#include "lintel/door_init.h"
#include "lintel/door_state.h"
#include "lintel/drop_files.h"
#include "lintel/error_trap.h"
#include "lintel/text_output.h"
#include "platform/console.h"
#include "platform/serial.h"

namespace {

// Blanks that centre `measured` on the 80-column line of a caller without ANSI: a text
// longer than 78 counts as 78, and a half goes to the even neighbour.
std::string PadFor(const std::string& measured) {
  size_t length = measured.size() > 78 ? 78 : measured.size();
  return std::string(static_cast<size_t>(RoundHalfEven((80.0 - static_cast<double>(length)) / 2)), ' ');
}

void ShowCentred(const std::string& shown, const std::string& measured, int fg, int newline) {
  if (gDoor.Caller.AnsiOn) {
    PrintText(shown, fg, 0, 0, 0, 0, 0, newline, 1, 0, 1);
  } else {
    PrintText(PadFor(measured) + shown, fg, 0, 0, 0, 0, 0, newline, 0, 0, 1);
  }
}

void Farewell() {
  const CallerRecord& rec = gDoor.Caller;
  NewLines(1);
  ShowCentred("Thank you for using ^" + gDoor.GameTitle + "^", "Thank you for using " + gDoor.GameTitle, 14, 1);
  NewLines(1);
  std::string bbs = Trim(rec.BbsName);
  ShowCentred("Please wait while |" + bbs + "| reloads.", "Please wait while " + bbs + " RELOADS.", 11, 0);
  PrintText(" ", 15, 0, 0, 0, 0, 0, 1, 0, 0, 0);
}

}  // namespace

void ExitDoor(const std::string& mode) {
  DoorState& d = gDoor;
  d.Exiting = true;  // a carrier loss from here on does not start a second exit
  CloseConfigFile();
  if (ParseCommandTail(d.CommandLine).localRun) {
    PcScreen& s = LocalScreen();
    ScreenWrite(s, "", true);
    ScreenWrite(s, "Returning you to DOS", true);
  } else {
    if (ToUpper(mode) == "Y") Farewell();
    if (d.Caller.DropFileKind != DropKind::kNone) {
      WriteDropFile(d.Caller);
    } else {
      ShowErrorScreen("Error writing System File!!");
      ConsoleRefresh();
      Delay(4);
    }
  }
  if (d.CommOpened) {
    CloseComm();
    d.CommOpened = false;
  }
  ConsoleRefresh();
  EndDoorProgram(0);
}
