/*
 * Checks the parsing of name and allowance lines and the lookup by name. Parsing keeps repeated
 * names as separate entries in file order; the lookup then settles which of them counts and
 * ignores the case of the name asked for.
 */
#include "common/extra_file.h"

#include <gtest/gtest.h>

#include "tests/data_errors.h"
#include "tests/temp_dir.h"

TEST(ExtraFile, QuotedAndUnquotedNamesInUpperCase) {
  // PAT's 2.5 tickets become 25000 because counts are held in ten-thousandths of a ticket.
  std::vector<ExtraAllowance> want = {{"JOHN DOE", WholeTickets(25)}, {"MARY ANN", WholeTickets(3)},
                                      {"JOHN DOE", WholeTickets(30)}, {"PAT", 25000}};
  EXPECT_EQ(ParseExtraFile("extra.dat", "\"john doe\",25\r\nMary Ann , 3\n\n  JOHN DOE,30\r\nPat,2.5"), want);
}

TEST(ExtraFile, TheLaterLineWins) {
  std::vector<ExtraAllowance> entries =
      ParseExtraFile("extra.dat", "\"JOHN DOE\",25\r\n\"MARY\",0\r\n\"john doe\",30\r\n");
  TicketCount t = -1;
  EXPECT_TRUE(ExtraAllowanceFor(entries, "JOHN DOE", t));
  EXPECT_EQ(t, WholeTickets(30));
  EXPECT_TRUE(ExtraAllowanceFor(entries, "mary", t));
  EXPECT_EQ(t, 0);
  t = -1;
  // JOHN is only the beginning of a stored name, so it does not match, and the caller's count must
  // stay as it was.
  EXPECT_FALSE(ExtraAllowanceFor(entries, "JOHN", t));
  EXPECT_EQ(t, -1);
}

TEST(ExtraFile, EmptyFileIsValid) {
  TempDir dir;
  WriteBytes(dir / "extra.dat", "");
  EXPECT_TRUE(ReadExtraFile(dir / "extra.dat").empty());
  EXPECT_TRUE(ParseExtraFile("extra.dat", "\r\n  \n").empty());
}

TEST(ExtraFile, MalformedCountSaysWhere) {
  EXPECT_EQ(DataErrorOf([] { ParseExtraFile("extra.dat", "BOB,5\r\nALICE,lots\r\n"); }),
            "extra.dat line 2: allowance \"lots\" is not a number");
}
