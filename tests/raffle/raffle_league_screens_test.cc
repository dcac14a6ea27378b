/*
 * Checks the text, colour and row of the notice lines built from a LeagueVisit for the menu, the
 * winners, a refused sale and late voided tickets. OpenRound makes the base visit, and Drawn and
 * Overdue each return a copy with more state added, so a test can combine them. ExpectLines then
 * compares the result with the wanted lines in order.
 */
#include "raffle/league_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/pc_colors.h"

namespace {

LeagueVisit OpenRound() {
  LeagueVisit l;
  l.round = "7";
  l.closes = "06-20-2031 18:00 UTC";
  l.boardLeft = WholeTickets(12);
  l.leagueLeft = WholeTickets(1234);
  l.leagueLeftAsOf = "06-14-2031 10:00 UTC";
  return l;
}

LeagueVisit Drawn(LeagueVisit l) {
  // The drawn round is 6 while the open one is 7, so a winners heading that used the wrong field
  // would fail.
  l.drawnRound = "6";
  // Each entry holds board, winner and ticket in that order, while the printed line puts the
  // winner before the board.
  l.drawn = {{{"Night_Owl", "ANN LEE", "ABCD123"}, {"Dusk", "BOB", "EFGH4"}, {"The.Den", "CY", "QRST29999"}}};
  return l;
}

LeagueVisit Overdue(LeagueVisit l) {
  l.overdueRound = "6";
  l.overdueSince = "06-15-2031 10:00 UTC";
  return l;
}

void ExpectLines(const std::vector<NoticeLine>& got, const std::vector<NoticeLine>& want, const std::string& what) {
  // A size mismatch leaves this helper before the loop can index past the shorter list. It ends
  // only the helper, so the caller goes on to its next case.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].text, want[i].text) << what << " line " << i;
    EXPECT_EQ(got[i].fg, want[i].fg) << what << " line " << i;
    EXPECT_EQ(got[i].row, want[i].row) << what << " line " << i;
  }
}

}  // namespace

TEST(LeagueScreens, WinnerLineNamesTheBoard) {
  EXPECT_EQ(LeagueWinnerLineText({"Night_Owl", "ANN LEE", "ABCD123"}),
            "Winner was: ANN LEE (Night_Owl) with ticket # ABCD123");
  // A board of "-" drops the bracketed board name from the line.
  EXPECT_EQ(LeagueWinnerLineText({"-", "Nobody", "NO Ticket"}), "Winner was: Nobody with ticket # NO Ticket");
}

TEST(LeagueScreens, MenuLines) {
  const std::string left = "League round 7: 1230 tickets left league-wide (as of 06-14-2031 10:00 UTC)";
  struct Case {
    const char* what;
    LeagueVisit league;
    std::vector<NoticeLine> want;
  } cases[] = {
      {"open", OpenRound(), {{left, kCyan, 8}}},
      {"nothing", LeagueVisit{}, {}},
      {"no count heard yet",
       [] {
         LeagueVisit l = OpenRound();
         l.leagueLeftAsOf = "";
         return l;
       }(),
       {{"League round 7: 1230 tickets left league-wide", kCyan, 8}}},
  };
  // The count passed in is 1230 while the visit holds 1234, so the text must come from the
  // argument. A default visit gives no line even with that count.
  for (const Case& c : cases) ExpectLines(LeagueMenuLines(c.league, WholeTickets(1230)), c.want, c.what);
}

TEST(LeagueScreens, MenuLineNeverWiderThanTheScreen) {
  LeagueVisit l = OpenRound();
  // "League round " and this name already take 13 + 60 = 73 characters. The full line would be
  // 130, so it has to be cut to 78, and the check below shows its start is kept.
  l.round = std::string(60, 'R');
  std::vector<NoticeLine> lines = LeagueMenuLines(l, WholeTickets(5));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text.size(), 78u);
  EXPECT_EQ(lines[0].text.substr(0, 13), "League round ");
}

TEST(LeagueScreens, WinnerLinesForEachNumberOfPrizes) {
  // The heading sits on row 4 and the winners six rows apart, on 8, 14 and 20.
  const NoticeLine heading{"League round 6", kCyan, 4};
  const NoticeLine first{"Winner was: ANN LEE (Night_Owl) with ticket # ABCD123", kGrey, 8};
  const NoticeLine second{"Winner was: BOB (Dusk) with ticket # EFGH4", kGrey, 14};
  const NoticeLine third{"Winner was: CY (The.Den) with ticket # QRST29999", kGrey, 20};
  LeagueVisit drawn = Drawn(OpenRound());
  // The visit holds three winners throughout, so the prize count alone decides how many are
  // listed.
  ExpectLines(LeagueWinnerLines(drawn, 1), {heading, first}, "one prize");
  ExpectLines(LeagueWinnerLines(drawn, 2), {heading, first, second}, "two prizes");
  ExpectLines(LeagueWinnerLines(drawn, 3), {heading, first, second, third}, "three prizes");
  ExpectLines(LeagueWinnerLines(OpenRound(), 3), {}, "nothing drawn yet");
}

TEST(LeagueScreens, RefusalLines) {
  LeagueVisit leagueDry = OpenRound();
  // Both sold-out cases pass kBlocksUsed. Zero tickets left in the league is what changes the
  // second line from waiting for more tickets to waiting for the next round.
  leagueDry.leagueLeft = 0;
  const NoticeLine noTickets{"Sorry, there are no tickets left!!", kYellow, 2};
  // The overdue line goes on row 5, below the refusal on rows 2 and 3, with row 4 left blank.
  const NoticeLine overdue{"League round 6: the hub's draw is OVERDUE since 06-15-2031 10:00 UTC", kBrightRed, 5};
  struct Case {
    const char* what;
    LeagueSale sale;
    LeagueVisit league;
    std::vector<NoticeLine> want;
  } cases[] = {
      {"open", LeagueSale::kOpen, OpenRound(), {}},
      {"board sold out, league not",
       LeagueSale::kBlocksUsed,
       OpenRound(),
       {noTickets, {"Check back when the league sends this board more!!", kYellow, 3}}},
      {"league sold out",
       LeagueSale::kBlocksUsed,
       leagueDry,
       {noTickets, {"Check back when the next league round opens!!", kYellow, 3}}},
      {"no round",
       LeagueSale::kNoRound,
       LeagueVisit{},
       {{"Sorry, no league round is open!!", kYellow, 2},
        {"Check back when the hub opens the next one!!", kYellow, 3}}},
      {"closed and overdue",
       LeagueSale::kClosed,
       Overdue(OpenRound()),
       {{"Sorry, the league round has closed until the", kYellow, 2},
        {"hub picks the winners!!", kYellow, 3},
        overdue}},
  };
  for (const Case& c : cases) ExpectLines(LeagueRefusalLines(c.sale, c.league), c.want, c.what);
}

TEST(LeagueScreens, LateVoidNotice) {
  // With no voided tickets there are no lines at all, not even the apology.
  EXPECT_TRUE(LateVoidNotice({}).empty());
  // Both codes share one line, two spaces apart, and the names paired with them are not printed.
  ExpectLines(LateVoidNotice({{"ANN", "ABCD1"}, {"ANN", "EFGH22"}}),
              {{"Sorry, some of your tickets are VOID!!", kYellow, 2},
               {"This board's sales reached the league's draw too late for:", kBrightWhite, 4},
               {"ABCD1  EFGH22", kBrightRed, 5}},
              "two codes");
}
