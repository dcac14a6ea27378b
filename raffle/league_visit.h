// A visit on a board that plays in a league (league.cfg in the door directory): what the
// visit reads of the league at its start, and how the league's round stands in for the
// board's own in the values the menu, the entry checks and the save use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/ticket_count.h"
#include "common/ticket_lines.h"
#include "league/league_state.h"
#include "raffle/league_screens.h"

struct RaffleGame;

struct LeagueBoard {
  LeagueState state;               // league.dat as the visit read it
  int64_t now = 0;                 // the moment it was read, UTC seconds
  LeagueVisit view;                // what the screens show of it
  std::vector<TicketLine> toTell;  // the caller's tickets the league voided (late mail)
  std::vector<int64_t> rounds;     // the league round of each ticket the visit took
};

// "06-20-2031 18:00 UTC" of UTC seconds.
std::string LeagueTimeText(int64_t utcSeconds);

// What the screens show of `state` at `now`. Pure.
LeagueVisit LeagueViewOf(const LeagueState& state, int64_t now);

// The league of this door directory when it has league.cfg, read under the round's lock
// the caller holds: league.dat, and the tickets of `name` the league voided. nullopt
// without league.cfg. DataFileError when a league file is malformed.
std::optional<LeagueBoard> LoadLeague(const std::string& name, int64_t now);

// The league round in the values a board's own round keeps in `game.config` and
// `game.ticketsLeft`, for the menu: the league's total and tickets per caller, its close
// as the lock date, and this board's tickets left in its blocks.
void UseLeagueRound(RaffleGame& game);
