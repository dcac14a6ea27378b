#include "raffle/round_save.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "common/data_file.h"
#include "common/league_files.h"
#include "common/line_end_check.h"
#include "common/round_commit.h"
#include "common/round_lock.h"
#include "common/text.h"
#include "common/tickets_left.h"
#include "league/league_door.h"
#include "league/league_state.h"

namespace {

int32_t CountedOn(int32_t entries) { return entries < std::numeric_limits<int32_t>::max() ? entries + 1 : entries; }

// How many tickets fit into `room`: a ticket is issued while the count it would raise is
// still below its limit, so a room of 2.5 takes 3.
size_t TicketsThatFit(TicketCount room) {
  return room <= 0 ? 0 : static_cast<size_t>((room + kTicketScale - 1) / kTicketScale);
}

// The caller's record as players.dat holds it now: where the visit found it; else among
// the records added to the same file since the visit looked (records are only ever added
// until a draw or a reset replaces the file); else anywhere.
int64_t FindCallerNow(const RaffleGame& game, PlayerRecord& stored) {
  const std::string& name = game.player.name;
  int64_t size = DataFileSize(kPlayersFile);
  if (game.playerKnown && size >= game.playerRecordNumber * kPlayerRecordSize) {
    PlayerRecord r = ReadPlayerRecord(game.playerRecordNumber);
    if (r.name == StoredPlayerName(name)) {
      stored = r;
      return game.playerRecordNumber;
    }
  }
  const PlayersSeen& seen = game.playersSeen;
  FileIdentity now = OnDataFile(kPlayersFile, [&] { return IdentityOf(kPlayersFile); });
  bool onlyAdded = !game.playerKnown && seen.file.size >= 0 && now.size >= 0 && now.SameFile(seen.file) &&
                   now.size / kPlayerRecordSize >= seen.count;
  return FindPlayerRecord(name, stored, kPlayersFile, onlyAdded ? seen.count + 1 : 1);
}

// The visit's tickets whose league round still takes this board's sales, in order; the
// others go to `closed`.
std::vector<TicketLine> LeagueTicketsThatCount(const LeagueBoard& league, const std::vector<TicketLine>& taken,
                                               std::vector<TicketLine>& closed) {
  LeagueState now = ReadLeagueState(kLeagueStateFile);
  std::vector<TicketLine> open;
  for (size_t i = 0; i < taken.size(); ++i) {
    int64_t round = i < league.rounds.size() ? league.rounds[i] : 0;
    (LeagueSaveOpen(now, round) ? open : closed).push_back(taken[i]);
  }
  return open;
}

}  // namespace

SaveOutcome SaveVisit(const RaffleGame& game, std::string_view today) {
  RoundLockHeld held;

  const bool league = game.league.has_value();
  TicketCount leftNow = league ? 0 : std::min(ReadTicketsLeft(), game.config.totalTickets);
  OpenPlayersFile();
  PlayerRecord stored;
  int64_t number = FindCallerNow(game, stored);
  TicketCount heldNow = number > 0 ? stored.ticketsHeld : 0;

  SaveOutcome outcome;
  std::vector<TicketLine> taken = game.tickets;
  if (league) taken = LeagueTicketsThatCount(*game.league, taken, outcome.roundClosed);
  size_t allowed = std::min(taken.size(), TicketsThatFit(game.config.ticketsPerPlayer - heldNow));
  size_t standing = league ? allowed : std::min(allowed, TicketsThatFit(leftNow));
  outcome.sold.assign(taken.begin(), taken.begin() + static_cast<long>(standing));
  outcome.soldOut.assign(taken.begin() + static_cast<long>(standing), taken.begin() + static_cast<long>(allowed));
  outcome.overAllowance.assign(taken.begin() + static_cast<long>(allowed), taken.end());
  TicketCount added = WholeTickets(static_cast<int64_t>(standing));

  PlayerRecord record;
  record.name = game.player.name;
  record.lastDate = std::string(today);
  record.ticketsHeld = heldNow + added;
  if (number > 0) {
    record.entriesToday = Trim(stored.lastDate) == game.entryDate ? CountedOn(stored.entriesToday) : 1;
  } else {
    number = PlayerRecordCount() + 1;
    record.entriesToday = 1;
  }

  // The writes alone, in the order that can be undone: the tickets appended, the record,
  // the tickets left.
  RoundChange change;
  if (!outcome.sold.empty()) {
    // A last ticket without its line end gets one; a line cut short stops the save.
    std::string block = TicketLineEndToAdd(kSoldFile);
    for (const TicketLine& t : outcome.sold) block += TicketLineText(t);
    change.steps.push_back(WriteStep(kSoldFile, std::max<int64_t>(0, DataFileSize(kSoldFile)), block, true));
  }
  change.steps.push_back(WriteStep(kPlayersFile, (number - 1) * kPlayerRecordSize, EncodePlayerRecord(record), false));
  if (!league)
    change.steps.push_back(WriteStep(kTicketsLeftFile, 0, TicketsLeftText(std::max<TicketCount>(0, leftNow - added)), true));
  FileChanges staged;
  CommitRoundChange(change, staged);
  return outcome;
}
