#include "lintel/errors/error_trap.h"

#include <exception>
#include <new>

#include "lintel/errors/drop_file_trap.h"
#include "lintel/errors/error_reporter.h"
#include "platform/errors.h"
#include "platform/serial.h"
#include "platform/signals.h"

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
