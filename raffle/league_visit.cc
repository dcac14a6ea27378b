/*
 * Turns the stored league state into what a visit shows and sells by. LoadLeague reads the state
 * and derives the view from it; UseLeagueRound then puts the league's figures over the board's own
 * in the game.
 */
#include "raffle/league_visit.h"

#include <cstdio>

#include "common/league_files.h"
#include "league/league_config.h"
#include "league/league_door.h"
#include "platform/clock.h"
#include "raffle/game.h"

std::string LeagueTimeText(int64_t utcSeconds) {
  // Civil seconds of UTC are UTC's own calendar: no zone to take off.
  ClockTime t = TimeAtCivilSeconds(utcSeconds);
  // The remainders keep each number to two digits, so "23:59" and its end fit.
  char hm[8];
  std::snprintf(hm, sizeof hm, "%02d:%02d", t.hour % 100, t.minute % 100);
  return DateText(t) + " " + hm + " UTC";
}

LeagueVisit LeagueViewOf(const LeagueState& state, int64_t now) {
  LeagueVisit v;
  LeagueSale sale = SaleState(state, now);
  // A closed round is still named here; only kNoRound leaves both texts empty.
  if (sale != LeagueSale::kNoRound) {
    v.round = std::to_string(state.round);
    v.closes = LeagueTimeText(state.close);
  }
  v.boardLeft = WholeTickets(BoardTicketsLeft(state));
  v.leagueLeft = WholeTickets(LeagueTicketsLeft(state));
  if (state.heard != kNoTime) v.leagueLeftAsOf = LeagueTimeText(state.heard);
  if (ResultOverdue(state, now)) {
    v.overdueRound = std::to_string(state.round);
    // The grace is in minutes, the close in seconds: 90 minutes add 5400.
    v.overdueSince = LeagueTimeText(state.close + state.graceMinutes * 60);
  }
  if (state.result.round > 0) {
    v.drawnRound = std::to_string(state.result.round);
    v.drawn = state.result.winners;
  }
  return v;
}

std::optional<LeagueBoard> LoadLeague(const std::string& name, int64_t now) {
  if (!InLeague()) return std::nullopt;
  LeagueBoard league;
  league.state = ReadLeagueState(kLeagueStateFile);
  league.now = now;
  league.view = LeagueViewOf(league.state, now);
  league.toTell = VoidTicketsOf(name);
  return league;
}

// Needs `game.league` to be set, and must run before CheckEntry, which works the caller's
// allowance out of ticketsPerPlayer.
void UseLeagueRound(RaffleGame& game) {
  const LeagueBoard& league = *game.league;
  game.config.totalTickets = WholeTickets(league.state.total);
  game.config.ticketsPerPlayer = WholeTickets(league.state.perCaller);
  game.config.lockDate = league.view.closes;
  game.ticketsLeft = league.view.boardLeft;
}
