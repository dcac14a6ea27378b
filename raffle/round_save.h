// The save of a visit into the round's files, applied to the files as they stand under the
// round's lock, so that callers on other nodes who save at the same moment lose nothing.
// With one node every value written is the one the visit computed.
#pragma once

#include <string_view>

#include "raffle/game.h"

// Under the round's lock reads tickleft.dat and the caller's players.dat record as they
// are now, then writes in this order:
//   - the caller's record, found again by name (appended when gone): the tickets held
//     now plus the visit's tickets; the entries of the day counted on from the stored
//     count when the record is dated `game.entryDate`, else 1; dated `today`;
//   - tickleft.dat: the lower of its value now and totalTickets, less the visit's tickets;
//   - the visit's tickets appended to sold.dat as one block.
// Every read comes before the first write: a file that cannot be read throws
// DataFileError and nothing is written. The writes are one step: a file that cannot be
// written (a full disk, a read-only folder) throws DataFileError with every file as it was.
void SaveVisit(const RaffleGame& game, std::string_view today);
