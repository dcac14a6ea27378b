#include "lintel/errors/error_trap.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

#include "lintel/errors/drop_file_trap.h"
#include "lintel/errors/error_reporter.h"
#include "platform/errors.h"
#include "platform/serial.h"
#include "platform/signals.h"

void RaiseError(int number, int location, const FailureStory& story) {
  throw ToolkitError{number, location, story};
}

void TellFailuresAs(const FailureStory& story, const std::function<void()>& step) {
  try {
    step();
  } catch (ToolkitError& e) {
    if (e.story.what.empty() && e.story.reason.empty()) {
      FailureStory told = story;
      if (told.reason.empty()) told.reason = ErrorText(e.number);
      e.story = told;
    }
    throw;
  } catch (const PlatformError& e) {
    FailureStory told = story;
    if (!e.path.empty()) told.file = e.path;
    told.reason = e.err != 0 && e.code == 0 ? std::strerror(e.err) : e.message;
    RaiseError(ErrorNumberOf(e), 0, told);
  }
}

int ErrorNumberForErrno(int err) {
  switch (err) {
    case ENOENT: return 53;  // File not found
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return 61;  // Disk Full
    case EACCES:
    case EPERM:
    case EROFS: return 70;  // Permission denied
    case EIO: return 57;  // Device I/O Error
    case ENOTDIR: return 76;  // Path not found
    case EEXIST: return 58;  // File Already Exists
    case ENAMETOOLONG:
    case EINVAL: return 64;  // Bad file name
    case ENXIO:
    case ENODEV:
    case EBUSY: return 68;  // Device unavailable
    case ENOMEM: return 7;  // Out of Memory
    default: return 75;  // Path/File access error
  }
}

void EndDoorProgram(int exitCode) { throw DoorProgramEnd{exitCode}; }

int ErrorNumberOf(const PlatformError& e) { return e.code != 0 ? e.code : ErrorNumberForErrno(e.err); }

int RunUnderTrap(const std::function<void()>& body) {
  int exitCode = 0;
  try {
    try {
      TrapDropFileErrors(body);
    } catch (const ToolkitError& e) {
      ReportError(e.number, e.location, e.story);
    } catch (const PlatformError& e) {
      ReportError(ErrorNumberOf(e), 0, {.reason = e.message});
    } catch (const std::bad_alloc&) {
      ReportError(7, 0, {.what = "ran out of memory", .reason = ErrorText(7)});
    } catch (const std::exception& e) {
      // A fault of the program itself: still reported and ended like any other failure,
      // so the terminal and the line are given back.
      ReportError(5, 0, {.what = "ended by an unexpected failure", .reason = e.what()});
    }
  } catch (const DoorProgramEnd& end) {
    exitCode = end.exitCode;
  }
  FlushLine();  // what the caller was told before the end still reaches them
  RestoreTerminalAndLine();
  TellFatalEnd();
  return exitCode;
}
