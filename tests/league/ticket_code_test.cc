/*
 * Checks that a round and a ticket number give a code, that the code gives the number back, and
 * that numbers of one round don't share a code. A code is four letters from A to Y and one to five
 * digits.
 */
#include "league/ticket_code.h"

#include <gtest/gtest.h>

#include <unordered_set>

TEST(TicketCode, CodesHaveTheDoorsFormAndGiveTheirNumberBack) {
  for (int64_t round : {1, 2, 977}) {
    for (int64_t n : {int64_t{0}, int64_t{1}, int64_t{29999}, int64_t{123456}, kMaxLeagueTickets - 1}) {
      std::string code = LeagueTicketCode(round, n);
      ASSERT_GE(code.size(), 5u);
      ASSERT_LE(code.size(), 9u);
      for (int i = 0; i < 4; ++i) EXPECT_TRUE(code[i] >= 'A' && code[i] <= 'Y') << code;
      EXPECT_EQ(LeagueTicketNumber(round, code), n) << code;
    }
  }
}

TEST(TicketCode, NoTwoNumbersOfARoundShareACode) {
  std::unordered_set<std::string> seen;
  for (int64_t n = 0; n < 200000; ++n) ASSERT_TRUE(seen.insert(LeagueTicketCode(5, n)).second) << n;
}

TEST(TicketCode, RoundsGiveOtherCodes) { EXPECT_NE(LeagueTicketCode(1, 7), LeagueTicketCode(2, 7)); }

TEST(TicketCode, TextsNotOfTheCodeFormHaveNoNumber) {
  // Z is no code letter, 01 has a leading zero, and 30000 is too high, while 29999 on its own is
  // not tested here as digits.
  for (const char* code : {"", "ABCD", "ABCZ1", "abcd1", "ABCD01", "ABCD30000", "ABCD1x", "NO Ticket"})
    EXPECT_FALSE(LeagueTicketNumber(1, code)) << code;
}
