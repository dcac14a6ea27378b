// The standings page of the board's own round, written as part of the round's changes:
// `drawdesk page`, the draw and the reset stage it in their commit when standings.cfg
// (common/standings_config.h) names a page, so a web server serves the old page or the
// new one, never half of one. Everything here runs with the round's lock held.
#pragma once

#include <iosfwd>
#include <string>

#include "common/raffle_config.h"
#include "common/round_journal.h"
#include "drawdesk/round_state.h"
#include "league/league_config.h"
#include "league/league_state.h"
#include "league/link_state.h"
#include "drawdesk/standings_page.h"
#include "platform/clock.h"
#include "platform/files.h"

// The page's content for the round `state` (as it is, or as a change leaves it).
Standings LocalStandings(const RoundState& state, const RaffleConfig& config, const ClockTime& now);

// The page of a league board at `now` (UTC seconds): the league round of league.dat, the
// tickets counted per board (the hub: every board, from the exchange's bookkeeping; a member:
// every board as the hub's latest standings counted it, its own as it sent them where that
// is more, said as of the hub's time; once drawn, the result's counts), the close in UTC,
// and the last result's winners with their boards.
Standings LeagueStandings(const LeagueConfig& config, const LeagueState& state, const LinkState& links, int64_t now);

// Stages the page of `standings` into `change` when standings.cfg names one; does nothing
// without standings.cfg. DataFileError when standings.cfg is malformed or the page's
// folder cannot take the staged file.
void StageStandingsPage(RoundChange& change, FileChanges& staged, const Standings& standings);

// The page of the round a draw or a reset leaves (nothing sold, `ticketsLeft` left,
// `winners` the last draw's), staged as StageStandingsPage does.
void StagePageAfterChange(RoundChange& change, FileChanges& staged, const RaffleConfig& config,
                          TicketCount ticketsLeft, const Winners& winners);

// drawdesk page: the page of the round as it stands (the league's on a league board), written as one commit; prints
// "page: PATH". DataFileError (standings.cfg missing included) when it cannot be written.
void WriteStandingsPageNow(std::ostream& out);
