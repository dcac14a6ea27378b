/*
 * Ends a visit over an unusable file along one path. Each public ending turns its problem into a
 * story, an error number and a location and passes them to EndVisit, which does not return. That
 * tells the caller first, then the sysop on the local screen if it is on, then the error log, and
 * leaves through ExitDoor.
 */
#include "raffle/bad_files.h"

#include "lintel/lifecycle/door_exit.h"
#include "lintel/state/door_state.h"
#include "lintel/errors/error_reporter.h"
#include "lintel/errors/error_trap.h"
#include "lintel/errors/fatal_end.h"
#include "lintel/output/text_output.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "term/pc_colors.h"

namespace {

constexpr int kLineWidth = 78;

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

[[noreturn]] void EndVisit(const std::string& story, int number, int location,
                           const char* callerText = "Sorry, the raffle cannot open right now.",
                           const char* sysopWhat = "the raffle cannot open") {
  ClearScreen();
  // Line ends too, for a caller whose terminal takes no positions.
  PrintText(callerText, {.fg = kYellow, .row = 10, .col = 1, .newline = true, .center = true});
  PrintText("The SysOp has been told.", {.fg = kYellow, .row = 11, .col = 1, .newline = true, .center = true});
  FlushLine();  // the caller is told before the sysop and the pause

  if (gDoor.Caller.LocalScreenOn) {
    PcScreen& screen = LocalScreen();
    int row = 14;
    ScreenSetColor(screen, kBrightRed, kBlack);
    ScreenSetCursor(screen, row++, 2);
    ScreenWrite(screen, "SysOp: the raffle cannot run:", false);
    ScreenSetColor(screen, kBrightWhite, kBlack);
    // The heading takes row 14, which leaves rows 15 to 23: a story of more than nine lines is cut
    // here, while NoteFatalEnd still gets it whole.
    for (const std::string& line : SysopProblemLines(story)) {
      if (row > 23) break;
      ScreenSetCursor(screen, row++, 2);
      ScreenWrite(screen, line, false);
    }
    ConsoleRefresh();
  }
  // Logged before the note, which carries whether the log line was written.
  bool logged = AppendErrorLog(number, location);
  NoteFatalEnd({.story = {.what = sysopWhat, .reason = story}, .number = number, .logged = logged});
  ConsoleWait(2);
  ExitDoor(Goodbye::kSilent);
}

}  // namespace

std::vector<std::string> SysopProblemLines(const std::string& story) {
  std::vector<std::string> lines;
  std::string rest = story;
  while (rest.size() > kLineWidth) {
    // The search starts at index 78, so a blank right after 78 characters still gives a full line.
    // Without a usable blank the word is split at 78.
    size_t cut = rest.rfind(' ', kLineWidth);
    if (cut == std::string::npos || cut == 0) cut = kLineWidth;
    lines.push_back(rest.substr(0, cut));
    rest.erase(0, cut);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  }
  lines.push_back(rest);
  return lines;
}

// The first match wins. The 62 hangs on the wording of `problem`: a text with another ending gives
// 13.
int ErrorNumberOfProblem(const DataFileError& e) {
  if (e.missing) return 53;
  if (e.systemError != 0) return ErrorNumberForErrno(e.systemError);
  if (EndsWith(e.problem, " is missing")) return 62;
  return 13;
}

void EndVisitOnBadFile(const DataFileError& e) { EndVisit(e.what(), ErrorNumberOfProblem(e), e.line); }

void EndVisitOnFailedSave(const DataFileError& e) {
  EndVisit(e.what(), ErrorNumberOfProblem(e), e.line, "Sorry, this visit's tickets could not be saved.",
           "the visit's tickets could not be saved");
}

void EndVisitOnMissingScreens(const std::vector<std::string>& files) {
  std::string story = "display file";
  if (files.size() > 1) story += "s";
  // Files A and B give "display files A, B are missing from the door directory".
  for (size_t i = 0; i < files.size(); ++i) story += (i ? ", " : " ") + files[i];
  story += files.size() > 1 ? " are missing from the door directory" : " is missing from the door directory";
  EndVisit(story, 53, 0);
}
