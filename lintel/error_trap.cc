#include "lintel/error_trap.h"

#include <cerrno>
#include <exception>
#include <new>

#include "lintel/error_reporter.h"
#include "platform/errors.h"
#include "platform/signals.h"

void RaiseError(int number, int location) { throw ToolkitError{number, location}; }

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

namespace {

int NumberOf(const PlatformError& e) { return e.code != 0 ? e.code : ErrorNumberForErrno(e.err); }

}  // namespace

int RunUnderTrap(const std::function<void()>& body) {
  int exitCode = 0;
  try {
    try {
      body();
    } catch (const ToolkitError& e) {
      ReportError(e.number, e.location);
    } catch (const PlatformError& e) {
      ReportError(NumberOf(e), 0);
    } catch (const std::bad_alloc&) {
      ReportError(7, 0);
    } catch (const std::exception&) {
      // A fault of the program itself: still reported and ended like any other failure,
      // so the terminal and the line are given back.
      ReportError(5, 0);
    }
  } catch (const DoorProgramEnd& end) {
    exitCode = end.exitCode;
  }
  RestoreTerminalAndLine();
  return exitCode;
}
