/*
 * Checks what must go before text appended to a ticket file or a log, so that the new text starts
 * on a line of its own. For tickets, a last line without its end is accepted if it holds a whole
 * ticket and refused with a DataFileError if it is cut short; for logs, such a line is simply
 * ended. The last test runs the real append functions over the same situations and compares the
 * files byte for byte.
 */
#include "common/line_end_check.h"

#include <gtest/gtest.h>

#include "common/raffle_log.h"
#include "common/ticket_lines.h"
#include "tests/temp_dir.h"

namespace {

// Two whole tickets, the second without a line end; the cases add an end to it or cut into its
// code.
const std::string kTwo = "\"ANN\",\"ABCD1\"\r\n\"BOB\",\"EFGH2\"";

}  // namespace

TEST(LineEndCheck, TheEndOfAFileOfTickets) {
  struct Case {
    const char* what;
    std::string bytes;  // "<none>": no file
    std::string added;  // what goes before an appended ticket
    int refusedLine;    // 0: not refused
    std::string problem;
  };
  const std::string manyLines = [] {
    std::string s;
    for (int i = 0; i < 600; ++i) s += "\"A NAME OF SOME LENGTH\",\"ABCD" + std::to_string(i) + "\"\r\n";
    return s;
  }();
  const Case cases[] = {
      {"CR LF", kTwo + "\r\n", "", 0, ""},
      {"LF", kTwo + "\n", "", 0, ""},
      {"CR", kTwo + "\r", "", 0, ""},
      {"no line end after a whole ticket", kTwo, "\r\n", 0, ""},
      {"one whole ticket and nothing else", "\"ANN\",\"ABCD1\"", "\r\n", 0, ""},
      {"empty file", "", "", 0, ""},
      {"no file", "<none>", "", 0, ""},
      {"cut short in the code's quotes", kTwo.substr(0, kTwo.size() - 3), "", 2,
       "the last line, without its line end, is cut short: ticket code without its closing quote"},
      {"cut short after the name", "\"ANN\",\"ABCD1\"\n\"BOB\"", "", 2,
       "the last line, without its line end, is cut short: ticket code is missing"},
      {"cut short in the name", "\"ANN\",\"ABCD1\"\r\"BO", "", 2,
       "the last line, without its line end, is cut short: name without its closing quote"},
      {"numbered past mixed line ends", "\"A\",\"B\"\r\n\"C\",\"D\"\r\"E\",\"F\"\n\r\n\"G\",\"H", "", 5,
       "the last line, without its line end, is cut short: ticket code without its closing quote"},
      {"a long file, whole last ticket", manyLines + "\"ZED\",\"ZZZZ9\"", "\r\n", 0, ""},
      {"a long file, cut short", manyLines + "\"ZED\",\"ZZ", "", 601,
       "the last line, without its line end, is cut short: ticket code without its closing quote"},
      {"a last line longer than any ticket", "\"A\",\"B\"\r\n" + std::string(1 << 21, 'x'), "", 2,
       "the last line, without its line end, is cut short: longer than any ticket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string file = dir / "sold.dat";
    if (c.bytes != "<none>") WriteBytes(file, c.bytes);
    if (c.refusedLine == 0) {
      EXPECT_EQ(TicketLineEndToAdd(file), c.added);
      continue;
    }
    try {
      TicketLineEndToAdd(file);
      ADD_FAILURE() << "not refused";
    } catch (const DataFileError& e) {
      EXPECT_EQ(e.line, c.refusedLine);
      EXPECT_EQ(e.problem, c.problem);
    }
    // Reached only by the refused cases: the check must leave the damaged file as it found it.
    EXPECT_EQ(ReadBytes(file), c.bytes);
  }
}

TEST(LineEndCheck, TheEndOfATextLog) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string added;
  };
  for (const Case& c : {Case{"CR LF", "a line\r\n", ""}, Case{"LF", "a line\n", ""}, Case{"CR", "a line\r", ""},
                        Case{"none", "a line\r\ncut", "\r\n"}, Case{"empty", "", ""},
                        Case{"a quote cut short is text like any other", "\"half", "\r\n"}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteBytes(dir / "raffle.log", c.bytes);
    EXPECT_EQ(LogLineEndToAdd(dir / "raffle.log"), c.added);
  }
  TempDir dir;
  // A log that does not exist yet needs nothing before its first line.
  EXPECT_EQ(LogLineEndToAdd(dir / "none.log"), "");
}

TEST(LineEndCheck, AppendsStartALineOfTheirOwn) {
  TempDir dir;
  const std::string visit = VisitLogEntry("ANN", "01-02-2026", "10:11:12", 1);
  WriteBytes(dir / "raffle.log", "edited by hand");
  AppendToLog(visit, dir / "raffle.log");
  EXPECT_EQ(ReadBytes(dir / "raffle.log"), "edited by hand\r\n" + visit);
  AppendLogLines(dir / "LINTEL.ERR", "first\r\n");
  AppendLogLines(dir / "LINTEL.ERR", "second\r\n");
  EXPECT_EQ(ReadBytes(dir / "LINTEL.ERR"), "first\r\nsecond\r\n");
  // A log of LF lines gets the LF its last line lacks.
  WriteBytes(dir / "league.log", "one\ntwo");
  AppendLogLines(dir / "league.log", "three\n");
  EXPECT_EQ(ReadBytes(dir / "league.log"), "one\ntwo\nthree\n");

  // The first append supplies the CR LF that kTwo lacks and ends its own line, so the second has
  // nothing to add.
  WriteBytes(dir / "temptick.dat", kTwo);
  AppendTicketLine(dir / "temptick.dat", {"CY", "CCCC9"});
  AppendTicketLines(dir / "temptick.dat", {{"DEE", "DDDD1"}});
  EXPECT_EQ(ReadBytes(dir / "temptick.dat"), kTwo + "\r\n\"CY\",\"CCCC9\"\r\n\"DEE\",\"DDDD1\"\r\n");

  // The cut ticket stays the last line: joining a new ticket to it would spoil both, so the append
  // throws before it writes.
  const std::string cut = kTwo + "\r\n\"CY\",\"CC";
  WriteBytes(dir / "temptick.dat", cut);
  EXPECT_THROW(AppendTicketLine(dir / "temptick.dat", {"DEE", "DDDD1"}), DataFileError);
  EXPECT_EQ(ReadBytes(dir / "temptick.dat"), cut);
}
