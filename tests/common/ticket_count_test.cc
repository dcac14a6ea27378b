/*
 * Checks ticket counts, 64-bit integers in ten-thousandths of a ticket, as they are parsed,
 * written, printed and made from doubles. Text that is not wholly a number, or does not fit, is
 * refused, while a double that is too large is held at the limit.
 */
#include "common/ticket_count.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TicketCount, ParsesPlainDecimals) {
  // 1.23456 is 12345.6 units and rounds to 12346. 0.00015 is 1.5 units, a half, and goes to the
  // even 2; 0.000051 is just over half a unit and goes to 1.
  struct { const char* text; TicketCount value; } cases[] = {
      {"250", 2500000}, {"-3", -30000}, {"+4", 40000}, {"0", 0}, {"2.5", 25000}, {".5", 5000},
      {"5.", 50000}, {"-.0001", -1}, {"007", 70000}, {"1.23456", 12346},
      // beyond four places: halves to the even neighbour
      {"0.00005", 0}, {"0.00015", 2}, {"0.000051", 1}, {"-0.00015", -2},
      {"922337203685477.5807", std::numeric_limits<int64_t>::max()},
      {"-922337203685477.5808", std::numeric_limits<int64_t>::min()},
  };
  for (auto& c : cases) {
    TicketCount v = 99;
    EXPECT_TRUE(ParseTicketCount(c.text, v)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(TicketCount, RejectsWhatIsNotANumberOrDoesNotFit) {
  // The largest count is 922337203685477.5807. The text ending in 58075 lies half a unit above it
  // and would round to the even 5808, which no longer fits.
  for (const char* text : {"", "abc", "1 ", " 1", ".", "-", "+", "1e3", "1,5", "2..5", "12x",
                           "922337203685477.5808", "922337203685477.58075", "-922337203685477.5809",
                           "99999999999999999999"}) {
    TicketCount v = 0;
    EXPECT_FALSE(ParseTicketCount(text, v)) << text;
  }
}

TEST(TicketCount, WrittenAndPrintedForms) {
  struct { TicketCount c; const char* written; const char* printed; } cases[] = {
      {2500000, "250", " 250 "}, {0, "0", " 0 "}, {-30000, "-3", "-3 "}, {25000, "2.5", " 2.5 "},
      {5000, ".5", " .5 "}, {-1, "-.0001", "-.0001 "}, {12340, "1.234", " 1.234 "},
      {std::numeric_limits<int64_t>::min(), "-922337203685477.5808", "-922337203685477.5808 "},
  };
  for (auto& c : cases) {
    EXPECT_EQ(TicketCountText(c.c), c.written);
    EXPECT_EQ(PrintedTicketCount(c.c), c.printed);
  }
}

TEST(TicketCount, WrittenFormReadsBackUnchanged) {
  // The smallest value has no positive counterpart in 64 bits, so neither direction can simply
  // negate it.
  for (TicketCount c : {TicketCount{1}, TicketCount{-1}, TicketCount{10}, TicketCount{99999}, TicketCount{123456789},
                        std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}) {
    TicketCount back = 0;
    ASSERT_TRUE(ParseTicketCount(TicketCountText(c), back)) << TicketCountText(c);
    EXPECT_EQ(back, c);
  }
}

TEST(TicketCount, OfValueRoundsToFourPlaces) {
  EXPECT_EQ(TicketCountOfValue(2.5), 25000);
  EXPECT_EQ(TicketCountOfValue(0.1), 1000);
  EXPECT_EQ(TicketCountOfValue(-1.23456), -12346);
  EXPECT_EQ(TicketCountOfValue(1e300), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(WholeTickets(-7), -70000);
}
