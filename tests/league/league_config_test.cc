/*
 * Checks how the text of league.cfg becomes a LeagueConfig and how a mistake in it is reported. A
 * full hub file is parsed, compared field by field, then written out by LeagueConfigText and
 * parsed again. A member's file shows the other role, whose single link leads to its hub. Many of
 * the faulty texts are the hub's file with one line added, and the whole error message is
 * compared.
 */
#include "league/league_config.h"

#include <gtest/gtest.h>

#include "tests/data_errors.h"

namespace {

// 64 hex digits make 32 bytes, so this key reads as 32 bytes of 0xaa and the next as 32 of 0xbb.
const std::string kKeyA(64, 'a');
const std::string kKeyB(64, 'b');

std::string Hub() {
  return "# the hub of the cave league\n"
         "raffle league 1\n"
         "league cave\n"
         "board hub.bbs\n"
         "role hub\n"
         "member m1 " + kKeyA + "\n"
         "inbound m1 /var/spool/in m1\n"
         "outbound m1 /var/spool/out/m1\r\n"
         "block 20\n";
}

}  // namespace

TEST(LeagueConfig, AHubReadsWithItsMembersAndDefaults) {
  LeagueConfig c = ParseLeagueConfig("league.cfg", Hub());
  EXPECT_EQ(c.league, "cave");
  EXPECT_EQ(c.board, "hub.bbs");
  EXPECT_TRUE(c.hub);
  EXPECT_EQ(c.hubBoard, "hub.bbs");
  ASSERT_EQ(c.links.size(), 1u);
  EXPECT_EQ(c.links[0], (LeagueLink{"m1", std::string(32, '\xaa'), "/var/spool/in m1", "/var/spool/out/m1"}));
  EXPECT_EQ(c.blockSize, 20);
  EXPECT_EQ(c.graceMinutes, 60);
  EXPECT_EQ(c.secretKeyFile, "board.key");
  EXPECT_EQ(ParseLeagueConfig("league.cfg", LeagueConfigText(c)), c);
}

TEST(LeagueConfig, AMemberHasOneLinkToItsHub) {
  std::string text = "raffle league 1\nleague cave\nboard m1\nrole member\nhub hub.bbs " + kKeyB +
                     "\ninbound hub.bbs in\noutbound hub.bbs out\n";
  LeagueConfig c = ParseLeagueConfig("league.cfg", text);
  EXPECT_FALSE(c.hub);
  EXPECT_EQ(c.hubBoard, "hub.bbs");
  EXPECT_EQ(FindLink(c, "hub.bbs")->publicKey, std::string(32, '\xbb'));
  EXPECT_EQ(FindLink(c, "m2"), nullptr);
}

TEST(LeagueConfig, MistakesAreNamedWithTheirLine) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {"", "league.cfg: the file is empty"},
      {"league cave\n", "league.cfg line 1: the first line must be \"raffle league 1\""},
      {Hub() + "block 0\n", "league.cfg line 10: block is given twice"},
      {Hub() + "colour red\n", "league.cfg line 10: unknown setting 'colour'"},
      {Hub() + "grace-minutes -5\n", "league.cfg line 10: grace-minutes must be a whole number from 0 to 100000"},
      {Hub() + "member m2 " + kKeyA.substr(2) + "\n", "league.cfg line 10: the public key of m2 must be 64 lower-case hex digits"},
      {Hub() + "member m2 " + kKeyA + "\n", "league.cfg: m2 needs both an inbound and an outbound folder"},
      {Hub() + "member m/1 " + kKeyA + "\n", "league.cfg line 10: the board's name 'm/1' is not 1-32 of A-Z a-z 0-9 . _ -"},
      {Hub() + "hub x " + kKeyA + "\n", "league.cfg: a hub has member lines, not a hub line"},
      {"raffle league 1\nleague cave\nboard m1\nrole member\n", "league.cfg: a member needs a hub line"},
      {"raffle league 1\nleague cave\nrole hub\n", "league.cfg: no board line"},
  };
  // A fault that one line shows is named with its number. One that only the whole file shows, such
  // as m2 without folders, carries the file's name alone.
  for (const Case& c : cases)
    EXPECT_EQ(DataErrorOf([&] { ParseLeagueConfig("league.cfg", c.text); }), c.error) << c.text;
}
