#include "drawdesk/standings.h"

#include <algorithm>
#include <ostream>

#include "common/data_file.h"
#include "common/round_commit.h"
#include "common/round_lock.h"
#include "common/standings_config.h"
#include "common/text.h"
#include "drawdesk/door_config_editor.h"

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

bool NoWinner(const TicketLine& w) { return w.name == kNobody && w.code == kNoTicket; }

}  // namespace

Standings LocalStandings(const RoundState& state, const RaffleConfig& config, const ClockTime& now) {
  Standings s;
  s.boardName = BoardName();
  s.totalTickets = state.totalTickets;
  s.ticketsSold = state.ticketsSold;
  s.ticketsLeft = state.ticketsLeft;
  s.closes = state.lockDate;
  s.state = state.locked ? "locked" : state.ticketsLeft <= 0 ? "sold out" : "open";
  int prizes = std::clamp(static_cast<int>(config.prizeCount), 1, 3);
  for (int i = 0; i < prizes; ++i) s.prizes.push_back(PrizeText(config.prizeLines[i]));
  if (!std::all_of(state.winners.begin(), state.winners.end(), NoWinner))
    for (const TicketLine& w : state.winners)
      if (!NoWinner(w)) s.winners.push_back({.name = w.name, .code = w.code, .board = ""});
  s.written = DateText(now) + " " + TimeText(now);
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
  if (!dated) standings.state.clear();
  StageStandingsPage(change, staged, standings);
}

void WriteStandingsPageNow(std::ostream& out) {
  std::optional<std::string> page = ReadStandingsPagePath();
  if (!page) throw DataFileError(kStandingsConfigFile, 0, "the file is missing: it names the standings page's path", true);
  RoundLockHeld held;
  RaffleConfig config = ReadRaffleConfig();
  ClockTime now = Now();
  Standings standings = LocalStandings(ReadRoundState(DateText(now)), config, now);
  RoundChange change;
  FileChanges staged;
  StageStandingsPage(change, staged, standings);
  CommitRoundChange(change, staged);
  out << "page: " << *page << "\n";
}
