/*
 * Compares the winner bulletins and log blocks of a draw byte for byte with texts put together
 * from string pieces. The board's own forms come first and the league's forms last, with names
 * beyond ASCII tried in between. In the bulletins the prize count decides which of the SECOND and
 * THIRD rows stand between a fixed head and tail, so the tables pair a count with the pieces it
 * should select.
 */
#include "drawdesk/bulletins.h"

#include <gtest/gtest.h>

#include <string>

#define ESC "\x1b"
#define NL "\r\n"

namespace {

// The comma in the second name shows that names are written here as they are, without the quotes
// of the ticket files.
const WinnerNames kNames = {"ANN LEE", "BOB, JR", "CY TWO"};
// Byte 0xC4 is the horizontal line of CP437; the plain bulletin fills the same 42 columns with
// '-'.
const std::string kLine42(42, '\xc4');

// Everything up to the row after the first prize, which all prize counts share. ESC [nH names only
// a row, so the cursor lands in column 1 and the indent comes from four blanks, or in row 2 from
// ESC [4C, which moves four columns right.
std::string ColorHead() {
  return ESC "[40m" ESC "[2J" NL
         ESC "[2H" ESC "[4C" ESC "[0;1;36mBrindle Raffle's Winner Listing for 05-01-2024" NL
         ESC "[3H    " + kLine42 + NL
         ESC "[4H" NL
         ESC "[5H    " ESC "[32mThe " ESC "[31mWINNERS " ESC "[32mfor this round were:" NL
         ESC "[6H" ESC "[7H" NL
         ESC "[8H    " ESC "[33mFIRST Prize Winner was: " ESC "[37mANN LEE" NL
         ESC "[9H" NL;
}
const std::string kColorSecond =
    ESC "[10H    " ESC "[33mSECOND Prize Winner was: " ESC "[37mBOB, JR" NL ESC "[11H" NL;
const std::string kColorThird =
    ESC "[12H    " ESC "[33mTHIRD Prize Winner was: " ESC "[37mCY TWO" NL ESC "[13H" ESC "[14H" NL;
// Placed by absolute row, so the tail stays in rows 15 to 17 even when the second or third prize
// is left out.
const std::string kColorTail =
    ESC "[15H    " ESC "[32mCheck with the SYSOP to claim your prize, and thanks for your" NL
    ESC "[16H    participation in Brindle Raffle!" NL
    ESC "[17H" ESC "[0m" NL;

TEST(Bulletins, ColorRowsForOneTwoAndThreePrizes) {
  // A place shows once the count reaches it: 2.5 gives two places, 7 gives no more than three, and
  // 0 still names the first prize.
  struct { float prizes; std::string expected; } cases[] = {
      {1, ColorHead() + kColorTail},
      {2, ColorHead() + kColorSecond + kColorTail},
      {2.5f, ColorHead() + kColorSecond + kColorTail},
      {3, ColorHead() + kColorSecond + kColorThird + kColorTail},
      {7, ColorHead() + kColorSecond + kColorThird + kColorTail},
      {0, ColorHead() + kColorTail},
  };
  for (auto& c : cases)
    EXPECT_EQ(ColorBulletin(kNames, c.prizes, "05-01-2024"), c.expected) << c.prizes;
}

TEST(Bulletins, MonoHasFifteenSixteenOrSeventeenLines) {
  const std::string head = NL "    Brindle Raffle's Winner Listing for 05-01-2024" NL
                           "    " + std::string(42, '-') + NL
                           NL
                           "    The WINNERS for this round were:" NL
                           NL
                           NL
                           "    FIRST Prize Winner was: ANN LEE" NL
                           NL;
  const std::string tail = NL NL
                           "    Check with the SYSOP to claim your prize, and thanks for your" NL
                           "    participation in Brindle Raffle!" NL
                           NL;
  // The head has 9 line ends and the tail 5. One prize adds a single blank line for 15, two add a
  // row and a blank for 16, and three add two rows with a blank between them for 17.
  struct { float prizes; std::string expected; } cases[] = {
      {1, head + NL + tail},
      {2, head + "    SECOND Prize Winner was: BOB, JR" NL NL + tail},
      {3, head + "    SECOND Prize Winner was: BOB, JR" NL NL "    THIRD Prize Winner was: CY TWO" NL + tail},
  };
  for (auto& c : cases) {
    std::string got = MonoBulletin(kNames, c.prizes, "05-01-2024");
    EXPECT_EQ(got, c.expected) << c.prizes;
    EXPECT_EQ(got.find('\x1b'), std::string::npos);
  }
  // Counts CR LF pairs, moving 2 past each hit so that the next search starts behind the pair.
  auto lines = [](const std::string& s) {
    size_t n = 0;
    for (size_t p = s.find(NL); p != std::string::npos; p = s.find(NL, p + 2)) ++n;
    return n;
  };
  EXPECT_EQ(lines(MonoBulletin(kNames, 1, "05-01-2024")), 15u);
  EXPECT_EQ(lines(MonoBulletin(kNames, 2, "05-01-2024")), 16u);
  EXPECT_EQ(lines(MonoBulletin(kNames, 3, "05-01-2024")), 17u);
}

// CP437 letters of a name reach the colour bulletin as they are and the plain one as '?'.
TEST(Bulletins, NamesAboveAsciiArePlainInThePlainBulletinOnly) {
  // In CP437 0x94 and 0x81 are letters with umlauts, 0xDB and 0xB0 block characters. The '~' is
  // 0x7E, the last printable ASCII byte, so it must survive in the plain bulletin.
  const WinnerNames names = {"J\x94RG M\x81LLER", "ANN LEE", "\xdb\xb0~ Z"};
  struct { std::string line, colourPart; } cases[] = {
      {"    FIRST Prize Winner was: J?RG M?LLER" NL, ESC "[37mJ\x94RG M\x81LLER" NL},
      {"    SECOND Prize Winner was: ANN LEE" NL, ESC "[37mANN LEE" NL},
      {"    THIRD Prize Winner was: ??~ Z" NL, ESC "[37m\xdb\xb0~ Z" NL},
  };
  std::string mono = MonoBulletin(names, 3, "05-01-2024");
  std::string colour = ColorBulletin(names, 3, "05-01-2024");
  for (auto& c : cases) {
    EXPECT_NE(mono.find(c.line), std::string::npos) << c.line;
    EXPECT_NE(colour.find(c.colourPart), std::string::npos) << c.colourPart;
  }
  // As unsigned char a failing byte prints as its code, such as 148 for 0x94, and not as a
  // negative number where char is signed.
  for (unsigned char b : mono) EXPECT_TRUE(b == '\r' || b == '\n' || (b >= 0x20 && b <= 0x7e)) << int(b);
}

TEST(Bulletins, LogBlockNamesOnlyThePrizePlaces) {
  const std::string head = "****  Prizes Winners Were Picked!" NL "****  DATE: 05-01-2024" NL
                           "****  1st: ANN LEE" NL;
  // kNames holds three winners in each call, so the prize count alone keeps the second and third
  // out of the log.
  EXPECT_EQ(DrawLogBlock(kNames, 1, "05-01-2024"), head);
  EXPECT_EQ(DrawLogBlock(kNames, 2, "05-01-2024"), head + "****  2nd: BOB, JR" NL);
  EXPECT_EQ(DrawLogBlock(kNames, 3, "05-01-2024"),
            head + "****  2nd: BOB, JR" NL "****  3rd: CY TWO" NL);
}

// ANN LEE wins from two boards, so a row is right only if it pairs the name with its own board.
// The byte 0x8E in the second name tells the forms that keep CP437 from the plain one, which turns
// it into '?'.
LeagueResult League(int64_t round) {
  return {round, {{{"Night_Owl", "ANN LEE", "ABCD123"}, {"The.Arbor", "BOB, JR \x8e", "EFGH4"},
                   {"Dusk", "ANN LEE", "QRST29999"}}},
          {}};
}

// Row for row the board's own bulletin: the names carry their boards, the heading names the
// league round and the claim goes to each winner's own board.
TEST(Bulletins, LeagueColorRowsForOneTwoAndThreePrizes) {
  const std::string head =
      ESC "[40m" ESC "[2J" NL
      ESC "[2H" ESC "[4C" ESC "[0;1;36mBrindle Raffle's Winner Listing for 05-01-2024" NL
      ESC "[3H    " + kLine42 + NL
      ESC "[4H" NL
      ESC "[5H    " ESC "[32mThe " ESC "[31mWINNERS " ESC "[32mof league round 7 were:" NL
      ESC "[6H" ESC "[7H" NL
      ESC "[8H    " ESC "[33mFIRST Prize Winner was: " ESC "[37mANN LEE (Night_Owl)" NL
      ESC "[9H" NL;
  const std::string second =
      ESC "[10H    " ESC "[33mSECOND Prize Winner was: " ESC "[37mBOB, JR \x8e (The.Arbor)" NL ESC "[11H" NL;
  const std::string third =
      ESC "[12H    " ESC "[33mTHIRD Prize Winner was: " ESC "[37mANN LEE (Dusk)" NL ESC "[13H" ESC "[14H" NL;
  const std::string tail =
      ESC "[15H    " ESC "[32mCheck with your board's SYSOP to claim your prize, and thanks for your" NL
      ESC "[16H    participation in the Brindle Raffle league!" NL
      ESC "[17H" ESC "[0m" NL;
  struct { float prizes; std::string expected; } cases[] = {
      {1, head + tail},
      {2, head + second + tail},
      {3, head + second + third + tail},
  };
  for (auto& c : cases) EXPECT_EQ(LeagueColorBulletin(League(7), c.prizes, "05-01-2024"), c.expected) << c.prizes;
}

TEST(Bulletins, LeagueMonoRowsForOneTwoAndThreePrizes) {
  const std::string head = NL "    Brindle Raffle's Winner Listing for 05-01-2024" NL
                           "    " + std::string(42, '-') + NL
                           NL
                           "    The WINNERS of league round 12 were:" NL
                           NL
                           NL
                           "    FIRST Prize Winner was: ANN LEE (Night_Owl)" NL
                           NL;
  const std::string tail = NL NL
                           "    Check with your board's SYSOP to claim your prize, and thanks for your" NL
                           "    participation in the Brindle Raffle league!" NL
                           NL;
  // The optional rows follow the pattern of the board's own plain bulletin, so the lengths are
  // again 15, 16 and 17 lines.
  struct { float prizes; std::string expected; } cases[] = {
      {1, head + NL + tail},
      {2, head + "    SECOND Prize Winner was: BOB, JR ? (The.Arbor)" NL NL + tail},
      {3, head + "    SECOND Prize Winner was: BOB, JR ? (The.Arbor)" NL NL
                 "    THIRD Prize Winner was: ANN LEE (Dusk)" NL + tail},
  };
  for (auto& c : cases) EXPECT_EQ(LeagueMonoBulletin(League(12), c.prizes, "05-01-2024"), c.expected) << c.prizes;
}

// The log keeps the league's whole result, codes included, whatever the board's prizes.
TEST(Bulletins, LeagueLogBlockHoldsEveryPlaceWithBoardAndCode) {
  // No prize count is passed, so nothing can shorten the list. The byte 0x8E stays as it is, since
  // the log is not reduced to ASCII as the plain bulletin is.
  EXPECT_EQ(LeagueDrawLogBlock(League(7), "05-01-2024"),
            "****  League round 7 Winners Were Picked!" NL
            "****  DATE: 05-01-2024" NL
            "****  1st: ANN LEE (Night_Owl) ticket #ABCD123" NL
            "****  2nd: BOB, JR \x8e (The.Arbor) ticket #EFGH4" NL
            "****  3rd: ANN LEE (Dusk) ticket #QRST29999" NL);
}

}  // namespace
