// The door program's entry: --help and --version, the status report, or a caller's visit.
#include <cstdio>
#include <exception>

#include "lintel/door_init.h"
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
    if (IsStatusCommand(CommandTail(argc, argv))) return RunStatusReport();
    RunVisit(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "raffle: %s\n", e.what());
  } catch (const PlatformError& e) {
    std::fprintf(stderr, "raffle: %s\n", e.message.c_str());
  } catch (...) {
    std::fputs("raffle: ended by an unexpected failure\n", stderr);
  }
  return 0;  // BBS packages read the exit code; the door always ends with 0
}
