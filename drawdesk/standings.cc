/*
 * Collects a round's figures into a Standings and puts the page made from it into a round change.
 * LocalStandings fills it from the board's own round, LeagueStandings from the league's, with
 * BoardRows adding the rows and their sum. StageStandingsPage turns it into HTML and stages it,
 * leaving the commit to its caller; StagePageAfterChange does so for the round a change is about
 * to leave. WriteStandingsPageNow is the one path here that takes the round's lock and commits by
 * itself.
 */
#include "drawdesk/standings.h"

#include <algorithm>
#include <ostream>

#include "common/data_file.h"
#include "common/league_files.h"
#include "common/round_commit.h"
#include "common/round_lock.h"
#include "common/standings_config.h"
#include "common/text.h"
#include "drawdesk/door_config_editor.h"
#include "league/league_door.h"
#include "league/league_text.h"

namespace {

// raffle.cfg's BBS name; a page without it when the file cannot be read (it is the
// door's file, and its absence must not stop a draw).
std::string BoardName() {
  try {
    return Trim(ReadDoorConfigLines()[1]);
  } catch (const DataFileError&) {
    return "";
  }
}

// Joins the lines that are not blank with one space: "A mug", "" and "with a lid" give "A mug with
// a lid". All blank gives an empty text, which the page leaves out.
std::string PrizeText(const std::array<std::string, 3>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    std::string t = Trim(line);
    if (t.empty()) continue;
    if (!text.empty()) text += " ";
    text += t;
  }
  return text;
}

// Both fields must hold their placeholder, so a caller whose name equals kNobody still counts as a
// winner with a real code.
bool NoWinner(const TicketLine& w) { return w.name == kNobody && w.code == kNoTicket; }

// The counts per board: the result's once the round is drawn; at the hub its own count; at a
// member the hub's latest standings, with this board's own count where it sent more since.
void BoardRows(const LeagueConfig& config, const LeagueState& state, const LinkState& links, Standings& s) {
  // Bookkeeping from another round counts as 0 below, so its sales are not shown as this round's.
  bool sameRound = links.round == state.round;
  auto add = [&](const std::string& board, int64_t sold) {
    s.boards.push_back({.name = board, .ticketsSold = sold, .thisBoard = board == config.board});
    s.ticketsSold += sold;
  };
  // A drawn result without counts falls through to the branches below. With counts, a total of
  // 1000 and 400 + 250 counted leave 350, which replaces the figure LeagueStandings set.
  if (RoundDrawn(state) && !state.result.counted.empty()) {
    for (const BoardCount& c : state.result.counted) add(c.board, c.count);
    s.ticketsLeft = WholeTickets(std::max<int64_t>(0, state.total - s.ticketsSold));
    s.countsAsOf = "As the hub counted them for the draw.";
  } else if (config.hub) {
    add(config.board, sameRound ? links.sent : 0);
    // The hub's row is already added, so a book under its own name is passed over and not summed
    // twice.
    for (const LinkBook& b : links.links)
      if (b.board != config.board) add(b.board, sameRound ? b.counted : 0);
  } else if (state.standings.at != kNoTime) {
    // Both only grow in a round: the larger is the newer.
    int64_t own = sameRound ? links.sent : 0;
    bool listed = false;
    for (const BoardCount& c : state.standings.boards) {
      listed = listed || c.board == config.board;
      add(c.board, c.board == config.board ? std::max(own, c.count) : c.count);
    }
    // When the report does not list this board, it still gets its row, after the others.
    if (!listed) add(config.board, own);
    s.ticketsLeft = WholeTickets(std::min(state.leagueLeft, state.standings.leagueLeft));
    s.countsAsOf = "Other boards as of the hub's last report, " + UtcText(state.standings.at) +
                   " UTC; this board's own as of this page.";
  } else {
    add(config.board, sameRound ? links.sent : 0);
    // The sum covers one board only, so the label says that, while ticketsLeft keeps the league's
    // figure.
    s.soldLabel = "Tickets sold on this board";
    s.countsAsOf = "The hub has not reported the other boards' counts yet.";
  }
}

}  // namespace

Standings LocalStandings(const RoundState& state, const RaffleConfig& config, const ClockTime& now) {
  Standings s;
  s.boardName = BoardName();
  s.totalTickets = state.totalTickets;
  s.ticketsSold = state.ticketsSold;
  s.ticketsLeft = state.ticketsLeft;
  s.closes = state.lockDate;
  // The first test that holds wins, so a round both locked and sold out says "locked".
  s.state = state.locked ? "locked" : state.ticketsLeft <= 0 ? "sold out" : "open";
  // A count outside 1 to 3 is pulled in: 0 shows one prize, 5 shows three.
  int prizes = std::clamp(static_cast<int>(config.prizeCount), 1, 3);
  for (int i = 0; i < prizes; ++i) s.prizes.push_back(PrizeText(config.prizeLines[i]));
  if (!std::all_of(state.winners.begin(), state.winners.end(), NoWinner))
    for (const TicketLine& w : state.winners)
      if (!NoWinner(w)) s.winners.push_back({.name = w.name, .code = w.code, .board = ""});
  s.written = DateText(now) + " " + TimeText(now);
  return s;
}

