/*
 * Turns a DropFileError thrown in a step into an end of the door: the error's kind picks a screen,
 * a silent end or a ToolkitError for the trap outside. Each of these leaves by exception.
 */
#include "lintel/errors/drop_file_trap.h"

#include "lintel/errors/error_reporter.h"
#include "lintel/errors/fatal_end.h"
#include "lintel/errors/file_exists.h"
#include "lintel/errors/toolkit_error.h"
#include "platform/console.h"
#include "term/pc_colors.h"

void EndOnDropFileError(const DropFileError& e) {
  switch (e.end) {
    case DropFileEnd::kMissingFile: ReportMissingFile(e.story.file, e.location);
    case DropFileEnd::kNoPcboardSys: {
      PcScreen& screen = LocalScreen();
      ScreenBell(screen);
      ScreenSetColor(screen, kBrightRed, kBlack);
      ScreenWrite(screen, "Error reading PCBOARD.SYS", true);
      NoteFatalEnd({.story = e.story});
      ConsoleRefresh();
      ConsoleWait(4);
      EndDoorProgram(kFatalEndStatus);
    }
    case DropFileEnd::kNoCaller:
      NoteFatalEnd({.story = e.story});
      EndDoorProgram(kFatalEndStatus);
    case DropFileEnd::kReport: break;
  }
  // The cause is thrown only to be translated: TellFailuresAs catches it and raises a
  // ToolkitError, so the lines below run only without a cause.
  if (e.cause) TellFailuresAs(e.story, [&] { throw *e.cause; });
  FailureStory story = e.story;
  // A story without a what gets no reason here, so an outer TellFailuresAs still takes it as
  // untold.
  if (!story.what.empty() && story.reason.empty()) story.reason = ErrorText(e.number);
  RaiseError(e.number, e.location, story);
}

void TrapDropFileErrors(const std::function<void()>& step) {
  try {
    step();
  } catch (const DropFileError& e) {
    EndOnDropFileError(e);
  }
}
