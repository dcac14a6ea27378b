#include "raffle/league_visit.h"

#include <algorithm>
#include <cstdio>

#include "common/league_files.h"
#include "league/league_config.h"
#include "league/league_door.h"
#include "platform/clock.h"
#include "raffle/game.h"

std::string LeagueTimeText(int64_t utcSeconds) {
  // Civil seconds of UTC are UTC's own calendar: no zone to take off.
  ClockTime t = TimeAtCivilSeconds(utcSeconds);
  char hm[8];
  std::snprintf(hm, sizeof hm, "%02d:%02d", t.hour % 100, t.minute % 100);
  return DateText(t) + " " + hm + " UTC";
}

LeagueVisit LeagueViewOf(const LeagueState& state, const std::string& board, int64_t now) {
  LeagueVisit v;
  v.board = board;
  LeagueSale sale = SaleState(state, now);
  if (sale != LeagueSale::kNoRound) {
    v.round = std::to_string(state.round);
    v.closes = LeagueTimeText(state.close);
  }
  v.boardLeft = WholeTickets(BoardTicketsLeft(state));
  v.leagueLeft = WholeTickets(LeagueTicketsLeft(state));
  if (state.heard != kNoTime) v.leagueLeftAsOf = LeagueTimeText(state.heard);
  if (ResultOverdue(state, now)) {
    v.overdueRound = std::to_string(state.round);
    v.overdueSince = LeagueTimeText(state.close + state.graceMinutes * 60);
  }
  if (state.result.round > 0) {
    v.drawnRound = std::to_string(state.result.round);
    for (size_t k = 0; k < v.drawn.size(); ++k) {
      const LeagueWinner& w = state.result.winners[k];
      // An empty place has no board: it is shown as a board's own empty place is.
      v.drawn[k] = {w.name, w.board == "-" ? "" : w.board, w.code};
    }
  }
  return v;
}

std::optional<LeagueBoard> LoadLeague(const std::string& name, int64_t now) {
  if (!InLeague()) return std::nullopt;
  LeagueBoard league;
  league.board = ReadLeagueConfig(kLeagueConfigFile).board;
  league.state = ReadLeagueState(kLeagueStateFile);
  league.now = now;
  league.view = LeagueViewOf(league.state, league.board, now);
  league.toTell = VoidTicketsOf(name);
  return league;
}

void UseLeagueRound(RaffleGame& game) {
  const LeagueBoard& league = *game.league;
  game.config.totalTickets = WholeTickets(league.state.total);
  game.config.ticketsPerPlayer = WholeTickets(league.state.perCaller);
  game.config.lockDate = league.view.closes;
  game.ticketsLeft = league.view.boardLeft;
}
