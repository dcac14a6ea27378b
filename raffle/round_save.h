// The save of a visit into the round's files, applied to the files as they stand under the
// round's lock, so that callers on other nodes who save at the same moment lose nothing and
// the round never sells more than it has. With one node every value written is the one the
// visit computed.
#pragma once

#include <string_view>
#include <vector>

#include "common/ticket_lines.h"
#include "raffle/game.h"

struct SaveOutcome {
  std::vector<TicketLine> sold;           // the visit's tickets that stand, in the order taken
  std::vector<TicketLine> overAllowance;  // void: with them the caller would hold more than the allowance
  std::vector<TicketLine> soldOut;        // void: the round had no ticket left for them
  std::vector<TicketLine> roundClosed;    // void: their league round took no more sales
};

// Under the round's lock reads tickleft.dat and the caller's players.dat record as they
// are now (where the visit found it, else among the records added since, else anywhere,
// by the name as a record stores it). The visit's tickets stand in the order taken while
// the caller's holding stays within the visit's allowance (config.ticketsPerPlayer) and
// the round has tickets left; the rest are void. Then one commit (common/round_commit.h):
//   - the standing tickets appended to sold.dat (after the line end a whole last ticket
//     lacks; a last line cut short in a ticket throws DataFileError naming it);
//   - the caller's record written in place (appended when there is none): the tickets
//     held now plus the standing ones; the entries of the day counted on from the stored
//     count when the record is dated `game.entryDate`, else 1; dated `today`;
//   - tickleft.dat: the lower of its value now and totalTickets, less the standing
//     tickets, never below 0.
// On a league board (game.league) the tickets' numbers were taken from the board's blocks
// at G, so the round cannot run out: tickets stand while their league round still takes
// this board's sales (league.dat read again; its final sales not yet made), and within the
// allowance; tickleft.dat is neither read nor written.
// Every read comes before the first write: a file that cannot be read throws
// DataFileError and nothing is written. A file that cannot be written (a full disk, a
// read-only folder) throws DataFileError with every file as it was.
SaveOutcome SaveVisit(const RaffleGame& game, std::string_view today);
