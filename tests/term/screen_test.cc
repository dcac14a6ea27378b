// The PC screen's plain operations and the 8 x 8 font.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/screen.h"

namespace {

// Takes row and column from 1 and does not check them; row 2, column 1 is index 80.
uint16_t CellAt(const PcScreen& s, int row, int col) { return s.cells[(row - 1) * kScreenCols + col - 1]; }

PcScreen Fresh() {
  PcScreen s;
  ScreenReset(s);
  return s;
}

TEST(Screen, ResetIsBlankWhiteOnBlack) {
  PcScreen s = Fresh();
  // Puts the state as far from the defaults as it can: bright red on blue, the cursor on row 5,
  // and a sequence begun but not ended.
  ScreenWriteAnsi(s, "\x1b[1;31;44mjunk\x1b[5;5H\x1b[");
  ScreenSetScrollArea(s, 23);
  ScreenShowCursor(s, false);
  ScreenBell(s);
  ScreenReset(s);
  // 0x0720 is a space, 0x20, in attribute 0x07.
  for (int i = 0; i < kScreenCells; ++i) ASSERT_EQ(s.cells[i], 0x0720) << "cell " << i;
  EXPECT_EQ(s.row, 1);
  EXPECT_EQ(s.col, 1);
  EXPECT_EQ(s.fg, 7);
  EXPECT_EQ(s.bg, 0);
  EXPECT_EQ(s.scrollBottom, 25);
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_FALSE(AnsiInSequence(s.ansi));
  EXPECT_EQ(s.bells, 0);
  // Had the half sequence survived, this m would end it as a colour reset and nothing would be
  // drawn.
  ScreenWriteAnsi(s, "m");
  EXPECT_EQ(CellAt(s, 1, 1), 'm' | 0x07 << 8) << "a half sequence does not survive a reset";
}

TEST(Screen, MakeAttribute) {
  EXPECT_EQ(MakeAttribute(15, 4), 0x4F);
  // 31 is 15 plus 16 for blink. The 15 stays in the low four bits, background 4 gives 0x40 and
  // blink 0x80, together 0xCF.
  EXPECT_EQ(MakeAttribute(31, 4), 0xCF);  // the error banner's attribute 207
  EXPECT_EQ(MakeAttribute(0, 7), 0x70);
  EXPECT_EQ(MakeAttribute(28, 0), 0x8C);
}

TEST(Screen, SetCursorClamps) {
  struct Case {
    int row, col, wantRow, wantCol;
  };
  const Case cases[] = {{1, 1, 1, 1}, {25, 80, 25, 80}, {0, 0, 1, 1}, {26, 81, 25, 80}, {-5, 40, 1, 40}, {24, 1, 24, 1}};
  PcScreen s = Fresh();
  // With the area ending at 23, the case {24, 1} shows that the limits are those of the screen,
  // not of the area.
  ScreenSetScrollArea(s, 23);
  for (const Case& c : cases) {
    ScreenSetCursor(s, c.row, c.col);
    EXPECT_EQ(s.row, c.wantRow) << c.row << "," << c.col;
    EXPECT_EQ(s.col, c.wantCol) << c.row << "," << c.col;
  }
}

TEST(Screen, WriteUsesTheCurrentColourAndMovesTheCursor) {
  PcScreen s = Fresh();
  ScreenSetColor(s, 14, 1);
  ScreenSetCursor(s, 3, 4);
  ScreenWrite(s, "Hi", false);
  EXPECT_EQ(CellAt(s, 3, 4), 'H' | 0x1E << 8);
  EXPECT_EQ(CellAt(s, 3, 5), 'i' | 0x1E << 8);
  EXPECT_EQ(s.row, 3);
  EXPECT_EQ(s.col, 6);
  // 28 is colour 12 plus 16, so the attribute is 0x0C with the blink bit: 0x8C.
  ScreenSetColor(s, 28, 0);
  ScreenWrite(s, "!", false);
  EXPECT_EQ(CellAt(s, 3, 6), '!' | 0x8C << 8) << "16 and above blink";
}

TEST(Screen, WriteShowsEveryByteAsAGlyphButTheLineControls) {
  PcScreen s = Fresh();
  // The length is given because the first byte is NUL, which would otherwise end the string at
  // once.
  std::string glyphs = std::string("\x00\x01\x18\x1b\x1a\x09\x0c\x7f\xc4\xff", 10);
  // ESC, tab and form feed are drawn as glyphs here, whereas ScreenWriteAnsi acts on ESC and tab.
  ScreenWrite(s, glyphs, false);
  EXPECT_EQ(ScreenRowText(s, 1).substr(0, 10), glyphs);
  EXPECT_EQ(s.col, 11);
  // The a and b go to columns 11 and 12, the backspace returns to 12 and c replaces b. After the
  // CR, d replaces the first glyph. The line feed keeps column 2, so e lands there on row 2, and
  // the last byte only rings.
  ScreenWrite(s, "ab\bc\rd\ne\a", false);
  EXPECT_EQ(ScreenRowText(s, 1).substr(0, 12), "d" + glyphs.substr(1) + "ac");
  EXPECT_EQ(ScreenRowText(s, 2).substr(0, 3), " e ");
  EXPECT_EQ(s.bells, 1);
}

TEST(Screen, LineEndGoesToColumnOneOfTheNextRow) {
  PcScreen s = Fresh();
  ScreenSetCursor(s, 4, 30);
  // The line end asked for by `true` goes to column 1 as well as down, unlike a "\n" in the text,
  // which keeps the column.
  ScreenWrite(s, "abc", true);
  EXPECT_EQ(s.row, 5);
  EXPECT_EQ(s.col, 1);
  // Empty text still gets its line end.
  ScreenWrite(s, "", true);
  EXPECT_EQ(s.row, 6);
}

TEST(Screen, LineEndOnTheLastAreaRowScrollsTheArea) {
  PcScreen s = Fresh();
  ScreenSetScrollArea(s, 23);
  // Every row is marked, those below the area too, so that a scroll reaching too far would show.
  for (int r = 1; r <= 25; ++r) {
    ScreenSetCursor(s, r, 1);
    ScreenWrite(s, "row" + std::to_string(r), false);
  }
  ScreenSetColor(s, 7, 2);
  ScreenSetCursor(s, 23, 10);
  // The x is written on row 23 before the line end scrolls, so it moves up with its row. "row23",
  // four blanks and the x make the ten characters found on row 22.
  ScreenWrite(s, "x", true);
  EXPECT_EQ(ScreenRowText(s, 1).substr(0, 5), "row2 ");
  EXPECT_EQ(ScreenRowText(s, 22).substr(0, 10), "row23    x");
  EXPECT_EQ(ScreenRowText(s, 23), std::string(80, ' '));
  // The new row is blanked in the current colour, 7 on 2.
  EXPECT_EQ(CellAt(s, 23, 1) >> 8, 0x27);
  EXPECT_EQ(ScreenRowText(s, 24).substr(0, 5), "row24");
  EXPECT_EQ(ScreenRowText(s, 25).substr(0, 5), "row25");
  EXPECT_EQ(s.row, 23);
  EXPECT_EQ(s.col, 1);
}

TEST(Screen, FillingRow25DoesNotScroll) {
  // The status line fills rows 24 and 25 with 80 blanks each.
  PcScreen s = Fresh();
  ScreenWrite(s, "top", false);
  ScreenSetColor(s, 0, 7);
  ScreenSetCursor(s, 24, 1);
  ScreenWrite(s, std::string(80, ' '), false);
  // Setting the cursor drops the wrap left pending by the full row 24.
  ScreenSetCursor(s, 25, 1);
  ScreenWrite(s, std::string(80, ' '), false);
  EXPECT_EQ(ScreenRowText(s, 1).substr(0, 3), "top");
  // The very last cell is written too: a blank in 0 on 7. The wrap after it stays pending, so
  // "top" is still on row 1.
  EXPECT_EQ(CellAt(s, 25, 80), 0x7020);
  EXPECT_EQ(s.row, 25);
  EXPECT_EQ(s.col, 80);
}

TEST(Screen, ClearAreaKeepsRowsOutsideIt) {
  PcScreen s = Fresh();
  for (int r = 1; r <= 25; ++r) {
    ScreenSetCursor(s, r, 1);
    ScreenWrite(s, "x", false);
  }
  ScreenSetScrollArea(s, 23);
  ScreenSetColor(s, 15, 4);
  ScreenSetCursor(s, 10, 10);
  // Clearing uses the current colour, 15 on 4, so a blank becomes 0x4F20, and the cursor goes home
  // from row 10.
  ScreenClearArea(s);
  for (int r = 1; r <= 23; ++r) ASSERT_EQ(CellAt(s, r, 1), 0x4F20) << "row " << r;
  EXPECT_EQ(CellAt(s, 24, 1), 'x' | 0x07 << 8);
  EXPECT_EQ(CellAt(s, 25, 1), 'x' | 0x07 << 8);
  EXPECT_EQ(s.row, 1);
  EXPECT_EQ(s.col, 1);
  // The same call reaches row 25 once the area includes it.
  ScreenSetScrollArea(s, 25);
  ScreenClearArea(s);
  EXPECT_EQ(CellAt(s, 25, 1), 0x4F20);
}

TEST(Screen, ReadCellsRowByRow) {
  PcScreen s = Fresh();
  ScreenWriteCell(s, 1, 1, 'a', 0x1E);
  ScreenWriteCell(s, 1, 80, 'b', 0x07);
  ScreenWriteCell(s, 2, 1, 'c', 0xCF);
  ScreenWriteCell(s, 25, 80, 'd', 0x70);
  // The caller supplies room for the whole screen, 2000 cells.
  uint16_t cells[kScreenCells];
  ScreenReadCells(s, cells);
  EXPECT_EQ(cells[0], 0x1E61);
  EXPECT_EQ(cells[79], 0x0762);
  EXPECT_EQ(cells[80], 0xCF63);
  // Row 25, column 80 is 24 * 80 + 79 = 1999. The character is in the low byte and the attribute
  // in the high one.
  EXPECT_EQ(cells[1999], 0x7064);
  EXPECT_EQ(cells[1], 0x0720);
}

TEST(Screen, WriteCellLeavesTheCursorAndIgnoresOffScreen) {
  PcScreen s = Fresh();
  ScreenSetCursor(s, 5, 5);
  ScreenWriteCell(s, 8, 20, '#', 207);
  ScreenWriteCell(s, 0, 1, '#', 207);
  ScreenWriteCell(s, 26, 1, '#', 207);
  // Without a check on the column this would be index 80, the first cell of row 2.
  ScreenWriteCell(s, 1, 81, '#', 207);
  EXPECT_EQ(CellAt(s, 8, 20), '#' | 207 << 8);
  EXPECT_EQ(s.row, 5);
  EXPECT_EQ(s.col, 5);
  int changed = 0;
  // Counting over the whole screen catches an off-screen write that landed in some other cell.
  for (uint16_t c : s.cells) changed += c != 0x0720;
  EXPECT_EQ(changed, 1);
}

TEST(Screen, Backspace) {
  struct Case {
    const char* name;
    int row, col;        // cursor before
    // Needed because the cursor shows column 80 in both states. With the wrap pending, the
    // character to erase is the one on column 80 itself, not the one on 79.
    bool afterColumn80;  // the cursor got there by writing column 80
    int wantRow, wantCol;
  };
  const Case cases[] = {
      {"middle of a row", 5, 10, false, 5, 9},
      {"column 1 goes to column 80 above", 5, 1, false, 4, 80},
      {"top-left stays", 1, 1, false, 1, 1},
      {"after writing column 80", 5, 80, true, 5, 80},
  };
  for (const Case& c : cases) {
    PcScreen s = Fresh();
    // The screen is filled with x so that each erased cell can be counted as a blank.
    for (int r = 1; r <= 25; ++r) {
      ScreenSetCursor(s, r, 1);
      ScreenWrite(s, std::string(80, 'x'), false);
    }
    if (c.afterColumn80) {
      // The row is written again from column 1, since only writing leaves the wrap pending;
      // setting the cursor to column 80 would not.
      ScreenSetCursor(s, c.row, 1);
      ScreenWrite(s, std::string(80, 'y'), false);
    } else {
      ScreenSetCursor(s, c.row, c.col);
    }
    int row = 0, col = 0;
    // The position after the step is returned in `row` and `col` and has to match the screen's own
    // cursor.
    ScreenBackspace(s, row, col);
    EXPECT_EQ(row, c.wantRow) << c.name;
    EXPECT_EQ(col, c.wantCol) << c.name;
    EXPECT_EQ(s.row, c.wantRow) << c.name;
    EXPECT_EQ(s.col, c.wantCol) << c.name;
    // At the top left there is nothing before the cursor, so no cell is erased.
    bool topLeft = c.row == 1 && c.col == 1;
    EXPECT_EQ(CellAt(s, c.wantRow, c.wantCol) & 0xFF, topLeft ? 'x' : ' ') << c.name;
    int blanks = 0;
    for (uint16_t cell : s.cells) blanks += (cell & 0xFF) == ' ';
    EXPECT_EQ(blanks, topLeft ? 0 : 1) << c.name;
  }
}

TEST(Screen, BackspaceThenTypingContinuesThere) {
  PcScreen s = Fresh();
  ScreenWrite(s, "abc", false);
  int row, col;
  // Erases the c and leaves the cursor on its column, where the Z then goes.
  ScreenBackspace(s, row, col);
  ScreenWrite(s, "Z", false);
  EXPECT_EQ(ScreenRowText(s, 1).substr(0, 4), "abZ ");
}

TEST(Screen, BellCountsEachRing) {
  PcScreen s = Fresh();
  ScreenBell(s);
  ScreenBell(s);
  EXPECT_EQ(s.bells, 2);
}

TEST(Screen, EveryVisibleChangeBumpsTheChangeCount) {
  PcScreen s = Fresh();
  // Lambdas without captures convert to plain function pointers, so they fit in one table.
  std::vector<std::pair<const char*, void (*)(PcScreen&)>> ops = {
      {"set cursor", [](PcScreen& x) { ScreenSetCursor(x, 3, 3); }},
      {"show cursor", [](PcScreen& x) { ScreenShowCursor(x, false); }},
      {"write", [](PcScreen& x) { ScreenWrite(x, "a", false); }},
      {"write ansi", [](PcScreen& x) { ScreenWriteAnsi(x, "a"); }},
      {"clear area", [](PcScreen& x) { ScreenClearArea(x); }},
      {"write cell", [](PcScreen& x) { ScreenWriteCell(x, 1, 1, 'q', 7); }},
      {"bell", [](PcScreen& x) { ScreenBell(x); }},
      {"backspace", [](PcScreen& x) {
         int r, c;
         ScreenSetCursor(x, 2, 2);
         ScreenBackspace(x, r, c);
       }},
      {"reset", [](PcScreen& x) { ScreenReset(x); }},
  };
  for (auto& [name, op] : ops) {
    // All operations run in turn on the same screen, so each is measured from the count just
    // before it. The reset has to raise the count too: starting again from zero would fail here.
    uint64_t before = s.changes;
    op(s);
    EXPECT_GT(s.changes, before) << name;
  }
}

TEST(Screen, RowTextOutsideTheScreenIsEmpty) {
  PcScreen s = Fresh();
  // A row off the screen gives an empty string, which tells it apart from a blank row of 80
  // spaces.
  EXPECT_EQ(ScreenRowText(s, 0), "");
  EXPECT_EQ(ScreenRowText(s, 26), "");
  EXPECT_EQ(ScreenRowText(s, 25), std::string(80, ' '));
}

// The glyph as 8 rows of '#' and '.'.
std::vector<std::string> GlyphArt(uint8_t ch) {
  // A glyph is eight bytes, one for each row from the top.
  const uint8_t* g = FontGlyph(ch);
  std::vector<std::string> rows;
  for (int r = 0; r < 8; ++r) {
    std::string row;
    // Bit 7 is the leftmost dot, so 0xFE comes out as "#######.".
    for (int bit = 7; bit >= 0; --bit) row += (g[r] >> bit & 1) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(Font, TheBannerLetters) {
  // E and R are not symmetrical, so a font read with its bits or rows in reverse order would fail.
  const std::vector<std::pair<char, std::vector<std::string>>> glyphs = {
      {'E', {"#######.", ".##...#.", ".##.#...", ".####...", ".##.#...", ".##...#.", "#######.", "........"}},
      {'R', {"######..", ".##..##.", ".##..##.", ".#####..", ".##.##..", ".##..##.", "###..##.", "........"}},
      {'O', {"..###...", ".##.##..", "##...##.", "##...##.", "##...##.", ".##.##..", "..###...", "........"}},
      {'!', {"..##....", ".####...", ".####...", "..##....", "..##....", "........", "..##....", "........"}},
  };
  for (const auto& [ch, art] : glyphs) EXPECT_EQ(GlyphArt(static_cast<uint8_t>(ch)), art) << ch;
}

TEST(Font, PrintableAsciiHasPatternsOthersAreBlank) {
  const std::vector<std::string> blank(8, "........");
  EXPECT_EQ(GlyphArt(' '), blank);
  for (int ch = 0x21; ch <= 0x7E; ++ch) EXPECT_NE(GlyphArt(static_cast<uint8_t>(ch)), blank) << ch;
  // The font has dots only for printable ASCII. 0xC4 is a line in CP437 but is blank here.
  for (int ch : {0x00, 0x01, 0x1F, 0x7F, 0xC4, 0xFF}) EXPECT_EQ(GlyphArt(static_cast<uint8_t>(ch)), blank) << ch;
}

TEST(Font, NoTwoPrintableCharactersShareAPattern) {
  for (int a = 0x21; a <= 0x7E; ++a) {
    // Starting at a + 1 compares each pair once and no character with itself.
    for (int b = a + 1; b <= 0x7E; ++b) {
      EXPECT_NE(GlyphArt(static_cast<uint8_t>(a)), GlyphArt(static_cast<uint8_t>(b))) << char(a) << char(b);
    }
  }
}

}  // namespace
