// The terminal probe's request, the reading of the terminal's report out of the keys,
// and what the reported column tells.

#include "term/charset_probe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CharsetProbe, RequestIsColumnOneTheTestCharacterAndThePositionRequest) {
  // After the CR the two bytes C2 A2 are drawn from column 1. A UTF-8 terminal shows one character
  // and stands on column 2; a CP437 terminal shows two glyphs and stands on column 3. The closing
  // sequence asks for that position.
  EXPECT_EQ(CharsetProbeRequest(), "\r\xc2\xa2\x1b[6n");
}

TEST(CharsetProbe, ReportIsTakenOutOfTheKeys) {
  struct Case {
    const char* name;
    std::string keys;
    std::string kept;  // what the game gets, up to the report (or all, without one)
    int col;           // 0: no report
    // What the scanner still holds back when the keys run out.
    std::string unfinished;
  };
  // Bytes that may be the start of a report are held back, and go to `kept` unchanged once they
  // cannot be one. In "\x1b[1;\x1b[4;2R" the second ESC releases "\x1b[1;", and the report that
  // follows gives column 2.
  const Case cases[] = {
      {"a report", "\x1b[24;2R", "", 2, ""},
      {"keys before it", "ab\r\x1b[5;3R", "ab\r", 3, ""},
      {"an arrow key before it", "\x1b[A\x1b[1;12R", "\x1b[A", 12, ""},
      {"Esc typed before it", "\x1b\x1b[1;2R", "\x1b", 2, ""},
      {"no row", "\x1b[;2R", "\x1b[;2R", 0, ""},
      {"no column", "\x1b[2;R", "\x1b[2;R", 0, ""},
      {"numbers too long", "\x1b[12345;2R", "\x1b[12345;2R", 0, ""},
      {"another final", "\x1b[2;2Hx", "\x1b[2;2Hx", 0, ""},
      {"a character-set choice before it", "\x1b(B\x1b[1;2R", "\x1b(B", 2, ""},
      {"a sequence with intermediates before it", "\x1b[1 q\x1b[1;2R", "\x1b[1 q", 2, ""},
      {"a private sequence", "\x1b[?1;2R", "\x1b[?1;2R", 0, ""},
      {"three numbers", "\x1b[1;2;3R", "\x1b[1;2;3R", 0, ""},
      {"a control inside it was typed", "\x1b[1\r;2R", "\x1b[1\r;2R", 0, ""},
      {"DEL inside it was typed", "\x1b[1;\x7f" "2R", "\x1b[1;\x7f" "2R", 0, ""},
      {"text breaks it off", "\x1b[1;\xc4" "2R", "\x1b[1;\xc4" "2R", 0, ""},
      {"a new escape breaks it off", "\x1b[1;\x1b[4;2R", "\x1b[1;", 2, ""},
      {"an unfinished report", "y\x1b[3;", "y", 0, "\x1b[3;"},
      {"an unfinished escape", "\x1b(", "", 0, "\x1b("},
      {"no keys", "", "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CursorReportScanner scan;
    std::string kept;
    int col = 0;
    for (char key : c.keys) {
      // One key at a time, so that the loop can stop right at the report and leave later keys
      // unscanned.
      std::optional<int> got = ScanCursorReport(scan, key, kept);
      if (got) {
        col = *got;
        break;
      }
    }
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(col, c.col);
    // Fetching the held bytes also empties the scanner, so the second call returns nothing and no
    // key is delivered twice.
    EXPECT_EQ(UnfinishedReport(scan), c.unfinished);
    EXPECT_EQ(UnfinishedReport(scan), "");
  }
}

TEST(CharsetProbe, OnlyColumnTwoMeansUtf8) {
  EXPECT_EQ(CharsetOfColumn(2), CallerCharset::kUtf8);
  // Column 3 is what two separate glyphs leave. The other columns tried, 0 among them, fall back
  // to CP437 as well.
  for (int col : {0, 1, 3, 4, 80}) EXPECT_EQ(CharsetOfColumn(col), CallerCharset::kCp437) << col;
}

}  // namespace
