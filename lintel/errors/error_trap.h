// The toolkit error trap: the one trap around the door hands a toolkit failure
// (toolkit_error.h) to ReportError. Every normal or fatal end of the door program goes
// through EndDoorProgram, so the line and the terminal are restored on every way out.
#pragma once

#include <functional>

#include "lintel/errors/toolkit_error.h"

// Runs `body` under the trap: a drop-file failure ends as EndOnDropFileError makes it;
// ToolkitError and PlatformError go to ReportError (the latter with its own code when it
// has one, else its mapped errno, and location 0); std::bad_alloc goes as 7 and any other
// std::exception as 5; DoorProgramEnd ends quietly. The line and the terminal are
// restored whatever happens, and then the fatal end noted on the way, if any, is told on
// standard error. Returns the exit code.
int RunUnderTrap(const std::function<void()>& body);
