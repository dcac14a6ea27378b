/*
 * Checks the file that holds a single number, the tickets left: count to text, text to count, the
 * messages for malformed text, and a round trip on disk.
 */
#include "common/tickets_left.h"

#include <gtest/gtest.h>

#include "tests/data_errors.h"
#include "tests/temp_dir.h"

TEST(TicketsLeft, OneWrittenLine) {
  EXPECT_EQ(TicketsLeftText(WholeTickets(250)), "250\r\n");
  EXPECT_EQ(TicketsLeftText(0), "0\r\n");
  EXPECT_EQ(TicketsLeftText(WholeTickets(-2)), "-2\r\n");
  // A count is kept in ten-thousandths of a ticket, so 25000 is 2.5 tickets.
  EXPECT_EQ(TicketsLeftText(25000), "2.5\r\n");
}

TEST(TicketsLeft, Reads) {
  EXPECT_EQ(ParseTicketsLeft("tickleft.dat", "250\r\n"), WholeTickets(250));
  EXPECT_EQ(ParseTicketsLeft("tickleft.dat", "  -4\n"), WholeTickets(-4));
  EXPECT_EQ(ParseTicketsLeft("tickleft.dat", "7"), WholeTickets(7));
}

TEST(TicketsLeft, MalformedSaysWhat) {
  struct { const char* text; const char* message; } cases[] = {
      {"many\r\n", "tickleft.dat line 1: tickets left \"many\" is not a number"},
      {"", "tickleft.dat line 1: tickets left is missing"},
      {"\r\n\r\n", "tickleft.dat line 3: tickets left is missing"},
  };
  for (auto& c : cases) EXPECT_EQ(DataErrorOf([&] { ParseTicketsLeft("tickleft.dat", c.text); }), c.message);
}

TEST(TicketsLeft, WriteThenRead) {
  TempDir dir;
  WriteTicketsLeft(WholeTickets(250), dir / "tickleft.dat");
  EXPECT_EQ(ReadBytes(dir / "tickleft.dat"), "250\r\n");
  // The name differs in case from the one written, so finding the file must not depend on letter
  // case.
  EXPECT_EQ(ReadTicketsLeft(dir / "TICKLEFT.DAT"), WholeTickets(250));
}
