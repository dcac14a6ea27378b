// Main-menu answer 4: every shared file of the round back to its starting state, under
// the round's lock: raffle.log, tempwin.dat, players.dat and sold.dat empty, winner.dat
// three times Nobody / NO Ticket, tickleft.dat 0. Files are created when missing;
// sysop.cfg, raffle.cfg and the bulletins are not touched. Asks no confirmation. All or
// nothing: a file that cannot be written leaves every file as it was.
#pragma once

// The files only, no screen.
void ResetRoundFiles();

void ResetRaffle();
