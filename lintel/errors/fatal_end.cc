#include "lintel/errors/fatal_end.h"

#include <cstdio>

#include "common/line_end_check.h"
#include "lintel/state/door_state.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/serial.h"
#include "platform/system_log.h"

namespace {

// Standard error reaches the caller: /FD hands the caller over the standard descriptors
// (a BBS may give the door its connection as standard error too), and a terminal or socket
// can be the caller's line in any mode.
bool StandardErrorIsTheCaller() {
  if (gDoor.Command.useFossil && !gDoor.Command.localRun) return true;
  return StandardErrorIsCallerLine();
}

// With no system log listening, the sysop's line stays in the door directory, where the
// BBS cannot discard it as it may the door's standard error. A file that cannot be written
// leaves nothing further to try.
void KeepFatalEndLine(const std::string& program, const FatalEnd& end) {
  ClockTime now = Now();
  try {
    AppendLogLines(FatalEndLogFile(program),
                   DateText(now) + " " + TimeText(now) + " " + program + ": " + FatalEndText(end) + "\r\n");
  } catch (const DataFileError&) {
  }
}

}  // namespace

std::string FatalEndLogFile(const std::string& program) { return program + "-errors.log"; }

std::string FatalEndText(const FatalEnd& end) {
  const FailureStory& s = end.story;
  std::string head = s.what;
  if (!s.file.empty()) head += (head.empty() ? "" : " ") + s.file;
  std::string text = head.empty() ? "" : head + ": ";
  text += s.reason;
  if (end.number != 0) text += " (error " + std::to_string(end.number) + ")";
  if (end.logged) text += "; logged in LINTEL.ERR";
  return text;
}

std::string FatalEndLine(const std::string& program, const FatalEnd& end) {
  return program + ": " + FatalEndText(end) + "\n";
}

void NoteFatalEnd(const FatalEnd& end) {
  if (!gDoor.PendingFatalEnd) gDoor.PendingFatalEnd = end;
}

std::optional<FatalEnd> PendingFatalEnd() { return gDoor.PendingFatalEnd; }

void TellFatalEnd() {
  if (!gDoor.PendingFatalEnd) return;
  FatalEnd end = *gDoor.PendingFatalEnd;
  gDoor.PendingFatalEnd.reset();
  std::string program = gDoor.ProgramName.empty() ? "door" : gDoor.ProgramName;
  if (!SystemLogError(program, FatalEndText(end))) KeepFatalEndLine(program, end);
  if (StandardErrorIsTheCaller()) return;
  std::fputs(FatalEndLine(program, end).c_str(), stderr);
  std::fflush(stderr);
}
