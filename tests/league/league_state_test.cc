/*
 * Checks the text form of league.dat, a member's record of the current round, its blocks, the last
 * result and the hub's standings. A sample text is parsed, compared with the expected fields and
 * written again, and the bytes must be the same. A second sample adds the standings and the counts
 * per board, which a file may also lack. Faulty texts are made by changing one piece of a sample,
 * so each message can be checked with its line.
 */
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
  // The file has a winner's board, code and name in that order, while the struct has board, name
  // and code.
  EXPECT_EQ(s.result.winners[0], (LeagueWinner{"m1", "ANN LEE", "ABCD12"}));
  EXPECT_EQ(s.result.winners[2], (LeagueWinner{"-", "Nobody", "NO Ticket"}));
  EXPECT_EQ(s.refusedReason, "the seed does not match");
  EXPECT_EQ(LeagueStateText(s), kText);
}

// The same file as a member writes it once it holds the hub's standings and a result with
// its counts per board: the lines a file of before had not, each where it belongs.
std::string Newer() {
  std::string t = kText;
  // The numbers must agree: 360 sold and 640 left make the total of 1000, and the boards' 300 and
  // 60 make the 360.
  t.replace(t.find("result 2\n"), 0, "standings 360 640 2027-01-01 09:55:00\nstanding hub 300\nstanding m1 60\n");
  t.replace(t.find("refused "), 0, "counted hub 41\ncounted m1 12\n");
  return t;
}

TEST(LeagueState, TheHubsStandingsAndTheResultsCountsAreKeptAfterWhatWasThere) {
  LeagueState s = ParseLeagueState("league.dat", Newer());
  EXPECT_EQ(s.standings, (HeldStandings{.sold = 360, .leagueLeft = 640, .at = 1798797300,
                                        .boards = {{"hub", 300}, {"m1", 60}}}));
  EXPECT_EQ(s.result.counted, (std::vector<BoardCount>{{"hub", 41}, {"m1", 12}}));
  EXPECT_EQ(LeagueStateText(s), Newer());
  // A file written before either was kept reads as holding neither.
  LeagueState old = ParseLeagueState("league.dat", kText);
  EXPECT_EQ(old.standings, HeldStandings{});
  EXPECT_TRUE(old.result.counted.empty());
  // Once both additions are emptied, the newer state must equal the old one, so nothing else was
  // changed by reading them.
  LeagueState without = s;
  without.standings = {};
  without.result.counted.clear();
  EXPECT_EQ(without, old);
}

TEST(LeagueState, AMissingFileIsNoRoundYet) {
  TempDir dir(true);
  EXPECT_EQ(ReadLeagueState(), LeagueState{});
}

TEST(LeagueState, MalformedFilesAreNamedWithTheirLine) {
  // Changes the first place where `from` stands. If the sample no longer holds `from`, replace
  // throws std::out_of_range, so a case that has gone stale can't pass unnoticed.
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
  // The two blocks grant 50 + 50 = 100 numbers, so used 101 is out of range. A block from 20
  // starts before 50, where the first one ends.
  for (const Case& c : cases) EXPECT_EQ(DataErrorOf([&] { ParseLeagueState("league.dat", c.text); }), c.error);
  auto newer = [](const std::string& from, const std::string& to) {
    std::string t = Newer();
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  Case added[] = {
      {newer("standing m1 60", "standing m1 61"), "league.dat line 14: the standing lines do not add up to the standings' count"},
      {newer("standings 360 640", "standings 360 1001"), "league.dat line 14: '1001' is not a whole number in range"},
      {newer("standings 360 640 2027-01-01 09:55:00", "standings 360 640"),
       "league.dat line 14: expected standings and 4 value(s)"},
      {newer("standing hub 300", "standing h/b 300"), "league.dat line 15: 'h/b' is not a board's name"},
      {newer("counted m1 12", "counted m1 x"), "league.dat line 22: 'x' is not a whole number in range"},
  };
  // 300 + 61 is 361 and not 360; this is reported at the standings line, 14, though the changed
  // line is 16. 1001 is refused as more than the total of 1000.
  for (const Case& c : added) EXPECT_EQ(DataErrorOf([&] { ParseLeagueState("league.dat", c.text); }), c.error);
}
