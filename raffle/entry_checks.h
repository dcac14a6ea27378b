// The entry checks of a visit, with their refusal screens.
#pragma once

#include "raffle/game.h"

// On a refusal (door locked, no tickets left, the day's entries used up) shows its
// messages and ends the visit through ExitDoor; otherwise counts the day's entry in
// `game` and sets the caller's allowance. A malformed extra.dat or lock date throws
// DataFileError.
void CheckEntry(RaffleGame& game);
