/*
 * Checks the bookkeeping of the packets exchanged over each link: its text form in leaguelink.dat
 * and what happens to it when a round begins. One filled LinkState serves the tests, which write
 * it, read it back and compare the whole. StartLinkRound then moves the current packets to the
 * past fields and clears the rest of the round's record.
 */
#include "league/link_state.h"

#include <gtest/gtest.h>

#include "league/league_text.h"
#include "tests/data_errors.h"

namespace {

// The values differ between neighbouring fields, so one that is lost or written under another's
// name shows when the whole state is compared.
LinkState Sample() {
  LinkState s;
  s.round = 3;
  s.commit = std::string(32, 'c');
  s.next = 120;
  s.packed = 4410;
  s.sent = 57;
  s.final = true;
  s.pastRound = 2;
  s.members = {{"hub", std::string(32, 'h')}, {"m1", std::string(32, 'm')}};
  LinkBook b;
  b.board = "m1";
  b.in = {{1, std::string(32, '1')}, {2, std::string(32, '2')}};
  b.out = {{1, std::string(32, 'o'), 1900000000, 0}};
  b.acked = 1;
  b.asked = 40;
  b.blocks = {{20, 40}, {80, 100}};
  b.counted = 33;
  b.finalContribution = std::string(32, 'r');
  b.told = 290;
  b.pastOut = {{4, std::string(32, 'p'), 1800000000, 12}};
  b.pastAcked = 3;
  s.links = {b};
  return s;
}

}  // namespace

TEST(LinkState, TheBookkeepingReadsBackAsWritten) {
  LinkState s = Sample();
  std::string text = LinkStateText(s);
  EXPECT_EQ(ParseLinkState("leaguelink.dat", text), s);
  EXPECT_EQ(text.substr(0, text.find("member ")),
            "raffle league links 1\nround 3\ncommit " + HexOf(std::string(32, 'c')) +
                "\nnext 120\npacked 4410\nsent 57\nfinal 1\ndrawn 0\npast-round 2\n");
}

TEST(LinkState, TheHubsLastStandingsToldAreALineOfTheirOwnOnlyOnceTold) {
  LinkState s = Sample();
  std::string text = LinkStateText(s);
  EXPECT_NE(text.find("\nfinalin " + HexOf(std::string(32, 'r')) + "\ntold 290\npast-out "), std::string::npos);
  // 0 means that no standings were told: no line is written, and a file without the line reads
  // back as 0.
  s.links[0].told = 0;
  std::string before = LinkStateText(s);
  EXPECT_EQ(before.find("told"), std::string::npos) << "a file of before: as it was";
  EXPECT_EQ(ParseLinkState("leaguelink.dat", before), s);
}

TEST(LinkState, ANewRoundKeepsThePastRoundsPacketsOnly) {
  LinkState s = Sample();
  // Round 3's packets take the place of round 2's in the past fields: pastOut held seq 4 with
  // pastAcked 3, and now holds seq 1 with pastAcked 1.
  StartLinkRound(s, 4);
  EXPECT_EQ(s.round, 4);
  EXPECT_EQ(s.pastRound, 3);
  ASSERT_EQ(s.links.size(), 1u);
  EXPECT_EQ(s.links[0].pastIn, Sample().links[0].in);
  EXPECT_EQ(s.links[0].pastOut, Sample().links[0].out);
  EXPECT_EQ(s.links[0].pastAcked, 1);
  EXPECT_TRUE(s.links[0].in.empty() && s.links[0].out.empty() && s.links[0].blocks.empty());
  EXPECT_EQ(s.links[0].told, 0) << "the new round's standings are told afresh";
  EXPECT_EQ(s.packed, 0);
  EXPECT_FALSE(s.final);
  // With no packet received in the new round, the last hash is 32 zero bytes.
  EXPECT_EQ(LastInHash(s.links[0]), std::string(32, '\0'));
}

TEST(LinkState, MalformedLinesAreNamed) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {"raffle league links 1\nacked 1\n", "leaguelink.dat line 2: acked before any link line"},
      {"raffle league links 1\nround x\n", "leaguelink.dat line 2: 'x' is not a whole number"},
      {"raffle league links 1\nlink m1\nin 1 abc\n", "leaguelink.dat line 3: a hash must be 64 lower-case hex digits"},
      {"raffle league links 1\nsecret 1\n", "leaguelink.dat line 2: unknown line 'secret'"},
      {"raffle links\n", "leaguelink.dat line 1: the first line must be \"raffle league links 1\""},
  };
  // acked belongs to a link, so it is refused until a link line has said which one.
  for (const Case& c : cases) EXPECT_EQ(DataErrorOf([&] { ParseLinkState("leaguelink.dat", c.text); }), c.error);
}
