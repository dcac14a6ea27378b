/*
 * Checks the strict reader of quoted name and ticket code lines: the spellings it accepts, the
 * exact message with file name and line number for a malformed line, and the error for an absent
 * file. The first two tests hand text straight to the parser, while the last goes through the file
 * reader in a temporary directory.
 */
#include "common/ticket_lines.h"

#include <gtest/gtest.h>

#include "common/data_file.h"
#include "tests/temp_dir.h"

TEST(TicketLinesStrict, OneTicketPerLineAnyLineEnd) {
  std::vector<TicketLine> want = {{"JOHN DOE", "ABCD1"}, {"MARY", "YYYY0"}, {"JOHN, JR", "QRST123"},
                                  {"PLAIN", "ABCD2"}};
  // The four records end in CR LF, LF, a lone CR and the end of the text. Blanks around a field
  // are dropped, but the comma inside the quotes of JOHN, JR stays in the name.
  EXPECT_EQ(ParseTicketLinesStrict("sold.dat",
                                   "\"JOHN DOE\",\"ABCD1\"\r\n\"MARY\",\"YYYY0\"\n  \"JOHN, JR\" ,\"QRST123\"\r"
                                   "PLAIN  ,ABCD2"),
            want);
  EXPECT_TRUE(ParseTicketLinesStrict("sold.dat", "").empty());
}

TEST(TicketLinesStrict, MalformedLinesSayWhere) {
  struct { const char* text; const char* message; } cases[] = {
      {"\"A\",\"B1\"\r\n\"C\",\"D2\r\n", "sold.dat line 2: ticket code without its closing quote"},
      {"\"A\",\"B1\"\r\n\"C\r\n\"D\",\"E1\"\r\n", "sold.dat line 2: name without its closing quote"},
      // Field reading alone would take the code from the next line and shift every ticket.
      {"\"A\",\"B1\"\r\n\"C\"\r\n\"D\",\"E1\"\r\n", "sold.dat line 2: ticket code is missing"},
      {"\"A\",\"B1\"\r\n\r\n\"D\",\"E1\"\r\n",
       "sold.dat line 2: empty line (a ticket needs a name and a ticket code)"},
      {"\"A\",\"B1\"\r\n   \r\n", "sold.dat line 2: empty line (a ticket needs a name and a ticket code)"},
      {"\"A\",\"B1\",\"X\"\r\n", "sold.dat line 1: more than a name and a ticket code"},
      {"\"A\",\"B1\",\r\n", "sold.dat line 1: more than a name and a ticket code"},
  };
  for (auto& c : cases) {
    try {
      ParseTicketLinesStrict("sold.dat", c.text);
      // Reached only when nothing is thrown; without it a wrongly accepted line would pass
      // unnoticed.
      ADD_FAILURE() << c.text;
    } catch (const DataFileError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(TicketLinesStrict, MissingFile) {
  TempDir dir;
  try {
    ReadTicketLinesStrict(dir / "sold.dat");
    ADD_FAILURE();
  } catch (const DataFileError& e) {
    EXPECT_TRUE(e.missing);
  }
}
