// drawdesk: the sysop's utility. With no command, the menu, run in the door directory on
// a terminal or with piped input and output: exit code 0 after QUIT or at the end of
// input, 1 after a file error. The commands draw, reset and status (drawdesk --help) ask
// nothing and end with 0, 1 or 2.
#include <iostream>
#include <string>
#include <vector>

#include "common/data_file.h"
#include "common/raffle_config.h"
#include "drawdesk/command_line.h"
#include "drawdesk/commands.h"
#include "drawdesk/desk_console.h"
#include "drawdesk/league_commands.h"
#include "drawdesk/menu.h"
#include "platform/door_owner.h"
#include "platform/errors.h"
#include "platform/random.h"
#include "platform/system_log.h"

namespace {

// A failure that ends the utility: on standard error for the sysop at the terminal (or the
// cron job's mail), and in the system log under "drawdesk" as a door's fatal end is.
int Fail(const std::string& message) {
  DeskStop();
  std::cerr << "drawdesk: " << message << "\n";
  SystemLogError("drawdesk", message);
  return 1;
}

int RunMenu() {
  DeskStart();
  DeskPrintLine("Reading SYSOP.CFG file....");
  DeskShow();
  ReadRaffleConfig();
  RunMainMenu();
  DeskStop();
  return 0;
}

int Run(const DeskCommand& command) {
  try {
    if (!command.dir.empty()) EnterDoorDirectory(command.dir);
    EnterDoorDirectoryAsOwner();
    CheckDoorDirectory();  // before anything is opened or made there
    SeedRandom();
    if (command.action == DeskAction::kMenu) return RunMenu();
    DeskStartSilent();
    if (command.action == DeskAction::kLeague)
      return RunLeagueCommand(command.leagueWords, {.out = std::cout, .err = std::cerr});
    return RunDeskCommand(command.action, {.out = std::cout, .err = std::cerr});
  } catch (const InputEnded&) {
    // The end of a piped script: leave as QUIT would.
    DeskStop();
    return 0;
  } catch (const ProgramError& e) {
    return Fail(e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Read before anything else is touched: help, version and a wrong word open no file
  // and no console.
  DeskCommand command = ParseDeskCommand(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.action) {
    case DeskAction::kHelp:
      std::cout << DeskUsageText();
      return 0;
    case DeskAction::kVersion:
      std::cout << DeskVersionText();
      return 0;
    case DeskAction::kUsageError:
      std::cerr << DeskUsageErrorText(command.error);
      return 1;
    default:
      return Run(command);
  }
}
