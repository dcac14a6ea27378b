/*
 * Draws three winners from a ticket list with a seed and checks that the result depends on nothing
 * else. LeagueSeed mixes the league, a number, a 32-byte string, the list's hash and the boards'
 * contributions into the seed that DrawLeague then uses. A caller is a board and a name together,
 * and the three winners must be three different callers. The draws run in a temporary working
 * directory.
 */
#include "drawdesk/league_draw.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "league/board_key.h"
#include "league/ticket_code.h"
#include "platform/files.h"
#include "tests/temp_dir.h"

namespace {

std::vector<PacketTicket> List() {
  // Two boards with callers of the same name: four callers, not two.
  return {{0, "a", "ANN"}, {3, "b", "ANN"}, {4, "a", "BOB"}, {9, "b", "BOB"}, {12, "a", "ANN"}};
}

}  // namespace

TEST(LeagueDraw, TheSameListAndSeedGiveTheSameWinnersAndOtherSeedsOthers) {
  TempDir dir(true);
  std::vector<PacketTicket> list = List();
  std::string seed = LeagueSeed("cave", 2, std::string(32, 's'), LeagueListHash(list), {{"b", std::string(32, 'x')}});
  LeagueDrawOutcome first = DrawLeague(2, list, seed);
  ASSERT_EQ(first.verdict, DrawVerdict::kReady);
  EXPECT_EQ(DrawLeague(2, list, seed).winners, first.winners);
  std::set<std::string> callers;
  for (const PacketWinner& w : first.winners) {
    // The board is part of the key because ANN on a and ANN on b may both win.
    callers.insert(w.board + ":" + w.name);
    EXPECT_TRUE(LeagueTicketNumber(2, w.code));
  }
  EXPECT_EQ(callers.size(), 3u);
  // The draw must leave no scratch file in the working directory.
  EXPECT_FALSE(PathExists("leaguedraw.tmp"));
  bool other = false;
  // Another seed may pick the same winners by chance: the list has 42 ordered triples, so about
  // one in 42 does. Twenty seeds in a row doing so is practically impossible.
  for (int i = 0; i < 20 && !other; ++i)
    other = DrawLeague(2, list, HashOf(std::to_string(i))).winners != first.winners;
  EXPECT_TRUE(other);
}

TEST(LeagueDraw, TheSeedTakesEveryPartAndTheContributionsInAnyOrder) {
  std::string s = std::string(32, 's'), l = std::string(32, 'l');
  std::vector<BoardHash> c = {{"a", std::string(32, '1')}, {"b", std::string(32, '2')}};
  std::string seed = LeagueSeed("cave", 2, s, l, c);
  // Boards may be listed in either order without changing the seed, while leaving one out, as in
  // the last check, must change it.
  EXPECT_EQ(LeagueSeed("cave", 2, s, l, {c[1], c[0]}), seed);
  EXPECT_NE(LeagueSeed("cave", 3, s, l, c), seed);
  EXPECT_NE(LeagueSeed("cave", 2, std::string(32, 't'), l, c), seed);
  EXPECT_NE(LeagueSeed("cave", 2, s, std::string(32, 'm'), c), seed);
  EXPECT_NE(LeagueSeed("cave", 2, s, l, {c[0]}), seed);
}

TEST(LeagueDraw, EveryValidTripleIsAboutEquallyLikely) {
  TempDir dir(true);
  // Four callers of one ticket each: 24 ordered triples, each 1/24.
  std::vector<PacketTicket> list = {{0, "a", "ANN"}, {1, "b", "ANN"}, {2, "a", "BOB"}, {3, "b", "CID"}};
  std::map<std::string, int> seen;
  const int draws = 2400;
  for (int i = 0; i < draws; ++i) {
    LeagueDrawOutcome o = DrawLeague(1, list, HashOf("seed " + std::to_string(i)));
    // The codes are joined in order of place, so the same three tickets in another order count as
    // another triple.
    ++seen[o.winners[0].code + o.winners[1].code + o.winners[2].code];
  }
  EXPECT_EQ(seen.size(), 24u);
  for (const auto& [triple, n] : seen) EXPECT_NEAR(n, draws / 24, 45) << triple;  // about 4.6 sigma
}

TEST(LeagueDraw, FewerThanThreeCallersIsNoDraw) {
  TempDir dir(true);
  // Three tickets but two callers, as ANN on a holds two of them.
  std::vector<PacketTicket> list = {{0, "a", "ANN"}, {1, "a", "ANN"}, {2, "b", "ANN"}};
  EXPECT_EQ(DrawLeague(1, list, HashOf("x")).verdict, DrawVerdict::kFewNames);
  EXPECT_TRUE(DrawLeague(1, list, HashOf("x")).winners.empty());
}
