/*
 * Checks the plain ticket line functions: the exact bytes of a written line, reading in order,
 * line numbers in errors, and appending to a file. Unlike the strict reader, this one passes over
 * an empty line between two tickets.
 */
#include "common/ticket_lines.h"

#include <gtest/gtest.h>

#include "tests/data_errors.h"
#include "tests/temp_dir.h"

TEST(TicketLines, OneWrittenLinePerTicket) {
  EXPECT_EQ(TicketLineText({"JOHN DOE", "ABCY29999"}), "\"JOHN DOE\",\"ABCY29999\"\r\n");
}

TEST(TicketLines, ReadsEveryLineInOrder) {
  std::vector<TicketLine> want = {{"JOHN DOE", "ABCD1"}, {"MARY", "YYYY0"}, {"JOHN, JR", "QRST123"}};
  EXPECT_EQ(ParseTicketLines("sold.dat", "\"JOHN DOE\",\"ABCD1\"\r\n\"MARY\",\"YYYY0\"\n\r\n\"JOHN, JR\",\"QRST123\""),
            want);
  EXPECT_TRUE(ParseTicketLines("sold.dat", "").empty());
}

TEST(TicketLines, MalformedLinesSayWhere) {
  struct { const char* text; const char* message; } cases[] = {
      {"\"A\",\"B1\"\r\n\"C\",\"D2\r\n", "sold.dat line 2: ticket code without its closing quote"},
      {"\"A\",\"B1\"\r\n\"C\"\r\n", "sold.dat line 3: ticket code is missing"},
  };
  for (auto& c : cases) EXPECT_EQ(DataErrorOf([&] { ParseTicketLines("sold.dat", c.text); }), c.message);
}

TEST(TicketLines, AppendOneAndABlock) {
  TempDir dir;
  std::string file = dir / "sold.dat";
  // The file does not exist yet, so the first append has to create it. The empty block further
  // down must leave the bytes as they are.
  AppendTicketLine(file, {"A", "AAAA1"});
  AppendTicketLines(file, {{"B", "BBBB2"}, {"C", "CCCC3"}});
  AppendTicketLines(file, {});
  EXPECT_EQ(ReadBytes(file), "\"A\",\"AAAA1\"\r\n\"B\",\"BBBB2\"\r\n\"C\",\"CCCC3\"\r\n");
  std::vector<TicketLine> want = {{"A", "AAAA1"}, {"B", "BBBB2"}, {"C", "CCCC3"}};
  EXPECT_EQ(ReadTicketLines(file), want);
}
