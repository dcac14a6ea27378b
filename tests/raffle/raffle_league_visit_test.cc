/*
 * Checks how a league round is shown to a caller and how a visit's tickets are saved on a league
 * board. The view tests pass the state from OpenRound to LeagueViewOf with a chosen time. The save
 * tests build a visit with LeagueGame, write the state file with WriteState and run SaveVisit, so
 * the visit's copy of the state and the file can differ. They need a TempDir as the working
 * directory, because the files are named without a path.
 */
#include "raffle/league_visit.h"

#include <gtest/gtest.h>

#include "common/league_files.h"
#include "league/league_door.h"
#include "league/league_text.h"
#include "raffle/entry_rules.h"
#include "raffle/game.h"
#include "raffle/round_save.h"
#include "tests/temp_dir.h"

namespace {

const int64_t kClose = *UtcOfText("2031-06-20 18:00:00");

// Round 7 on sale on this board: numbers 100-149 granted, 10 of them taken.
LeagueState OpenRound() {
  LeagueState s;
  s.league = "Owls";
  s.round = 7;
  s.total = 5000;
  s.perCaller = 4;
  s.close = kClose;
  s.graceMinutes = 60;
  s.salesOpen = true;
  // The block's end is exclusive: 100 up to but not including 150 is 50 numbers, and the 10 used
  // leave the 40 expected as boardLeft.
  s.blocks = {{100, 150}};
  s.used = 10;
  s.leagueLeft = 1234;
  s.heard = *UtcOfText("2031-06-14 10:00:00");
  return s;
}

}  // namespace

TEST(LeagueVisit, TimeText) {
  EXPECT_EQ(LeagueTimeText(kClose), "06-20-2031 18:00 UTC");
  // Seconds are dropped, not rounded: 03:04:59 still reads 03:04.
  EXPECT_EQ(LeagueTimeText(*UtcOfText("2031-01-02 03:04:59")), "01-02-2031 03:04 UTC");
}

TEST(LeagueVisit, ViewOfTheRound) {
  LeagueState drawn = OpenRound();
  drawn.result = {6, {{{"Night_Owl", "ANN LEE", "ABCD123"}, {"Dusk", "BOB", "EFGH4"}, {"-", "Nobody", "NO Ticket"}}}, {}};
  // Sales close at 18:00 and the 60 minutes of grace end at 19:00, so `overdue` is 19:01, one
  // minute past them.
  const int64_t before = kClose - 3600, overdue = kClose + 61 * 60;

  LeagueVisit open = LeagueViewOf(OpenRound(), before);
  EXPECT_EQ(open.round, "7");
  EXPECT_EQ(open.closes, "06-20-2031 18:00 UTC");
  EXPECT_EQ(open.boardLeft, WholeTickets(40));
  EXPECT_EQ(open.leagueLeft, WholeTickets(1234));
  EXPECT_EQ(open.leagueLeftAsOf, "06-14-2031 10:00 UTC");
  EXPECT_EQ(open.overdueRound, "");
  EXPECT_EQ(open.drawnRound, "");

  LeagueVisit late = LeagueViewOf(drawn, overdue);
  EXPECT_EQ(late.overdueRound, "7");
  EXPECT_EQ(late.overdueSince, "06-20-2031 19:00 UTC");
  EXPECT_EQ(late.drawnRound, "6");
  // An empty place carries no board: it reads as a board's own empty place.
  EXPECT_EQ(late.drawn, drawn.result.winners);
  EXPECT_EQ(LeagueWinnerLineText(late.drawn[2]), "Winner was: Nobody with ticket # NO Ticket");

  // Round 7 drawn: nothing on sale, nothing overdue.
  LeagueState done = OpenRound();
  // A result for the state's own round ends it; with the result of round 6, as in `drawn`, round 7
  // still counts as overdue.
  done.result.round = 7;
  LeagueVisit after = LeagueViewOf(done, overdue);
  EXPECT_EQ(after.round, "");
  EXPECT_EQ(after.overdueRound, "");
  EXPECT_EQ(after.drawnRound, "7");
}

