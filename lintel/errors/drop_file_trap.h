// How the door ends on a failure of the drop-file code: with the same screens, error
// numbers, locations, LINTEL.ERR lines and sysop's lines as a failure of its own.
#pragma once

#include <functional>

#include "dropfiles/drop_error.h"

// kReport raises the toolkit error (so a TellFailuresAs around it still tells a failure
// that has no story of its own); a cause is told as TellFailuresAs tells a platform error.
// kMissingFile ends as FileExists does. kNoPcboardSys shows "Error reading PCBOARD.SYS"
// (a bell, 12 on 0) for 4 seconds and kNoCaller nothing; both note the story for the
// sysop's line and end with exit status 1 (kFatalEndStatus), logging nothing.
[[noreturn]] void EndOnDropFileError(const DropFileError& e);

// Runs `step`; a DropFileError in it ends the door through EndOnDropFileError.
void TrapDropFileErrors(const std::function<void()>& step);
