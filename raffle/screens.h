// The door's screens: a display file chosen by the colour setting, with the round's live
// values written over it.
#pragma once

#include <optional>
#include <string>

#include "raffle/game.h"

// The title with the version, then a pause; a "-1" answer ends the visit.
void ShowTitle();
// The main menu with its five values.
void ShowMainMenu(const RaffleGame& game);
// The main menu's key: one key, not shown, from the prompt's place at row 22; nullopt
// when none came within `timeout` seconds.
std::optional<std::string> ReadMenuKey(int timeout);
// One value of the main menu, written into its field at column 57 of `row` (2-6).
void ShowMenuValue(const RaffleGame& game, int row);
// A league board's line of the main menu: the league's tickets left.
void ShowLeagueMenuLines(const RaffleGame& game);
// Key L: the last round's winners on the screen for the number of prizes, then a pause
// (a "-1" answer ends the visit). Nothing for a number of prizes other than 1-3. On a
// league board, once the league has drawn a round, the league's.
void ShowLastWinners(const RaffleGame& game);
// Key V: this round's prizes, the same way.
void ShowPrizes(const RaffleGame& game);
// Key H: help.asc in both modes, then a pause whose answer is not looked at.
void ShowHelp();
// Key Q, after the save: the goodbye screen, a pause, and the end of the visit.
[[noreturn]] void ShowGoodbye();
