// What a caller on a league board sees of the league: the main menu's league lines, the
// winners of the league's last drawn round on the L screen, the refusals at entry and the
// notice of tickets the league voided. Pure: what the visit read of the league in, the
// lines out (each a text, its colour and its row; centred unless said otherwise).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/ticket_count.h"
#include "common/ticket_lines.h"
#include "league/league_door.h"
#include "league/league_state.h"
#include "raffle/notice_line.h"

// What the visit knows of the league, read at its start under the round's lock.
struct LeagueVisit {
  std::string round;            // the round of the board's sales; empty when none is open
  std::string closes;           // "MM-DD-YYYY HH:MM UTC": when that round closes
  TicketCount boardLeft = 0;    // what this board's granted blocks still hold
  TicketCount leagueLeft = 0;   // the league's tickets left, as last known
  std::string leagueLeftAsOf;   // "MM-DD-YYYY HH:MM UTC": when it was last known
  std::string overdueRound;     // a closed round whose result is past due; empty when none
  std::string overdueSince;     // "MM-DD-YYYY HH:MM UTC": when it was due
  std::string drawnRound;       // the latest round whose result arrived; empty when none
  std::array<LeagueWinner, 3> drawn;  // its winners, first to third
};

// Rows the league's lines take: a free row of the main menu and of the prize screens.
constexpr int kLeagueMenuRow = 8;
constexpr int kLeagueRoundRow = 4;

// "Winner was: ANN LEE (Night Owl) with ticket # ABCD123".
std::string LeagueWinnerLineText(const LeagueWinner& place);

// The main menu's league line, at row 8 in cyan, while a round is on sale:
//   "League round 7: 1234 tickets left league-wide (as of 06-14-2031 10:00 UTC)"
// (without "(as of ...)" before the hub has told a count). `leagueLeft` is the count as
// last known, less the tickets of this visit. (A draw can be overdue only once the round
// has closed, and the door then lets no caller in: the refusal tells it.)
std::vector<NoticeLine> LeagueMenuLines(const LeagueVisit& league, TicketCount leagueLeft);
// The L screen's league lines over the prize screen of `places` prizes, once the league has
// drawn a round: at row 4 the round, at rows 8, 14, 20 its winners. Empty before that (the
// screen then shows winner.dat's, as a board of its own does).
std::vector<NoticeLine> LeagueWinnerLines(const LeagueVisit& league, int places);

// Why a caller cannot take league tickets now: two lines (rows 2 and 3, yellow, as the
// board's own refusals), and a third (row 5, bright red) while a result is overdue.
// Empty for kOpen.
std::vector<NoticeLine> LeagueRefusalLines(LeagueSale sale, const LeagueVisit& league);

// The notice for tickets of the caller that the league voided because this board's final
// sales reached the hub after its draw (the board's mail was late), from row 2:
//   "Sorry, some of your tickets are VOID!!"                           yellow
//   "This board's sales reached the league's draw too late for:"       bright white
//   "ABCD123  EFGH45  ..."                                             bright red
// Empty when there are none.
std::vector<NoticeLine> LateVoidNotice(const std::vector<TicketLine>& tickets);
