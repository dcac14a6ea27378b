/*
 * Checks how a member board takes standings packets from its hub: a higher count for the round in
 * play replaces the one held, while a refused or stale packet leaves the state as it was. The
 * builders agree with one another on league, round, boards and total, so a test can spoil one part
 * and tie the outcome to it. TakeStandings changes the state it is given, so both tests compare
 * the whole state after a call.
 */
#include "league/held_standings.h"

#include <gtest/gtest.h>

namespace {

LeagueConfig Member() {
  LeagueConfig c;
  c.league = "cave";
  c.board = "m1";
  c.hubBoard = "hub";
  c.links = {{"hub", std::string(32, 'h'), "in", "out"}};
  return c;
}

LinkState Round3() {
  LinkState l;
  l.round = 3;
  l.members = {{"hub", std::string(32, 'h')}, {"m1", std::string(32, 'm')}, {"m2", std::string(32, 'n')}};
  return l;
}

LeagueState Open() {
  LeagueState s;
  s.league = "cave";
  s.round = 3;
  s.total = 1000;
  s.salesOpen = true;
  s.leagueLeft = 1000;
  return s;
}

Packet Told(int64_t hub, int64_t m1, int64_t m2) {
  Packet p;
  p.league = "cave";
  p.round = 3;
  p.kind = PacketKind::kStandings;
  p.from = "hub";
  p.to = "m1";
  // The time grows with the count, so packets with different totals also differ in time: Told(2,
  // 7, 0) is stamped 1798891209.
  p.at = 1798891200 + hub + m1 + m2;
  p.counted = {{"hub", hub}, {"m1", m1}, {"m2", m2}};
  p.sold = hub + m1 + m2;
  // Sold and left must add up to the 1000 of Open(); 2 + 7 + 0 sold leaves 991.
  p.leagueLeft = 1000 - p.sold;
  return p;
}

}  // namespace

TEST(HeldStandings, TheNewestOfTheRoundIsHeldAndNothingElseChanges) {
  LeagueState s = Open();
  StandingsTake t = TakeStandings(Member(), "hub", Round3(), s, Told(2, 7, 0));
  EXPECT_EQ(t.outcome, StandingsOutcome::kTaken) << t.why;
  LeagueState expected = Open();
  // Only the standings differ from a fresh Open(): the state's own leagueLeft stays 1000 although
  // the packet says 991.
  expected.standings = {.sold = 9, .leagueLeft = 991, .at = 1798891209, .boards = {{"hub", 2}, {"m1", 7}, {"m2", 0}}};
  EXPECT_EQ(s, expected);
  // This call starts from the 9 already held; 15 shows that the new count replaces it and isn't
  // added to it.
  EXPECT_EQ(TakeStandings(Member(), "hub", Round3(), s, Told(5, 7, 3)).outcome, StandingsOutcome::kTaken);
  EXPECT_EQ(s.standings.sold, 15);
}

TEST(HeldStandings, WhatIsNotTheHubsNewsOfThisRoundIsRefusedOrIgnored) {
  Packet fromM2 = Told(2, 7, 0);
  fromM2.from = "m2";
  Packet stranger = Told(2, 7, 0);
  // Renames m2 and keeps its count, so the sums still hold and only the membership is wrong.
  stranger.counted[2].board = "m9";
  Packet left = Told(2, 7, 0);
  // 9 sold and 995 left make 1004, not 1000.
  left.leagueLeft = 995;
  Packet later = Told(2, 7, 0);
  later.round = 4;
  LeagueConfig hub = Member();
  hub.hub = true;
  hub.board = "hub";
  LeagueState drawn = Open();
  drawn.result.round = 3;
  LeagueState held = Open();
  // Held earlier than either packet tried against it, so those are stale by their count (9 and 7
  // against 9) despite their later times.
  held.standings = {.sold = 9, .leagueLeft = 991, .at = 1798891000, .boards = {{"hub", 2}, {"m1", 7}, {"m2", 0}}};
  struct Case {
    const char* what;
    LeagueConfig config;
    std::string box;
    LeagueState state;
    Packet packet;
    StandingsOutcome outcome;
    std::string why;
  } cases[] = {
      {"not from the hub", Member(), "hub", Open(), fromM2, StandingsOutcome::kRefused,
       "standings from m2 through the link of hub, not from the hub hub"},
      {"the wrong box", Member(), "m2", Open(), Told(2, 7, 0), StandingsOutcome::kRefused,
       "standings from hub through the link of m2, not from the hub hub"},
      {"at the hub", hub, "m1", Open(), Told(2, 7, 0), StandingsOutcome::kRefused,
       "standings are the hub's to send, and this board is the hub"},
      {"a board not of the round", Member(), "hub", Open(), stranger, StandingsOutcome::kRefused,
       "standings that count m9, not a board of round 3"},
      {"tickets left that do not add up", Member(), "hub", Open(), left, StandingsOutcome::kRefused,
       "standings whose count and tickets left do not make the round's 1000"},
      {"the same count again", Member(), "hub", held, Told(2, 7, 0), StandingsOutcome::kStale,
       "standings of 9 tickets, not newer than those held (9)"},
      {"an older count", Member(), "hub", held, Told(2, 5, 0), StandingsOutcome::kStale,
       "standings of 7 tickets, not newer than those held (9)"},
      {"another round", Member(), "hub", Open(), later, StandingsOutcome::kStale,
       "standings of round 4, not the round in play (3)"},
      {"a drawn round", Member(), "hub", drawn, Told(2, 7, 1), StandingsOutcome::kStale,
       "standings of round 3, whose result is in"},
  };
  for (Case& c : cases) {
    // Copied before the call, which may write to c.state.
    LeagueState before = c.state;
    StandingsTake t = TakeStandings(c.config, c.box, Round3(), c.state, c.packet);
    EXPECT_EQ(t.outcome, c.outcome) << c.what;
    EXPECT_EQ(t.why, c.why) << c.what;
    EXPECT_EQ(c.state, before) << c.what;
  }
}
