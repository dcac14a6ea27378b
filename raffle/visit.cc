/*
 * Runs one caller's visit from door start-up to process exit. The config and the screen files are
 * checked before the caller is asked anything; then the round is loaded, entry is checked and
 * MainLoop takes over until the visit ends. One RaffleGame carries the round, the caller's record
 * and the tickets taken through these steps, and only the Q key hands it to the save. A
 * DataFileError from any step after the door's start is handled in Visit.
 */
#include "raffle/visit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/data_file.h"
#include "common/raffle_log.h"
#include "common/round_lock.h"
#include "common/text.h"
#include "common/tickets_left.h"
#include "common/version.h"
#include "lintel/lifecycle/door_exit.h"
#include "lintel/lifecycle/door_config.h"
#include "lintel/lifecycle/door_init.h"
#include "lintel/state/door_state.h"
#include "lintel/errors/error_trap.h"
#include "lintel/input/read_input.h"
#include "lintel/output/text_output.h"
#include "lintel/sysop/sysop_keys.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/random.h"
#include "raffle/bad_files.h"
#include "raffle/entry_checks.h"
#include "raffle/game.h"
#include "raffle/league_notice.h"
#include "raffle/league_visit.h"
#include "raffle/save.h"
#include "raffle/screen_layout.h"
#include "raffle/screens.h"
#include "raffle/tickets.h"
#include "term/pc_colors.h"

