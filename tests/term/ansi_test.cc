// The ANSI interpreter of the PC screen: bytes fed in, cells and cursor out.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "term/screen.h"

using namespace std::string_literals;

// Macros, not constants, so that the preprocessor can join them to the literals beside them: CSI
// "5;10HX" is one string. The join also ends the hex escape where it should. Written as one
// literal, "\x1bcb" would take the c and b as more hex digits.
#define ESC "\x1b"
#define CSI "\x1b["

namespace {

// A run of cells on one row, all holding `text` in `attr`.
struct CellRun {
  // Rows and columns count from 1, as the cursor does.
  int row;
  int col;
  std::string text;
  // The high byte of a cell: foreground in the low four bits, background in the next three, blink
  // in the top bit. 0x1E is colour 14 on colour 1.
  uint8_t attr;
};

// Only the cells named in `runs` are compared, so a case with no runs checks just the cursor and
// that no sequence is left open.
struct AnsiCase {
  const char* name;
  std::vector<std::string> writes;  // fed one call each, so sequences may be split
  int row;                          // expected cursor
  int col;
  std::vector<CellRun> runs;
  // Last in the struct so that a row can leave it out and get the whole screen. The cases that
  // stop at the area's edge give 23.
  int scrollBottom = 25;
};

void ExpectRun(const PcScreen& s, const CellRun& run, const char* name) {
  for (size_t i = 0; i < run.text.size(); ++i) {
    // Both coordinates lose one to become an index: row 5, column 10 is cell 4 * 80 + 9 = 329. A
    // run past column 80 would read on into the next row, so runs have to fit their row.
    uint16_t cell = s.cells[(run.row - 1) * kScreenCols + run.col - 1 + static_cast<int>(i)];
    // Glyph bytes from 0x80 up are negative where char is signed. The cast keeps them comparable
    // with the low byte of the cell.
    EXPECT_EQ(cell & 0xFF, static_cast<uint8_t>(run.text[i]))
        << name << ": character at " << run.row << "," << run.col + static_cast<int>(i);
    EXPECT_EQ(cell >> 8, run.attr) << name << ": attribute at " << run.row << ","
                                   << run.col + static_cast<int>(i);
  }
}

// The area is set after the reset because a reset puts its last row back to 25.
PcScreen Fresh(int lastAreaRow = 25) {
  PcScreen s;
  ScreenReset(s);
  ScreenSetScrollArea(s, lastAreaRow);
  return s;
}

// Rows 1-23 as the area and "status" on row 24, as while a caller is in the door.
PcScreen WithStatusRow() {
  PcScreen s = Fresh(23);
  // ScreenSetCursor reaches row 24 although the area ends at 23, which a CSI H would not. The
  // cursor is left on row 24, so the tests move it back into the area before they write.
  ScreenSetCursor(s, 24, 1);
  ScreenWrite(s, "status", false);
  return s;
}

TEST(AnsiInterpreter, SequencesTable) {
  // ANSI and the PC number the colours differently: ANSI has red 1, yellow 3, blue 4 and cyan 6,
  // the PC has red 4, brown 6, blue 1 and cyan 3. So in "1;33;44" the 33 gives 6, the 1 adds 8 for
  // brightness and the 44 gives background 1, which makes 0x1E. Blink sets the top bit: "5;31;40"
  // is 0x84. Erased cells take the current attribute too, hence 0x17 after "44m".
  const std::vector<AnsiCase> cases = {
      {"plain text", {"Hello"}, 1, 6, {{1, 1, "Hello ", 0x07}}},
      {"cursor position H", {CSI "5;10HX"}, 5, 11, {{5, 10, "X", 0x07}}},
      {"cursor position f", {CSI "7;3fY"}, 7, 4, {{7, 3, "Y", 0x07}}},
      {"cursor position defaults", {CSI "9;9H" CSI "H"}, 1, 1, {}},
      {"cursor position empty row", {CSI ";5H"}, 1, 5, {}},
      {"cursor position zero is one", {CSI "0;0H"}, 1, 1, {}},
      {"cursor position clamped", {CSI "99;99H"}, 25, 80, {}},
      {"cursor position inside the area", {CSI "99;1H"}, 23, 1, {}, 23},
      {"cursor up", {CSI "10;10H" CSI "3A"}, 7, 10, {}},
      {"cursor up default and zero", {CSI "10;10H" CSI "A" CSI "0A"}, 8, 10, {}},
      {"cursor up stops at row 1", {CSI "3;3H" CSI "99A"}, 1, 3, {}},
      {"cursor down", {CSI "B" CSI "4B"}, 6, 1, {}},
      {"cursor down stops at the area", {CSI "20;1H" CSI "9B"}, 23, 1, {}, 23},
      {"cursor forward", {CSI "5C" CSI "C"}, 1, 7, {}},
      {"cursor forward stops at 80", {CSI "200C"}, 1, 80, {}},
      {"cursor back", {CSI "1;20H" CSI "4D" CSI "D"}, 1, 15, {}},
      {"cursor back stops at 1", {CSI "1;20H" CSI "40D"}, 1, 1, {}},
      {"save and restore", {CSI "5;6H" CSI "s" CSI "1;1Hab" CSI "uZ"}, 5, 7, {{5, 6, "Z", 0x07}}},
      {"yellow on blue", {CSI "1;33;44mX"}, 1, 2, {{1, 1, "X", 0x1E}}},
      {"white on black", {CSI "1;33;44m" CSI "0;37;40mX"}, 1, 2, {{1, 1, "X", 0x07}}},
      {"blinking bright white", {CSI "1;37;40m" CSI "5;37;40mX"}, 1, 2, {{1, 1, "X", 0x8F}}},
      {"blinking dark", {CSI "5;31;40mX"}, 1, 2, {{1, 1, "X", 0x84}}},
      {"every colour",
       {CSI "0;30;47m0" CSI "0;34;41m1" CSI "0;32;42m2" CSI "0;36;43m3" CSI "0;31;44m4" CSI
        "0;35;45m5" CSI "0;33;46m6" CSI "0;37;40m7"},
       1,
       9,
       {{1, 1, "0", 0x70},
        {1, 2, "1", 0x41},
        {1, 3, "2", 0x22},
        {1, 4, "3", 0x63},
        {1, 5, "4", 0x14},
        {1, 6, "5", 0x55},
        {1, 7, "6", 0x36},
        {1, 8, "7", 0x07}}},
      {"empty SGR resets", {CSI "1;31;44m" CSI "mX"}, 1, 2, {{1, 1, "X", 0x07}}},
      {"colour keeps brightness", {CSI "1m" CSI "32mX"}, 1, 2, {{1, 1, "X", 0x0A}}},
      {"normal intensity and blink off", {CSI "1;5;36m" CSI "22;25mX"}, 1, 2, {{1, 1, "X", 0x03}}},
      {"default colours", {CSI "1;33;44m" CSI "39;49mX"}, 1, 2, {{1, 1, "X", 0x0F}}},
      {"unknown SGR ignored", {CSI "4;7;33mX"}, 1, 2, {{1, 1, "X", 0x06}}},
      {"erase display clears and homes",
       {"abc" CSI "5;5Hdef" CSI "44m" CSI "2J"},
       1,
       1,
       {{1, 1, "   ", 0x17}, {5, 5, "   ", 0x17}}},
      {"other erase display forms ignored", {"abc" CSI "J" CSI "1J"}, 1, 4, {{1, 1, "abc", 0x07}}},
      {"erase to end of line", {"abcdef" CSI "1;3H" CSI "K"}, 1, 3, {{1, 1, "ab    ", 0x07}}},
      {"erase to end of line 0K in background",
       {"abcdef" CSI "1;3H" CSI "41m" CSI "0K"},
       1,
       3,
       {{1, 1, "ab", 0x07}, {1, 3, "    ", 0x47}, {1, 80, " ", 0x47}}},
      {"erase to start of line", {"abcdef" CSI "1;3H" CSI "1K"}, 1, 3, {{1, 1, "   def", 0x07}}},
      {"erase whole line", {"abcdef" CSI "1;3H" CSI "2K"}, 1, 3, {{1, 1, "      ", 0x07}}},
      {"carriage return and line feed", {"abc\r\ndef"}, 2, 4, {{1, 1, "abc", 0x07}, {2, 1, "def", 0x07}}},
      {"line feed keeps the column", {"ab\ncd"}, 2, 5, {{2, 3, "cd", 0x07}}},
      {"backspace moves without erasing", {"abc\b\bX"}, 1, 3, {{1, 1, "aXc", 0x07}}},
      {"backspace stops at column 1", {"\b\bX"}, 1, 2, {{1, 1, "X", 0x07}}},
      {"tab to the next stop", {"a\tb\tc"}, 1, 18, {{1, 9, "b", 0x07}, {1, 17, "c", 0x07}}},
      {"tab stops at 80", {CSI "1;78H\t"}, 1, 80, {}},
      {"NUL ignored", {"a\0b"s}, 1, 3, {{1, 1, "ab", 0x07}}},
      {"PC glyphs", {"\x18\x19\x1a\x01\xc4\x7f\xdb"}, 1, 8, {{1, 1, "\x18\x19\x1a\x01\xc4\x7f\xdb", 0x07}}},
      {"split sequence", {"\x1b", "[1;3", "3", ";44", "mX"}, 1, 2, {{1, 1, "X", 0x1E}}},
      {"split between ESC and bracket", {"a\x1b", "[2;2Hb"}, 2, 3, {{1, 1, "a", 0x07}, {2, 2, "b", 0x07}}},
      {"unknown final byte ignored", {"a" CSI "5nb" CSI "6;1Rc"}, 1, 4, {{1, 1, "abc", 0x07}}},
      {"private sequence ignored", {"a" CSI "?25l" CSI "?7hb"}, 1, 3, {{1, 1, "ab", 0x07}}},
      {"sequence with intermediate ignored", {"a" CSI "1 qb"}, 1, 3, {{1, 1, "ab", 0x07}}},
      {"character set choice ignored", {"a" ESC "(Bb"}, 1, 3, {{1, 1, "ab", 0x07}}},
      {"other escapes ignored", {"a" ESC "cb" ESC "7c"}, 1, 4, {{1, 1, "abc", 0x07}}},
      {"ESC restarts a sequence", {CSI "12" CSI "2;2HX"}, 2, 3, {{2, 2, "X", 0x07}}},
      {"controls inside a sequence act", {"ab" CSI "1\r;5HX"}, 1, 6, {{1, 5, "X", 0x07}}},
      {"text byte breaks a sequence", {CSI "1;3\xc4X"}, 1, 3, {{1, 1, "\xc4X", 0x07}}},
      {"lone ESC before text", {"\x1b\xc4"}, 1, 2, {{1, 1, "\xc4", 0x07}}},
      {"huge numbers clamp", {CSI "99999999999;99999999999H"}, 25, 80, {}},
      {"bell counts, draws nothing", {"a\ab"}, 1, 3, {{1, 1, "ab", 0x07}}},
  };
  for (const AnsiCase& c : cases) {
    // A screen of its own for each case, since colours, the saved cursor and a half-read sequence
    // all live in it.
    PcScreen s = Fresh(c.scrollBottom);
    // Each write is a separate call. What was read of a sequence waits in s.ansi for the next one,
    // as in "split sequence", where five writes make one colour change and an X.
    for (const std::string& w : c.writes) ScreenWriteAnsi(s, w);
    EXPECT_EQ(s.row, c.row) << c.name;
    EXPECT_EQ(s.col, c.col) << c.name;
    for (const CellRun& run : c.runs) ExpectRun(s, run, c.name);
    // A sequence left open would swallow the start of whatever is written next.
    EXPECT_FALSE(AnsiInSequence(s.ansi)) << c.name << ": interpreter left inside a sequence";
  }
}

TEST(AnsiInterpreter, BellIsCounted) {
  PcScreen s = Fresh();
  ScreenWriteAnsi(s, "a\ab\a");
  EXPECT_EQ(s.bells, 2);
}

TEST(AnsiInterpreter, WrapAfterColumn80IsDeferred) {
  PcScreen s = Fresh();
  ScreenWriteAnsi(s, std::string(80, 'x'));
  // The 80th character leaves the cursor on column 80 with the wrap still pending.
  EXPECT_EQ(s.row, 1);
  EXPECT_EQ(s.col, 80);
  // The next drawn character carries out the wrap first, so y lands on row 2, column 1 and the
  // cursor ends on column 2.
  ScreenWriteAnsi(s, "y");
  EXPECT_EQ(ScreenRowText(s, 2).substr(0, 1), "y");
  EXPECT_EQ(s.row, 2);
  EXPECT_EQ(s.col, 2);
}

TEST(AnsiInterpreter, FullRowThenLineEndMovesOneRow) {
  // What a caller's terminal does with 80 characters and CR LF: one row down, not two.
  PcScreen s = Fresh();
  // The CR goes to column 1 of row 1 and drops the pending wrap, then the LF moves to row 2.
  // Wrapping at once after the 80th character would put the z on row 3.
  ScreenWriteAnsi(s, std::string(80, 'x') + "\r\nz");
  EXPECT_EQ(s.row, 2);
  EXPECT_EQ(ScreenRowText(s, 2).substr(0, 2), "z ");
}

TEST(AnsiInterpreter, LineFeedOnLastAreaRowScrollsOnlyTheArea) {
  PcScreen s = WithStatusRow();
  // The background is changed before the line feed because the row scrolled in is blanked in the
  // colour current at that moment.
  ScreenWriteAnsi(s, CSI "1;1Hfirst" CSI "2;1Hsecond" CSI "23;1Hlast" CSI "44m\n");
  EXPECT_EQ(ScreenRowText(s, 1).substr(0, 6), "second");
  // Row 23 went up to row 22, so the area scrolled by exactly one row.
  EXPECT_EQ(ScreenRowText(s, 22).substr(0, 4), "last");
  EXPECT_EQ(ScreenRowText(s, 23), std::string(80, ' '));
  // Cell 22 * 80 = 1760 is the first of row 23.
  EXPECT_EQ(s.cells[22 * kScreenCols] >> 8, 0x17) << "new row blank in the current background";
  EXPECT_EQ(ScreenRowText(s, 24).substr(0, 6), "status");
  EXPECT_EQ(s.row, 23);
  // "last" ended on column 5, and a line feed alone keeps the column.
  EXPECT_EQ(s.col, 5);
}

TEST(AnsiInterpreter, WrapOnLastRowOfFullScreenScrolls) {
  PcScreen s = Fresh();
  // The 80 characters fill row 25 and leave the wrap pending there.
  ScreenWriteAnsi(s, "top" CSI "25;1H" + std::string(80, 'b'));
  EXPECT_EQ(ScreenRowText(s, 1).substr(0, 3), "top") << "filling row 25 must not scroll";
  // One more character makes the wrap happen: the full row moves up to 24, the c starts row 25 and
  // "top" leaves the screen.
  ScreenWriteAnsi(s, "c");
  EXPECT_EQ(ScreenRowText(s, 24), std::string(80, 'b'));
  EXPECT_EQ(ScreenRowText(s, 25).substr(0, 2), "c ");
  EXPECT_NE(ScreenRowText(s, 1).substr(0, 3), "top");
}

TEST(AnsiInterpreter, LineFeedBelowTheAreaStopsAtRow25) {
  PcScreen s = Fresh(23);
  ScreenWriteAnsi(s, CSI "1;1Htop");
  // Placed directly, because a CSI H would stop at row 23, the end of the area.
  ScreenSetCursor(s, 24, 1);
  // Below the area a line feed only moves down. The first goes from 24 to 25, the other two stay
  // there, and nothing scrolls.
  ScreenWriteAnsi(s, "\n\n\n");
  EXPECT_EQ(s.row, 25);
  EXPECT_EQ(ScreenRowText(s, 1).substr(0, 3), "top");
}

TEST(AnsiInterpreter, EraseDisplayKeepsRowsBelowTheArea) {
  PcScreen s = WithStatusRow();
  // The 2J blanks rows 1 to 23 and homes the cursor. Row 24 lies outside the area and keeps its
  // text.
  ScreenWriteAnsi(s, CSI "1;1Htext" CSI "2J");
  EXPECT_EQ(ScreenRowText(s, 1), std::string(80, ' '));
  EXPECT_EQ(ScreenRowText(s, 23), std::string(80, ' '));
  EXPECT_EQ(ScreenRowText(s, 24).substr(0, 7), "status ");
  EXPECT_EQ(s.row, 1);
  EXPECT_EQ(s.col, 1);
}

TEST(AnsiInterpreter, CursorDownBelowTheAreaGoesToRow25) {
  PcScreen s = Fresh(23);
  ScreenSetCursor(s, 24, 1);
  // From inside the area this would stop at row 23. From row 24 the limit is the screen: 24 + 5 is
  // cut to 25.
  ScreenWriteAnsi(s, CSI "5B");
  EXPECT_EQ(s.row, 25);
}

TEST(AnsiInterpreter, EndlessParameterListIsSkipped) {
  PcScreen s = Fresh();
  std::string bytes = CSI;
  for (int i = 0; i < 100000; ++i) bytes += "1;";
  // The final m ends the overlong sequence, which is dropped as a whole. Even the 31 at its end
  // has no effect, so the X is drawn in 0x07.
  bytes += "31mX";
  ScreenWriteAnsi(s, bytes);
  // The shift binds tighter than the |, so this reads as 'X' | (0x07 << 8), which is 0x0758.
  EXPECT_EQ(s.cells[0], 'X' | 0x07 << 8) << "the overlong sequence changes nothing";
  // However many bytes arrive, what is kept of the parameters stays bounded.
  EXPECT_LE(s.ansi.params.size(), 64u);
  ScreenWriteAnsi(s, CSI "1;31mY");
  EXPECT_EQ(s.cells[1], 'Y' | 0x0C << 8) << "the next sequence works again";
}

TEST(AnsiInterpreter, EveryByteSplitAnywhereGivesTheSameScreen) {
  const std::string bytes = CSI "2J" CSI "1;33;44mHello" CSI "5;10H" CSI "0;37;40m\xc4\xc4" CSI "s"
                            CSI "K" CSI "3A" CSI "u" CSI "12C!\r\n\t#";
  PcScreen whole = Fresh();
  ScreenWriteAnsi(whole, bytes);
  // The cut runs from 0 up to and including the size, so an empty first and an empty second write
  // are tried as well.
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    PcScreen split = Fresh();
    ScreenWriteAnsi(split, bytes.substr(0, cut));
    ScreenWriteAnsi(split, bytes.substr(cut));
    // ASSERT stops at the first cut that differs, where EXPECT could repeat the same failure for
    // each later one.
    ASSERT_EQ(0, memcmp(whole.cells, split.cells, sizeof(whole.cells))) << "cut at " << cut;
    ASSERT_EQ(whole.row, split.row) << "cut at " << cut;
    ASSERT_EQ(whole.col, split.col) << "cut at " << cut;
  }
}

