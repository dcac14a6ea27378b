/*
 * Tests how a door sells league tickets from the number blocks held in a LeagueState, and how a
 * sale is kept on disk. The first tests use a state in memory: whether the sale is open, which
 * numbers come next and when a result is overdue. The later ones work on league.dat or
 * leaguevoid.dat in a temporary directory, where changes are staged and then committed under the
 * round's lock or finished from its journal.
 */
#include "league/league_door.h"

#include <gtest/gtest.h>

#include "common/round_commit.h"
#include "common/round_lock.h"
#include "league/ticket_code.h"
#include "tests/temp_dir.h"

namespace {

constexpr int64_t kClose = 1798891200;

LeagueState OpenRound() {
  LeagueState s;
  s.league = "cave";
  s.round = 4;
  s.total = 1000;
  s.perCaller = 10;
  s.close = kClose;
  s.graceMinutes = 30;
  s.salesOpen = true;
  // A block is its first number and the one after its last: {10, 13} gives 10, 11 and 12, {40, 42}
  // gives 40 and 41, five in all.
  s.blocks = {{10, 13}, {40, 42}};
  s.leagueLeft = 900;
  return s;
}

}  // namespace

TEST(LeagueDoor, SaleStates) {
  LeagueState open = OpenRound();
  LeagueState used = open;
  used.used = 5;
  LeagueState closedSales = open;
  closedSales.salesOpen = false;
  LeagueState drawn = open;
  drawn.result.round = 4;
  struct Case {
    LeagueState state;
    int64_t now;
    LeagueSale sale;
  } cases[] = {
      {LeagueState{}, 0, LeagueSale::kNoRound}, {open, kClose - 1, LeagueSale::kOpen},
      {open, kClose, LeagueSale::kClosed},      {used, kClose - 1, LeagueSale::kBlocksUsed},
      {closedSales, 0, LeagueSale::kClosed},    {drawn, 0, LeagueSale::kNoRound},
  };
  // The sale is open up to the second before close and closed at close itself. With all five
  // numbers used it is kBlocksUsed, and a result for round 4, the state's own round, makes it
  // kNoRound.
  for (const Case& c : cases) EXPECT_EQ(SaleState(c.state, c.now), c.sale);
}

TEST(LeagueDoor, NumbersComeFromTheBlocksInOrder) {
  LeagueState s = OpenRound();
  EXPECT_EQ(BoardTicketsLeft(s), 5);
  EXPECT_EQ(TakeNumbers(s, 2), (std::vector<int64_t>{10, 11}));
  // used is 2 here, so the last number of the first block is taken and the second block follows.
  EXPECT_EQ(TakeNumbers(s, 2), (std::vector<int64_t>{12, 40}));
  // Five are asked for and one is left: the list comes back shorter, and used grows by one only.
  EXPECT_EQ(TakeNumbers(s, 5), (std::vector<int64_t>{41}));
  EXPECT_EQ(s.used, 5);
  EXPECT_EQ(BoardTicketsLeft(s), 0);
  EXPECT_TRUE(TakeNumbers(s, 1).empty());
}

TEST(LeagueDoor, OverdueOnlyAfterTheGraceWithoutAResult) {
  LeagueState s = OpenRound();
  // 30 minutes of grace are 1800 seconds, and the result is overdue from close + 1800 on.
  EXPECT_FALSE(ResultOverdue(s, kClose + 30 * 60 - 1));
  EXPECT_TRUE(ResultOverdue(s, kClose + 30 * 60));
  s.result.round = 4;
  EXPECT_FALSE(ResultOverdue(s, kClose + 99999));
}

TEST(LeagueDoor, ATakenTicketIsCommittedAndNeverTakenAgain) {
  TempDir dir(true);
  WriteBytes(dir / "league.dat", LeagueStateText(OpenRound()));
  LeagueTake first = TakeLeagueTicket(kClose - 10);
  LeagueTake second = TakeLeagueTicket(kClose - 10);
  EXPECT_EQ(first.sale, LeagueSale::kOpen);
  EXPECT_EQ(first.number, 10);
  EXPECT_EQ(first.code, LeagueTicketCode(4, 10));
  EXPECT_EQ(second.number, 11);
  EXPECT_EQ(ReadLeagueState().used, 2);
  // A sale refused at close must not use up a number, so used stays at 2.
  EXPECT_EQ(TakeLeagueTicket(kClose).sale, LeagueSale::kClosed);
  EXPECT_EQ(ReadLeagueState().used, 2);
  EXPECT_FALSE(PathExists("raffle.jnl"));
}

TEST(LeagueDoor, VoidTicketsAreToldOnceToTheirCaller) {
  TempDir dir(true);
  WriteBytes(dir / "leaguevoid.dat", "\"ANN\",\"AAAA1\"\r\n\"BOB\",\"BBBB2\"\r\n\"ANN\",\"CCCC3\"\r\n");
  EXPECT_EQ(VoidTicketsOf("ANN"), (std::vector<TicketLine>{{"ANN", "AAAA1"}, {"ANN", "CCCC3"}}));
  EXPECT_TRUE(VoidTicketsOf("CID").empty());
  {
    RoundLockHeld held;
    RoundChange change;
    FileChanges staged;
    StageVoidTicketsTold(change, staged, "ANN");
    CommitRoundChange(change, staged);
  }
  EXPECT_EQ(ReadBytes(dir / "leaguevoid.dat"), "\"BOB\",\"BBBB2\"\r\n");
  std::filesystem::remove(dir / "leaguevoid.dat");
  EXPECT_TRUE(VoidTicketsOf("BOB").empty());
}

TEST(LeagueDoor, TheRoundsCommitFinishesALeagueChangeLeftByAKill) {
  TempDir dir(true);
  WriteBytes(dir / "league.dat", LeagueStateText(OpenRound()));
  LeagueState next = OpenRound();
  next.used = 3;
  RoundChange change;
  FileChanges staged;
  // Staged, with no CommitRoundChange after it: the next holder of the lock has to finish the
  // change from the journal, which takes used from 0 to 3 and leaves no .league.dat.new behind.
  StageLeagueState(change, staged, next);
  // The journal written, nothing applied: what a kill right after the journal leaves.
  WriteBytes(dir / "raffle.jnl", JournalText(change));
  staged.replaced.clear();
  { RoundLockHeld held; }
  EXPECT_EQ(ReadLeagueState().used, 3);
  EXPECT_FALSE(PathExists(".league.dat.new"));
}
