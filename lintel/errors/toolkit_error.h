// The toolkit's errors: a failure throws ToolkitError with an error number of the table
// below and a location number; the trap (error_trap.h) hands it to the error reporter.
// The door ends, normally or not, by throwing DoorProgramEnd (EndDoorProgram).
#pragma once

#include <functional>
#include <string>

#include "common/failure_story.h"

struct PlatformError;

// The table's text for an error number ("Undefined error" for numbers not in it).
std::string ErrorText(int number);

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
