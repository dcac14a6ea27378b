/*
 * Decides at the start of a visit whether the caller may go on, and shows the refusal if not. A
 * league board is tested against the league's sale state, another board by DecideEntry; both count
 * the day's entry. Only a caller who passes gets the entry date and the allowance set in the game.
 */
#include "raffle/entry_checks.h"

#include <string>
#include <vector>

#include "league/league_door.h"
#include "lintel/input/prompts.h"
#include "lintel/lifecycle/door_exit.h"
#include "lintel/output/text_output.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "raffle/entry_rules.h"
#include "raffle/league_screens.h"

namespace {

// Centred on its row, with a bell.
void Message(const std::string& text, TextOptions options) {
  // These three override whatever the caller of Message set in `options`.
  options.bell = true;
  options.col = 1;
  options.center = true;
  PrintText(text, options);
}

[[noreturn]] void RefuseWithPause(const std::vector<NoticeLine>& lines) {
  ClearScreen();
  for (const NoticeLine& line : lines) Message(line.text, {.fg = line.fg, .row = line.row});
  PressEnter();
  ExitDoor(Goodbye::kSilent);  // whatever the answer
}

[[noreturn]] void RefuseWithPause(const std::string& first, const std::string& second) {
  RefuseWithPause({{first, kYellow, 2}, {second, kYellow, 3}});
}

// A league board sells only while the league's round is open and its blocks hold tickets.
void CheckLeagueSale(const LeagueBoard& league) {
  LeagueSale sale = SaleState(league.state, league.now);
  if (sale != LeagueSale::kOpen) RefuseWithPause(LeagueRefusalLines(sale, league.view));
}

}  // namespace

void CheckEntry(RaffleGame& game) {
  std::string today = DateText(Now());
  EntryRefusal refusal;
  if (game.league) {
    // Comes before the counting, because a closed league must not use up one of the day's entries.
    CheckLeagueSale(*game.league);
    refusal = CountDayEntry(game.config, game.playerKnown, game.player, today);
  } else {
    refusal = DecideEntry(game.config, game.ticketsLeft, game.playerKnown, game.player, today);
  }
  // The refusals need no break: RefuseWithPause and ExitDoor do not return.
  switch (refusal) {
    case EntryRefusal::kLocked:
      RefuseWithPause("Sorry, the door is locked until the", "SysOp picks the winners!!");
    case EntryRefusal::kSoldOut:
      RefuseWithPause("Sorry, there are no tickets left!!", "Check back when the door is reset!!");
    case EntryRefusal::kNoEntriesLeft:
      ClearScreen();
      Message("Sorry, you have used all your door entries today!", {.fg = kBrightRed, .blink = true, .row = 10});
      Delay(5);
      ClearScreen();
      ExitDoor(Goodbye::kFarewell);
    case EntryRefusal::kNone:
      break;
  }
  // The same text the record was dated with, so a midnight passing meanwhile cannot make the two
  // differ.
  game.entryDate = today;
  std::vector<ExtraAllowance> extra = ReadExtraAllowances();
  // The configured count is both read and replaced here, so it must hold the board's or the
  // league's figure beforehand.
  game.config.ticketsPerPlayer = game.league ? LeagueAllowanceFor(game.config.ticketsPerPlayer, extra, game.player.name)
                                             : AllowanceFor(game.config.ticketsPerPlayer, extra, game.player.name);
}
