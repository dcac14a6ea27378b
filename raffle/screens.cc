/*
 * Draws display files and writes the round's live values over them, so a file has to be on screen
 * before its values are printed. The menu's values can later be rewritten alone, because each one
 * is padded to its whole field. Winners and prizes share one guard: a prize count of 0 draws
 * nothing and does not pause.
 */
#include "raffle/screens.h"

#include <string>
#include <vector>

#include "lintel/input/prompts.h"
#include "lintel/input/read_input.h"
#include "lintel/input/show_file.h"
#include "lintel/lifecycle/door_exit.h"
#include "lintel/output/text_output.h"
#include "lintel/state/door_state.h"
#include "raffle/league_screens.h"
#include "raffle/screen_layout.h"

namespace {

// Reads the colour setting at each call, so a change of ColorOn shows from the next screen drawn.
void ShowScreen(const std::string& screen, const ShowOptions& options = {}) {
  ShowFile(ScreenFile(screen, gDoor.Caller.ColorOn), options);
}

// A line of the round over a prize screen: grey on black, centred.
void Centred(const std::string& text, int row) {
  PrintText(text, {.fg = kGrey, .row = row, .col = 1, .center = true});
}

}  // namespace

void ShowTitle() {
  ClearScreen();
  ShowScreen("main");
  PrintText(gDoor.GameVersion, {.fg = kBrightWhite, .bg = kBrown, .row = 6, .col = 37});
  PressEnter();
}

void ShowMenuValue(const RaffleGame& game, int row) {
  PrintText(MenuFieldText(MenuValueText(game, row)), {.fg = kBrightWhite, .row = row, .col = kMenuValueCol});
}

void ShowLeagueMenuLines(const RaffleGame& game) {
  // Callers test `game.league` first; it is dereferenced here without a check.
  const LeagueBoard& league = *game.league;
  // The league's count as last heard, less what this visit took since.
  TicketCount left = league.view.leagueLeft - WholeTickets(static_cast<int64_t>(game.tickets.size()));
  for (const NoticeLine& line : LeagueMenuLines(league.view, left)) {
    // Centred text of a new length would leave the ends of a longer old line standing, so the row
    // is cleared first.
    ClearToEol({.row = line.row, .col = 1});
    PrintText(line.text, {.fg = line.fg, .row = line.row, .col = 1, .center = true});
  }
}

void ShowMainMenu(const RaffleGame& game) {
  ClearScreen();
  ShowScreen("main1");
  for (int row = kTicketsLeftRow; row <= kStillToTakeRow; ++row) ShowMenuValue(game, row);
  if (game.league) ShowLeagueMenuLines(game);
}

std::optional<std::string> ReadMenuKey(int timeout) {
  return ReadInput({.maxLength = 1,
                    .timeout = timeout,
                    .stopAtMax = true,
                    .echo = false,
                    .echoFg = kBlack,
                    .promptFg = kBlack,
                    .promptRow = 22,
                    .promptCol = 1});
}

void ShowLastWinners(const RaffleGame& game) {
  int n = PrizeScreenCount(game.config);
  if (n == 0) return;
  ShowScreen("prize" + std::to_string(n), {.clearFirst = true});
  // Until the league has drawn a round, the last winners are the board's own.
  std::vector<NoticeLine> league;
  if (game.league) league = LeagueWinnerLines(game.league->view, n);
  // Prizes sit 6 rows apart: with n = 3 the winners land on rows 8, 14 and 20.
  if (league.empty())
    for (int k = 0; k < n; ++k) Centred(WinnerLineText(game.winners[k]), 8 + 6 * k);
  for (const NoticeLine& line : league) PrintText(line.text, {.fg = line.fg, .row = line.row, .col = 1, .center = true});
  PressEnter();
}

void ShowPrizes(const RaffleGame& game) {
  int n = PrizeScreenCount(game.config);
  if (n == 0) return;
  ShowScreen("prize-" + std::to_string(n), {.clearFirst = true});
  // Three lines a prize, from row 7 + 6k: the second prize (k = 1) fills rows 13 to 15.
  for (int k = 0; k < n; ++k)
    for (int line = 0; line < 3; ++line) Centred(game.config.prizeLines[k][line], 7 + 6 * k + line);
  PressEnter();
}

void ShowHelp() {
  ClearScreen();
  ShowFile("help.asc");
  PressEnter();
}

void ShowGoodbye() {
  ClearScreen();
  ShowScreen("goodbye");
  PressEnter();
  ClearScreen();
  // Must not return, since ShowGoodbye is declared [[noreturn]].
  ExitDoor(Goodbye::kFarewell);
}
