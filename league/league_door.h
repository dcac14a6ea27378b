// What the door asks of the league: may this board sell now, how many tickets it has
// left, a ticket number taken from its blocks, the league's last result, and the tickets
// a caller is to be told are void. Pure functions over league.dat's state, plus the
// commits the door makes under the round's lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/round_journal.h"
#include "common/ticket_lines.h"
#include "league/league_state.h"
#include "platform/files.h"

enum class LeagueSale {
  kOpen,        // a league round is open and this board has numbers left in its blocks
  kNoRound,     // no league round is open (none yet, or the last one has its result)
  kBlocksUsed,  // the round is open but this board's blocks are used up (asked for more)
  kClosed,      // the round has closed (its close time passed or the final sales are made)
};

// Whether the board sells at `now` (UTC seconds).
LeagueSale SaleState(const LeagueState& state, int64_t now);
// Numbers granted to this board and not yet taken.
int64_t BoardTicketsLeft(const LeagueState& state);
// The league's tickets left as last told by the hub (state.leagueLeft).
int64_t LeagueTicketsLeft(const LeagueState& state);
// A round whose close plus the grace has passed at `now` without its result.
bool ResultOverdue(const LeagueState& state, int64_t now);
// True when the last result received is of the current round (the round is over).
bool RoundDrawn(const LeagueState& state);

// Takes up to `count` numbers from the blocks, lowest first (fewer when fewer are left),
// and raises state.used by as many. Their codes: league/ticket_code.h.
std::vector<int64_t> TakeNumbers(LeagueState& state, int64_t count);

// league.dat's new content staged for `change` (a rename step, after the write steps).
void StageLeagueState(RoundChange& change, FileChanges& staged, const LeagueState& state);

struct LeagueTake {
  LeagueSale sale = LeagueSale::kNoRound;  // kOpen: a number was taken
  int64_t round = 0;
  int64_t number = -1;
  std::string code;
};
// The door's G on a league board: under the round's lock, league.dat read again, one
// number taken and league.dat committed (a number taken is never taken again, even if
// the visit then ends without a save). DataFileError when a file cannot be read or written.
LeagueTake TakeLeagueTicket(int64_t now);

// At Q, under the lock the save holds: true when tickets taken in this visit of round
// `round` may still be saved into sold.dat (the board's final sales are not yet made).
bool LeagueSaveOpen(const LeagueState& state, int64_t round);

// leaguevoid.dat: tickets of this board that the league did not count (its final sales
// came too late for the draw), as sold.dat lines, kept until the caller is told.
// The caller's (by the name as sold.dat holds it); none when the file is missing.
std::vector<TicketLine> VoidTicketsOf(const std::string& name);
// leaguevoid.dat without that caller's lines, staged for `change`.
void StageVoidTicketsTold(RoundChange& change, FileChanges& staged, const std::string& name);
