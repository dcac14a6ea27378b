// The door program's entry: --help and --version, the status report, or a caller's visit.
#include <cstdio>
#include <exception>

#include "lintel/state/door_command.h"
#include "platform/errors.h"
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
    if (command.statusReport) return RunStatusReport();
    RunVisit(command);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "raffle: %s\n", e.what());
  } catch (const PlatformError& e) {
    std::fprintf(stderr, "raffle: %s\n", e.message.c_str());
  } catch (...) {
    std::fputs("raffle: ended by an unexpected failure\n", stderr);
  }
  return 0;  // the status report's end: its failures are told, and the event goes on
}