Standings LeagueStandings(const LeagueConfig& config, const LeagueState& state, const LinkState& links, int64_t now) {
  Standings s;
  s.boardName = BoardName();
  if (s.boardName.empty()) s.boardName = config.board;
  s.league = config.league;
  s.round = std::to_string(state.round);
  s.totalTickets = WholeTickets(state.total);
  s.ticketsLeft = WholeTickets(state.leagueLeft);
  s.closes = state.round > 0 ? UtcText(state.close) : "";
  // Drawn is tested first, so once the result is in the page does not say overdue.
  if (RoundDrawn(state)) {
    s.state = "drawn";
  } else if (ResultOverdue(state, now)) {
    s.state = "result overdue";
  } else {
    switch (SaleState(state, now)) {
      case LeagueSale::kOpen: s.state = "open"; break;
      case LeagueSale::kBlocksUsed: s.state = "open (this board's tickets used up)"; break;
      case LeagueSale::kClosed: s.state = "closed, the draw to come"; break;
      case LeagueSale::kNoRound: s.state = "no round open"; break;
    }
  }
  // Must follow the setting of ticketsLeft above, since two of its branches overwrite that figure.
  BoardRows(config, state, links, s);
  try {
    RaffleConfig raffle = ReadRaffleConfig();
    int prizes = std::clamp(static_cast<int>(raffle.prizeCount), 1, 3);
    for (int i = 0; i < prizes; ++i) s.prizes.push_back(PrizeText(raffle.prizeLines[i]));
  } catch (const DataFileError&) {
    // A page without the prizes rather than no page.
  }
  // The result's round is not compared with state.round, so the last winners can stay on the page
  // while a later round is open. Places with the board "-" are left out.
  if (state.result.round > 0)
    for (const LeagueWinner& w : state.result.winners)
      if (w.board != "-") s.winners.push_back({.name = w.name, .code = w.code, .board = w.board});
  s.written = UtcText(now) + " UTC";
  return s;
}

void StageStandingsPage(RoundChange& change, FileChanges& staged, const Standings& standings) {
  std::optional<std::string> page = ReadStandingsPagePath();
  if (!page) return;
  OnDataFile(*page, [&] { StageReplaceOnCommit(change, staged, *page, StandingsPageHtml(standings)); });
}

void StagePageAfterChange(RoundChange& change, FileChanges& staged, const RaffleConfig& config,
                          TicketCount ticketsLeft, const Winners& winners) {
  if (!ReadStandingsPagePath()) return;
  ClockTime now = Now();
  // The state is put together from the arguments, not read from the files, because the change is
  // only staged so far.
  RoundState after{.totalTickets = config.totalTickets, .ticketsLeft = ticketsLeft, .lockDate = Trim(config.lockDate),
                   .winners = winners};
  bool dated = true;
  try {
    after.locked = RoundLocked(config, DateText(now));
  } catch (const DataFileError&) {
    // A lock date that is not a date stops the door, not a draw: the page says nothing of it.
    dated = false;
  }
  Standings standings = LocalStandings(after, config, now);
  // LocalStandings picks a word in any case; with it emptied, the page drops its State box.
  if (!dated) standings.state.clear();
  StageStandingsPage(change, staged, standings);
}

void WriteStandingsPageNow(std::ostream& out) {
  std::optional<std::string> page = ReadStandingsPagePath();
  if (!page) throw DataFileError(kStandingsConfigFile, 0, "the file is missing: it names the standings page's path", true);
  // Taken before the round is read and held through the commit, so no other holder of the lock can
  // change the round in between.
  RoundLockHeld held;
  Standings standings;
  if (InLeague()) {
    standings = LeagueStandings(ReadLeagueConfig(), ReadLeagueState(kLeagueStateFile), ReadLinkState(kLeagueLinksFile),
                                UtcSeconds());
  } else {
    RaffleConfig config = ReadRaffleConfig();
    ClockTime now = Now();
    standings = LocalStandings(ReadRoundState(DateText(now)), config, now);
  }
  RoundChange change;
  FileChanges staged;
  StageStandingsPage(change, staged, standings);
  CommitRoundChange(change, staged);
  out << "page: " << *page << "\n";
}
