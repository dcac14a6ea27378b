#include "raffle/screens.h"

#include <string>

#include "lintel/door_exit.h"
#include "lintel/door_state.h"
#include "lintel/prompts.h"
#include "lintel/show_file.h"
#include "lintel/text_output.h"
#include "raffle/screen_layout.h"

namespace {

void Clear() {
  int black = 0;
  ClearScreen(black);
}

void Show(std::string file, int startMode) { ShowFile(file, 0, startMode); }

void ShowScreen(const std::string& screen, int startMode) { Show(ScreenFile(screen, gDoor.Caller.ColorOn), startMode); }

// A line of the round over a prize screen: colour 7 on black, centred.
void Centred(const std::string& text, int row) { PrintText(text, 7, 0, 0, 0, row, 1, 0, 1, 0, 0); }

void PauseOrEnd() {
  PressEnter();
  if (gDoor.InputText == "-1") ExitDoor("N");
}

}  // namespace

void ShowTitle() {
  Clear();
  ShowScreen("main", 0);
  PrintText(gDoor.GameVersion, 15, 6, 0, 0, 6, 37, 0, 0, 0, 0);
  PauseOrEnd();
}

void ShowMenuValue(const RaffleGame& game, int row) {
  PrintText(MenuValueText(game, row), 15, 0, 0, 0, row, kMenuValueCol, 0, 0, 0, 0);
}

void ShowMainMenu(const RaffleGame& game) {
  Clear();
  ShowScreen("main1", 0);
  for (int row = kTicketsLeftRow; row <= kStillToTakeRow; ++row) ShowMenuValue(game, row);
}

void ShowLastWinners(const RaffleGame& game) {
  int n = PrizeScreenCount(game.config);
  if (n == 0) return;
  ShowScreen("prize" + std::to_string(n), 1);
  for (int k = 0; k < n; ++k) Centred(WinnerLineText(game.winners[k]), 8 + 6 * k);
  PauseOrEnd();
}

void ShowPrizes(const RaffleGame& game) {
  int n = PrizeScreenCount(game.config);
  if (n == 0) return;
  ShowScreen("prize-" + std::to_string(n), 1);
  for (int k = 0; k < n; ++k)
    for (int line = 0; line < 3; ++line) Centred(game.config.prizeLines[k][line], 7 + 6 * k + line);
  PauseOrEnd();
}

void ShowHelp() {
  Clear();
  Show("help.asc", 0);
  PressEnter();
}

void ShowGoodbye() {
  Clear();
  ShowScreen("goodbye", 0);
  PressEnter();
  Clear();
  ExitDoor("Y");
}
