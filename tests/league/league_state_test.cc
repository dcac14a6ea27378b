#include "league/league_state.h"

#include <gtest/gtest.h>

#include "tests/data_errors.h"
#include "tests/temp_dir.h"

namespace {

const char* const kText =
    "raffle league state 1\n"
    "league cave\n"
    "round 3\n"
    "total 1000\n"
    "per-caller 10\n"
    "close 2027-01-02 12:00:00\n"
    "grace-minutes 60\n"
    "sales open\n"
    "block 0 50\n"
    "block 200 250\n"
    "used 57\n"
    "league-left 640\n"
    "heard 2027-01-01 10:00:00\n"
    "result 2\n"
    "winner 1 m1 ABCD12 ANN%20LEE\n"
    "winner 2 hub NQQY1 BOB\n"
    "winner 3 - NO%20Ticket Nobody\n"
    "refused 1 the%20seed%20does%20not%20match\n";

}  // namespace

TEST(LeagueState, TheFileReadsAndWritesByteForByte) {
  LeagueState s = ParseLeagueState("league.dat", kText);
  EXPECT_EQ(s.round, 3);
  EXPECT_EQ(s.close, 1798891200);
  EXPECT_TRUE(s.salesOpen);
  EXPECT_EQ(s.blocks, (std::vector<TicketBlock>{{0, 50}, {200, 250}}));
  EXPECT_EQ(s.used, 57);
  EXPECT_EQ(GrantedNumbers(s), 100);
  EXPECT_EQ(s.result.winners[0], (LeagueWinner{"m1", "ANN LEE", "ABCD12"}));
  EXPECT_EQ(s.result.winners[2], (LeagueWinner{"-", "Nobody", "NO Ticket"}));
  EXPECT_EQ(s.refusedReason, "the seed does not match");
  EXPECT_EQ(LeagueStateText(s), kText);
}

TEST(LeagueState, AMissingFileIsNoRoundYet) {
  TempDir dir(true);
  EXPECT_EQ(ReadLeagueState(), LeagueState{});
}

TEST(LeagueState, MalformedFilesAreNamedWithTheirLine) {
  auto with = [](const std::string& from, const std::string& to) {
    std::string t = kText;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct Case {
    std::string text, error;
  } cases[] = {
      {with("used 57", "used 101"), "league.dat line 11: '101' is not a whole number in range"},
      {with("block 200 250", "block 20 25"), "league.dat line 10: a block must follow the last and hold one number or more"},
      {with("sales open", "sales maybe"), "league.dat line 8: sales must be open or closed"},
      {with("close 2027-01-02 12:00:00", "close tomorrow"), "league.dat line 6: 'tomorrow' is not a time YYYY-MM-DD HH:MM:SS"},
      {with("winner 2", "winner 3"), "league.dat line 16: the winners must be places 1, 2 and 3 in order"},
      {std::string(kText) + "extra\n", "league.dat line 19: an unexpected line"},
      {"raffle league state 1\nleague cave\n", "league.dat line 3: the file ends before its round line"},
  };
  for (const Case& c : cases) EXPECT_EQ(DataErrorOf([&] { ParseLeagueState("league.dat", c.text); }), c.error);
}