TEST(LeagueVisit, AllowanceIsTheLeaguesOrLower) {
  std::vector<ExtraAllowance> extra = {{"ANN", WholeTickets(2)}, {"BOB", WholeTickets(9)}};
  EXPECT_EQ(LeagueAllowanceFor(WholeTickets(4), extra, "ANN"), WholeTickets(2));
  // BOB's entry of 9 cannot raise the league's 4, and CY, who has no entry, gets the 4 as well.
  EXPECT_EQ(LeagueAllowanceFor(WholeTickets(4), extra, "BOB"), WholeTickets(4));
  EXPECT_EQ(LeagueAllowanceFor(WholeTickets(4), extra, "CY"), WholeTickets(4));
}

namespace {

// A visit of ANN on a league board that took `codes` in round `round`.
RaffleGame LeagueGame(const LeagueState& state, std::vector<std::string> codes, int64_t round) {
  RaffleGame game;
  game.league = LeagueBoard{state, kClose - 60, LeagueViewOf(state, kClose - 60), {}, {}};
  // UseLeagueRound is given nothing but the game, so the league board has to be set first.
  UseLeagueRound(game);
  game.player = {"ANN", "06-14-2031", WholeTickets(static_cast<int64_t>(codes.size())), 1};
  game.entryDate = "06-14-2031";
  for (const std::string& c : codes) {
    game.tickets.push_back({"ANN", c});
    // One round per ticket, pushed in the same order, so rounds[i] belongs to tickets[i].
    game.league->rounds.push_back(round);
  }
  game.ticketIssued = !codes.empty();
  return game;
}

void WriteState(const LeagueState& s) { WriteBytes(kLeagueStateFile, LeagueStateText(s)); }

}  // namespace

// The league's numbers were taken at G: the save keeps them within the allowance and
// while their round takes the board's sales, and leaves tickleft.dat alone.
TEST(LeagueVisit, SaveOnALeagueBoard) {
  struct Case {
    const char* what;
    bool salesOpen;
    int64_t round;
    size_t sold, closed, over;
  } cases[] = {
      {"open: all stand", true, 7, 3, 0, 0},
      {"final sales made", false, 7, 0, 3, 0},
      {"taken in an earlier round", true, 6, 0, 3, 0},
  };
  for (const Case& c : cases) {
    TempDir dir(true);
    WriteBytes("tickleft.dat", "9\r\n");
    WriteBytes("players.dat", "");
    LeagueState state = OpenRound();
    RaffleGame game = LeagueGame(state, {"AAAA1", "AAAA2", "AAAA3"}, c.round);
    // Changed only after the game has taken its copy, which still says sales are open: the final
    // sales case comes out right only if the save goes by the state file.
    state.salesOpen = c.salesOpen;
    WriteState(state);
    SaveOutcome out = SaveVisit(game, "06-14-2031");
    EXPECT_EQ(out.sold.size(), c.sold) << c.what;
    EXPECT_EQ(out.roundClosed.size(), c.closed) << c.what;
    EXPECT_EQ(out.overAllowance.size(), c.over) << c.what;
    EXPECT_TRUE(out.soldOut.empty()) << c.what;
    EXPECT_EQ(ReadBytes("tickleft.dat"), "9\r\n") << c.what;
    EXPECT_EQ(ReadBytes("sold.dat"),
              c.sold ? "\"ANN\",\"AAAA1\"\r\n\"ANN\",\"AAAA2\"\r\n\"ANN\",\"AAAA3\"\r\n" : "") << c.what;
  }
}

TEST(LeagueVisit, SaveKeepsTheAllowanceAcrossNodes) {
  TempDir dir(true);
  LeagueState state = OpenRound();
  WriteState(state);
  // ANN saved 3 tickets on another node meanwhile; the allowance is the league's 4.
  PlayerRecord other{"ANN", "06-14-2031", WholeTickets(3), 1};
  WriteBytes("players.dat", EncodePlayerRecord(other));
  RaffleGame game = LeagueGame(state, {"AAAA1", "AAAA2"}, 7);
  SaveOutcome out = SaveVisit(game, "06-14-2031");
  // The 3 tickets on file and AAAA1 reach the allowance of 4, so AAAA2, taken later, is void.
  EXPECT_EQ(out.sold, (std::vector<TicketLine>{{"ANN", "AAAA1"}}));
  EXPECT_EQ(out.overAllowance, (std::vector<TicketLine>{{"ANN", "AAAA2"}}));
  EXPECT_EQ(DecodePlayerRecord(ReadBytes("players.dat")).ticketsHeld, WholeTickets(4));
  EXPECT_FALSE(std::filesystem::exists("tickleft.dat"));
}