namespace {

// Seconds without a key before the line watch ends the call, and the seconds the caller
// has for the colour question and for each key of the main menu: the same wait.
constexpr int16_t kKeyboardTimeout = 240;
constexpr int kAnswerTimeout = kKeyboardTimeout;

// Gathers the whole list before ending the visit, so that several missing files are told at once.
void CheckScreenFiles(const RaffleConfig& config) {
  std::vector<std::string> missing;
  for (const std::string& file : VisitScreenFiles(config))
    if (!PathExists(file)) missing.push_back(file);
  if (!missing.empty()) EndVisitOnMissingScreens(missing);
}

// A test run at the sysop's keyboard names its caller; a line that ends without a name
// keeps the local run's own.
void AskLocalName() {
  PcScreen& screen = LocalScreen();
  ScreenSetColor(screen, kGrey, kBlack);
  ScreenWrite(screen, "Logon Name (Real Name): ", false);
  ConsoleRefresh();
  std::optional<std::string> line = ReadLocalLine();
  // Trim serves the test alone: the line is stored as typed, and Visit passes it through GameName
  // next.
  if (line && !Trim(*line).empty()) gDoor.Caller.FullName = *line;
}

void AskColour() {
  // C or M in either case returns and no answer ends the visit; any other answer, an empty one
  // included, clears the screen and asks again.
  for (;;) {
    gDoor.Caller.AnsiOn = true;
    ClearScreen();
    PrintText("Welcome to Brindle Raffle!!", {.fg = kBrightWhite, .row = 1, .col = 1});
    std::optional<std::string> choice = ReadInput({.maxLength = 1,
                                                   .timeout = kAnswerTimeout,
                                                   .stopAtMax = true,
                                                   .echo = false,
                                                   .echoFg = kGrey,
                                                   .prompt = "Select [C]olor or [M]ono",
                                                   .promptFg = kBrightWhite,
                                                   .promptRow = 2,
                                                   .promptCol = 1});
    if (!choice) ExitDoor(Goodbye::kSilent);
    std::string answer = ToUpper(*choice);
    if (answer == "C" || answer == "M") {
      gDoor.Caller.ColorOn = answer == "C";
      return;
    }
  }
}

void LoadRound(RaffleGame& game) {
  const std::string& name = gDoor.Caller.FullName;
  {
    // The round as one moment (a change another node was stopped in the middle of is
    // finished first), and the log appended in turn with the draw's block. A read-only
    // door directory has no lock to take, and nothing of the round can change there.
    RoundLockHeld held(true);
    // Taken once the lock is held, so a wait for another node does not date the entry too early.
    ClockTime now = Now();
    AppendToLog(VisitLogEntry(name, DateText(now), TimeText(now), gDoor.Caller.NodeNumber));
    game.winners = ReadWinners();
    game.league = LoadLeague(name, UtcSeconds());
    // Both branches set the tickets left. Without a league the lower figure counts: 500 in the
    // file under a total of 300 gives 300.
    if (game.league)
      UseLeagueRound(game);
    else
      game.ticketsLeft = std::min(ReadTicketsLeft(), game.config.totalTickets);
  }
  EmptyDataFile(kTempTicketsFile);

  OpenPlayersFile();
  PlayerRecord found;
  // Record numbers start at 1, so 0 or less means no record. `playersSeen` lets the save of a new
  // caller search just the records added since this look.
  game.playerRecordNumber = FindPlayerRecord(name, found, kPlayersFile, 1, &game.playersSeen);
  game.playerKnown = game.playerRecordNumber > 0;
  if (game.playerKnown) {
    game.player = found;
  } else {
    // A new caller's record exists only in memory until SaveVisit appends it.
    game.player.entriesToday = 1;
    game.player.lastDate = DateText(Now());
    game.player.ticketsHeld = 0;
  }
  // A found record carries the name in its stored form; ticket issue and the save work from the
  // caller's own, so it is put back last.
  game.player.name = name;
}

[[noreturn]] void MainLoop(RaffleGame& game) {
  bool redraw = true;
  for (;;) {
    // G rewrites its own values in place and an unknown key changes nothing, so both skip the full
    // redraw; the flag is set again on each pass for the other keys.
    if (redraw) ShowMainMenu(game);
    redraw = true;
    std::optional<std::string> pressed = ReadMenuKey(kAnswerTimeout);
    // Leaves without SaveAndLeave, so this visit's tickets are not added to sold.dat.
    if (!pressed) ExitDoor(Goodbye::kSilent);
    std::string key = ToUpper(*pressed);
    if (key == "G") {
      TakeTicket(game);
      redraw = false;
    } else if (key == "L") {
      ShowLastWinners(game);
    } else if (key == "V") {
      ShowPrizes(game);
    } else if (key == "H") {
      ShowHelp();
    } else if (key == "T") {
      gDoor.Caller.ColorOn = !gDoor.Caller.ColorOn;
    } else if (key == "Q") {
      SaveAndLeave(game);
    } else {
      redraw = false;
    }
  }
}

void Visit() {
  gDoor.GameTitle = "Brindle Raffle!";
  gDoor.GameVersion = std::string(" v") + kShortVersion;
  gDoor.KeyboardTimeout = kKeyboardTimeout;
  InitDoor();
  CloseConfigFile();

  try {
    RaffleGame game;
    game.config = ReadRaffleConfig();
    CheckScreenFiles(game.config);
    ClearScreen();
    if (gDoor.Command.localAlone) AskLocalName();
    // Comes after the local prompt and before LoadRound, which logs this name and looks the caller
    // up by it.
    gDoor.Caller.FullName = GameName(gDoor.Caller.FullName);
    SeedRandom();
    AskColour();
    ClearScreen();
    PrintText("Loading.....", {.fg = kBrightGreen, .row = 1, .col = 1});
    LoadRound(game);
    // LoadRound has released the round's lock by now, so other nodes are not held up while this
    // caller is told.
    if (game.league) TellLeagueVoids(*game.league, gDoor.Caller.FullName);
    CheckEntry(game);
    ShowTitle();
    MainLoop(game);
  } catch (const DataFileError& e) {
    EndVisitOnBadFile(e);
  }
}

}  // namespace

void RunVisit(const DoorCommand& command) {
  gDoor.ProgramName = "raffle";
  gDoor.LocalKeyHandler = DispatchSysopKey;
  gDoor.Command = command;
  // The trap's result becomes the exit status, and main does not resume after this call.
  std::exit(RunUnderTrap(Visit));
}