TEST(AnsiInterpreter, ArbitraryBytesKeepTheModelConsistent) {
  // A fixed pseudo-random stream heavy in ESC, '[' and digits.
  const char alphabet[] = "\x1b\x1b[[[0123456789;;;HfABCDsuJKmq?\r\n\b\t\a\x7f\x80\xff\x00 aZ";
  // A fixed seed gives the same streams on each run, so a failure can be repeated.
  uint32_t seed = 12345;
  for (int round = 0; round < 200; ++round) {
    // Even rounds use the whole screen, odd ones an area ending at row 23.
    PcScreen s = Fresh(round % 2 ? 23 : 25);
    std::string bytes;
    for (int i = 0; i < 500; ++i) {
      // Unsigned arithmetic wraps at 32 bits, which this generator relies on.
      seed = seed * 1103515245u + 12345u;
      // The upper bits are used because the low bits of such a generator repeat quickly. The - 1
      // leaves out the literal's closing NUL; the NUL written inside the alphabet stays in play.
      bytes += alphabet[(seed >> 16) % (sizeof(alphabet) - 1)];
    }
    ScreenWriteAnsi(s, bytes);
    ASSERT_GE(s.row, 1);
    ASSERT_LE(s.row, 25);
    ASSERT_GE(s.col, 1);
    ASSERT_LE(s.col, 80);
    ASSERT_GE(s.fg, 0);
    // A foreground is a colour up to 7, plus 8 for bright and 16 for blink: 7 + 8 + 16 = 31. A
    // background has neither addition and ends at 7.
    ASSERT_LE(s.fg, 31);
    ASSERT_GE(s.bg, 0);
    ASSERT_LE(s.bg, 7);
    ASSERT_LE(s.ansi.params.size(), 64u);
  }
}

}  // namespace
