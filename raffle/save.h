// The Q key of the main menu.
#pragma once

#include "raffle/game.h"

// Clears the screen, saves the visit with hang-ups held (a save is whole or not at all),
// then the goodbye screen ends the visit. A round file that cannot be read throws
// DataFileError, with nothing saved.
[[noreturn]] void SaveAndLeave(RaffleGame& game);
