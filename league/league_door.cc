/*
 * Answers the door's questions from a LeagueState and makes the changes that go with them. Selling
 * a ticket runs through TakeLeagueTicket, which locks the round, reads the state, asks SaleState,
 * takes a number and commits. The Stage functions only add to a RoundChange; the caller commits
 * it.
 */
#include "league/league_door.h"

#include <algorithm>

#include "common/data_file.h"
#include "common/league_files.h"
#include "common/round_commit.h"
#include "common/round_lock.h"
#include "league/ticket_code.h"

LeagueSale SaleState(const LeagueState& state, int64_t now) {
  // The order decides the answer: a round past its close with its blocks used up is kClosed, not
  // kBlocksUsed.
  if (state.round == 0 || RoundDrawn(state)) return LeagueSale::kNoRound;
  if (!state.salesOpen || now >= state.close) return LeagueSale::kClosed;
  if (BoardTicketsLeft(state) <= 0) return LeagueSale::kBlocksUsed;
  return LeagueSale::kOpen;
}

int64_t BoardTicketsLeft(const LeagueState& state) { return std::max<int64_t>(0, GrantedNumbers(state) - state.used); }

int64_t LeagueTicketsLeft(const LeagueState& state) { return state.leagueLeft; }

bool ResultOverdue(const LeagueState& state, int64_t now) {
  // With a close of 1000 and 60 minutes of grace, overdue from 4600 on.
  return state.round > 0 && !RoundDrawn(state) && now >= state.close + state.graceMinutes * 60;
}

bool RoundDrawn(const LeagueState& state) { return state.round > 0 && state.result.round == state.round; }

std::vector<int64_t> TakeNumbers(LeagueState& state, int64_t count) {
  std::vector<int64_t> taken;
  // used is a count, not a ticket number. With blocks 0-50 and 100-150 and 60 used, the first
  // block is skipped whole, 10 remain to skip, and the next number is 110.
  int64_t skip = state.used;
  for (const TicketBlock& b : state.blocks) {
    int64_t size = b.end - b.start;
    if (skip >= size) {
      skip -= size;
      continue;
    }
    for (int64_t n = b.start + skip; n < b.end && static_cast<int64_t>(taken.size()) < count; ++n) taken.push_back(n);
    skip = 0;
    if (static_cast<int64_t>(taken.size()) == count) break;
  }
  state.used += static_cast<int64_t>(taken.size());
  return taken;
}

void StageLeagueState(RoundChange& change, FileChanges& staged, const LeagueState& state) {
  StageRoundReplace(change, staged, kLeagueStateFile, LeagueStateText(state));
}

LeagueTake TakeLeagueTicket(int64_t now) {
  // Locked before the read, or two callers could see the same used count and take the same number.
  RoundLockHeld held;
  LeagueState state = ReadLeagueState(kLeagueStateFile);
  LeagueTake take;
  take.sale = SaleState(state, now);
  take.round = state.round;
  if (take.sale != LeagueSale::kOpen) return take;
  // at(0) has a number, since kOpen means at least one is left.
  take.number = TakeNumbers(state, 1).at(0);
  take.code = LeagueTicketCode(state.round, take.number);
  RoundChange change;
  FileChanges staged;
  StageLeagueState(change, staged, state);
  CommitRoundChange(change, staged);
  return take;
}

bool LeagueSaveOpen(const LeagueState& state, int64_t round) {
  return state.round == round && state.salesOpen && !RoundDrawn(state);
}

namespace {

std::vector<TicketLine> ReadVoids() {
  if (DataFileSize(kLeagueVoidFile) < 0) return {};
  return ReadTicketLines(kLeagueVoidFile);
}

}  // namespace

std::vector<TicketLine> VoidTicketsOf(const std::string& name) {
  std::vector<TicketLine> mine;
  for (TicketLine& t : ReadVoids())
    if (t.name == name) mine.push_back(std::move(t));
  return mine;
}

void StageVoidTicketsTold(RoundChange& change, FileChanges& staged, const std::string& name) {
  std::string rest;
  bool any = false;
  for (const TicketLine& t : ReadVoids()) {
    if (t.name == name) {
      any = true;
    } else {
      rest += TicketLineText(t);
    }
  }
  // Without a line of this caller the file is left alone.
  if (any) StageRoundReplace(change, staged, kLeagueVoidFile, rest);
}
