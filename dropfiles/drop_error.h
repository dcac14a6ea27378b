// How the drop-file code fails. It throws DropFileError; the door's error trap turns it
// into the door's own end: the error report (error number, location, LINTEL.ERR line and
// the sysop's line on standard error) or one of the quiet ends below.
#pragma once

#include <functional>
#include <optional>

#include "common/failure_story.h"
#include "platform/errors.h"

// How the door ends on the failure.
enum class DropFileEnd {
  kReport,        // the error report of `number` at `location`
  kMissingFile,   // "Error reading System File!!" for 3 seconds, then the report
  kNoPcboardSys,  // "Error reading PCBOARD.SYS" for 4 seconds, then a quiet end (exit 1, nothing logged)
  kNoCaller,      // the BBS has no caller on the node: a quiet end at once
};

struct DropFileError {
  int number = 0;    // of the error reporter's table (5, 13, 53, 62, 63)
  int location = 0;  // the reader's location number
  FailureStory story{};  // empty: told as the failure of the drop file itself
  std::optional<PlatformError> cause{};  // the system's failure behind it, told with its own number
  DropFileEnd end = DropFileEnd::kReport;
};

// Throws the error `number` at `location`, told by `story`.
[[noreturn]] void RaiseDropFileError(int number, int location, const FailureStory& story = {});

// Runs `step`; a DropFileError in it without a story is told as `story`, and a platform
// error becomes a DropFileError told as `story` with the platform error as its cause.
void TellDropFailuresAs(const FailureStory& story, const std::function<void()>& step);
