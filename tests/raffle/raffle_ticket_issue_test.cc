/*
 * Checks how ticket codes are made and how a ticket is given out. TicketCodeOf is tested with
 * fixed numbers, and DrawTicketCode by seeding the generator twice and replaying the same numbers
 * through TicketCodeOf. IssueTicket changes the game in memory and adds a line to temptick.dat in
 * the working directory.
 */
#include "raffle/ticket_issue.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/random.h"
#include "tests/temp_dir.h"

TEST(RaffleTicketIssue, CodeOfFiveNumbers) {
  // The largest double below 1 must still give Y and 29999, not the next letter or 30000.
  const double justBelowOne = std::nextafter(1.0, 0.0);
  struct Case {
    // Each of the first four numbers is multiplied by 25 and cut to a letter's index: 0.25 gives
    // 6.25, so 6, which is G. The fifth is multiplied by 30000: 0.03334 gives 1000.2, so 1000.
    std::array<double, 5> r;
    const char* want;
  } cases[] = {
      {{0, 0, 0, 0, 0}, "AAAA0"},
      {{0.5, 0.25, 0.75, 0.125, 0.5}, "MGSD15000"},
      {{0.999, 0.93, 0.09, 0.13, 0.03334}, "YXCD1000"},
      {{0.0399, 0.04001, 0.9599, 0.9601, 0.00003}, "ABXY0"},
      {{justBelowOne, justBelowOne, justBelowOne, justBelowOne, justBelowOne}, "YYYY29999"},
  };
  for (const Case& c : cases) EXPECT_EQ(TicketCodeOf(c.r), c.want);
}

TEST(RaffleTicketIssue, DrawUsesFiveFreshNumbersInOrder) {
  for (uint64_t seed : {1u, 7u, 12345u}) {
    SeedRandomWith(seed);
    std::array<double, 5> r;
    for (double& v : r) v = RandomUnit();
    // The second five show that a draw takes exactly five numbers, since one more or fewer would
    // shift the next code.
    std::array<double, 5> r2;
    for (double& v : r2) v = RandomUnit();
    SeedRandomWith(seed);
    EXPECT_EQ(DrawTicketCode(), TicketCodeOf(r));
    EXPECT_EQ(DrawTicketCode(), TicketCodeOf(r2));
  }
}

namespace {

// Four letters A-Y, then a whole number below 30000 without leading zeros.
bool IsTicketCode(const std::string& code) {
  // Four letters and one to five digits; the bound also keeps the number short enough for stoi.
  if (code.size() < 5 || code.size() > 9) return false;
  for (int i = 0; i < 4; ++i)
    if (code[i] < 'A' || code[i] > 'Y') return false;
  std::string number = code.substr(4);
  if (number.find_first_not_of("0123456789") != std::string::npos) return false;
  // A lone 0 is a valid number, as in AAAA0.
  if (number.size() > 1 && number[0] == '0') return false;
  return std::stoi(number) < 30000;
}

}  // namespace

TEST(RaffleTicketIssue, DrawnCodesAreFourLettersAToYAndANumberBelow30000) {
  SeedRandomWith(99);
  bool sawY = false, sawA = false;
  for (int i = 0; i < 5000; ++i) {
    std::string code = DrawTicketCode();
    ASSERT_TRUE(IsTicketCode(code)) << code;
    sawY = sawY || code.find('Y') != std::string::npos;
    sawA = sawA || code.find('A') != std::string::npos;
  }
  EXPECT_TRUE(sawA && sawY);
}

TEST(RaffleTicketIssue, AllowanceUsedWhenHeldReachesIt) {
  struct Case {
    // Holding as much as the allowance already counts as used, so 0 of 0 is used, while 2 of 2.5
    // is not.
    TicketCount held, allowance;
    bool used;
  } cases[] = {
      {0, 0, true},
      {WholeTickets(1), WholeTickets(2), false},
      {WholeTickets(2), WholeTickets(2), true},
      {WholeTickets(5), WholeTickets(2), true},
      {WholeTickets(2), WholeTickets(2) + 5000, false},
  };
  for (const Case& c : cases) {
    RaffleGame game;
    game.player.ticketsHeld = c.held;
    game.config.ticketsPerPlayer = c.allowance;
    EXPECT_EQ(AllowanceUsed(game), c.used) << c.held << " of " << c.allowance;
  }
}

TEST(RaffleTicketIssue, IssueCountsTheTicketAndAppendsItsLine) {
  TempDir dir(true);
  RaffleGame game;
  game.player.name = "JOHN DOE";
  // One ticket is left but two are issued: IssueTicket does not stop at zero, and the count goes
  // to -1.
  game.ticketsLeft = WholeTickets(1);
  game.player.ticketsHeld = WholeTickets(3);
  IssueTicket(game, "ABCD123");
  IssueTicket(game, "XYAB0");
  EXPECT_TRUE(game.ticketIssued);
  EXPECT_EQ(game.ticketsLeft, WholeTickets(-1));
  EXPECT_EQ(game.player.ticketsHeld, WholeTickets(5));
  EXPECT_EQ(game.tickets, (std::vector<TicketLine>{{"JOHN DOE", "ABCD123"}, {"JOHN DOE", "XYAB0"}}));
  EXPECT_EQ(ReadBytes(dir / "temptick.dat"), "\"JOHN DOE\",\"ABCD123\"\r\n\"JOHN DOE\",\"XYAB0\"\r\n");
}
