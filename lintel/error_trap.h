// The toolkit error trap. A toolkit failure throws ToolkitError with an error number of
// the error reporter's table and a location number; the one trap around the door hands it
// to ReportError. Every normal or fatal end of the door program goes through
// EndDoorProgram, so the line and the terminal are restored on every way out.
#pragma once

#include <functional>

struct ToolkitError {
  int number = 0;
  int location = 0;
};

[[noreturn]] void RaiseError(int number, int location);

// Error number of the table for a failing system call (ENOENT 53, ENOSPC 61, EACCES 70, ...).
int ErrorNumberForErrno(int err);

// Thrown to end the program; caught only by RunUnderTrap.
struct DoorProgramEnd {
  int exitCode = 0;
};
[[noreturn]] void EndDoorProgram(int exitCode = 0);

// Runs `body` under the trap: ToolkitError and PlatformError go to ReportError (the
// latter with its mapped number and location 0); DoorProgramEnd ends quietly. The line
// and the terminal are restored whatever happens. Returns the exit code.
int RunUnderTrap(const std::function<void()>& body);
