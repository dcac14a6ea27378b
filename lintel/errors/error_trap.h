// The toolkit error trap. A toolkit failure throws ToolkitError with an error number of
// the error reporter's table and a location number; the one trap around the door hands it
// to ReportError. Every normal or fatal end of the door program goes through
// EndDoorProgram, so the line and the terminal are restored on every way out.
#pragma once

#include <functional>

#include "lintel/errors/fatal_end.h"

struct PlatformError;

struct ToolkitError {
  int number = 0;
  int location = 0;
  FailureStory story{};  // for the sysop's stderr line; empty: told by the error number alone
};

// `story` tells what failed, e.g. RaiseError(53, 10, {.what = "cannot read ...", .file = path}).
[[noreturn]] void RaiseError(int number, int location, const FailureStory& story = {});

// Runs `step`; a toolkit error in it without a story of its own is told as `story`, and a
// platform error becomes a toolkit error (its number, location 0) told as `story` with the
// platform error's file (when it names one) and the system's reason.
void TellFailuresAs(const FailureStory& story, const std::function<void()>& step);

// Error number of the table for a failing system call: ENOENT 53 "File not found";
// ENOSPC, EFBIG, EDQUOT 61 "Disk Full"; EACCES, EPERM, EROFS 70 "Permission denied";
// EIO 57 "Device I/O Error"; ENOTDIR 76 "Path not found"; EEXIST 58 "File Already
// Exists"; ENAMETOOLONG, EINVAL 64 "Bad file name"; ENXIO, ENODEV, EBUSY 68 "Device
// unavailable"; ENOMEM 7 "Out of Memory"; anything else 75 "Path/File access error".
// Reading past the end of a file is not a system-call failure: readers raise 62 themselves.
int ErrorNumberForErrno(int err);
// A platform failure's number: its own code when it has one, else its errno's.
int ErrorNumberOf(const PlatformError& e);

// The exit status of a fatal end (a configuration failure, a refused line, the error
// trap), so that the BBS and the sysop's scripts can tell it from a visit, which ends 0.
constexpr int kFatalEndStatus = 1;

// Thrown to end the program; caught only by RunUnderTrap.
struct DoorProgramEnd {
  int exitCode = 0;
};
[[noreturn]] void EndDoorProgram(int exitCode = 0);

// Runs `body` under the trap: a drop-file failure ends as EndOnDropFileError makes it;
// ToolkitError and PlatformError go to ReportError (the latter with its own code when it
// has one, else its mapped errno, and location 0); std::bad_alloc goes as 7 and any other
// std::exception as 5; DoorProgramEnd ends quietly. The line and the terminal are restored whatever happens, and then the fatal
// end noted on the way, if any, is told on standard error. Returns the exit code.
int RunUnderTrap(const std::function<void()>& body);
