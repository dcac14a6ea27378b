#include "lintel/lifecycle/door_exit.h"

#include "common/text.h"
#include "dropfiles/drop_files.h"
#include "lintel/lifecycle/door_config.h"
#include "lintel/state/door_state.h"
#include "lintel/errors/drop_file_trap.h"
#include "lintel/errors/error_reporter.h"
#include "lintel/errors/error_trap.h"
#include "lintel/errors/fatal_end.h"
#include "lintel/output/text_output.h"
#include "platform/console.h"
#include "platform/serial.h"

namespace {

// Blanks that centre `measured` on the 80-column line of a caller without ANSI: a text
// longer than 78 counts as 78, and a half goes to the even neighbour.
std::string PadFor(const std::string& measured) {
  size_t length = measured.size() > 78 ? 78 : measured.size();
  return std::string(static_cast<size_t>(RoundHalfEven((80.0 - static_cast<double>(length)) / 2)), ' ');
}

// Centred, colour codes on: placed for ANSI callers, led by blanks for the others.
void ShowCentred(const std::string& shown, const std::string& measured, TextOptions options) {
  options.colorCodes = true;
  if (gDoor.Caller.AnsiOn) {
    options.center = true;
    PrintText(shown, options);
  } else {
    PrintText(PadFor(measured) + shown, options);
  }
}

void Farewell() {
  const CallerRecord& rec = gDoor.Caller;
  NewLines(1);
  ShowCentred("Thank you for using ^" + gDoor.GameTitle + "^", "Thank you for using " + gDoor.GameTitle,
              {.fg = kYellow, .newline = true});
  NewLines(1);
  std::string bbs = Trim(rec.BbsName);
  ShowCentred("Please wait while |" + bbs + "| reloads.", "Please wait while " + bbs + " RELOADS.",
              {.fg = kBrightCyan});
  PrintText(" ", {.fg = kBrightWhite, .newline = true});
}

}  // namespace

void ExitDoor(Goodbye goodbye) {
  DoorState& d = gDoor;
  d.Exiting = true;  // a carrier loss from here on does not start a second exit
  CloseConfigFile();
  if (d.Command.localRun) {
    PcScreen& s = LocalScreen();
    ScreenWrite(s, "", true);
    ScreenWrite(s, "Returning you to DOS", true);
  } else {
    if (goodbye == Goodbye::kFarewell) Farewell();
    if (d.Caller.DropFileKind != DropKind::kNone) {
      TellFailuresAs({.what = "cannot write back the drop file", .file = d.Caller.DropFilePath},
                     [&] { TrapDropFileErrors([&] { WriteDropFile(d.Caller); }); });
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
  // A visit ended by a failure the sysop was told of is no visit: the BBS and the sysop's
  // scripts see it in the exit code.
  EndDoorProgram(PendingFatalEnd() ? kFatalEndStatus : 0);
}
