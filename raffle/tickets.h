// The G key of the main menu.
#pragma once

#include "raffle/game.h"

// "No Tries Left!!" for 4 seconds when the allowance is used; otherwise a ticket, its
// message, a pause, and the menu's tickets left and tickets still to take rewritten in
// place. Ends the visit on a "-1" answer (the ticket stays only in temptick.dat).
void TakeTicket(RaffleGame& game);
