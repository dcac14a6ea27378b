// The door program's entry: --help and --version, the status report, or a caller's visit.
#include <cstdio>
#include <exception>

#include "lintel/errors/toolkit_error.h"
#include "lintel/state/door_command.h"
#include "platform/door_owner.h"
#include "platform/errors.h"
#include "platform/system_log.h"
#include "raffle/status_report.h"
#include "raffle/usage.h"
#include "raffle/visit.h"

int main(int argc, char** argv) {
  try {
    switch (InfoRequestOf(argc, argv)) {
      case InfoRequest::kHelp:
        std::fputs(UsageText().c_str(), stdout);
        return 0;
      case InfoRequest::kVersion:
        std::fputs(VersionText().c_str(), stdout);
        return 0;
      case InfoRequest::kNone:
        break;
    }
    DoorCommand command = ParseDoorCommand(CommandWords(argc, argv));
    try {
      EnterDoorDirectoryAsOwner();
    } catch (const PlatformError& e) {
      SystemLogError("raffle", e.message);
      throw;
    }
    if (command.statusReport) return RunStatusReport();
    RunVisit(command);
  } catch (const std::exception& e) {
    // Outside a visit's trap: the command line, the status report's start. The platform's
    // and the round's files' failures are ProgramErrors, and told as one.
    std::fprintf(stderr, "raffle: %s\n", e.what());
    return kFatalEndStatus;
  }
}
