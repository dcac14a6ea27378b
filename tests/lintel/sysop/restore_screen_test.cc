#include <cstdint>
#include <cstring>
#include <string>

#include "lintel/sysop/restore_screen.h"
#include "tests/door_fixture.h"

namespace {

const std::string R = ESC "[0m";
const std::string kClear = ESC "[1;37;40m" ESC "[2J" ESC "[H";

uint16_t Cell(char ch, int fg, int bg, bool blink = false) {
  return static_cast<uint16_t>(static_cast<unsigned char>(ch) | (MakeAttribute(fg, bg) | (blink ? 0x80 : 0)) << 8);
}

// A picture of three marked rows on blanks in 7 on 0:
//   row 1: "AB" in 14 on 1, "C" the same but blinking, then blanks;
//   row 2: blanks, and "x" in 4 on 0 in column 80;
//   row 24: text that is not part of the caller's screen.
struct Picture {
  uint16_t cells[kScreenCells];
  Picture() {
    for (uint16_t& c : cells) c = Cell(' ', 7, 0);
    cells[0] = Cell('A', 14, 1);
    cells[1] = Cell('B', 14, 1);
    cells[2] = Cell('C', 14, 1, true);
    cells[80 + 79] = Cell('x', 4, 0);
    cells[23 * 80] = Cell('S', 0, 7);
  }
};

std::string Blanks(size_t n) { return std::string(n, ' '); }

class RestoreScreenTest : public DoorTest {};

TEST_F(RestoreScreenTest, ColourRunsGoOutAsOneTextAndAChangeBySelf) {
  Picture p;
  RestoreScreen(p.cells);
  std::string expected = kClear;
  // Row 1: the run ends where the colour changes; the changing cell goes by itself, and
  // the next run starts after it.
  expected += At(1, 1) + ESC "[1;33;44m" "AB" + R;
  expected += At(1, 3) + ESC "[1;33;44m" ESC "[5;33;44m" "C" + R;
  expected += At(1, 4) + ESC "[0;37;40m" " " + R;
  expected += At(1, 5) + ESC "[0;37;40m" + Blanks(76) + R + "\r\n";
  // Row 2: the change in the last column leaves nothing collected, only the line end.
  expected += At(2, 1) + ESC "[0;37;40m" + Blanks(79) + R;
  expected += At(2, 80) + ESC "[0;31;40m" "x" + R;
  expected += At(2, 80) + ESC "[0;31;40m" + R + "\r\n";
  // Row 3: colours carry over from the row before, so its first cell is a change.
  expected += At(3, 1) + ESC "[0;37;40m" " " + R;
  expected += At(3, 2) + ESC "[0;37;40m" + Blanks(79) + R + "\r\n";
  for (int row = 4; row <= 22; ++row) expected += At(row, 1) + ESC "[0;37;40m" + Blanks(80) + R + "\r\n";
  expected += At(23, 1) + ESC "[0;37;40m" + Blanks(80) + R;
  EXPECT_EQ(line.Sent(), expected);
  EXPECT_EQ(gDoor.CursorRow, 23);
  EXPECT_EQ(gDoor.CursorCol, 80);
}

TEST_F(RestoreScreenTest, LocalScreenShowsTheSameRows) {
  Picture p;
  RestoreScreen(p.cells);
  uint16_t now[kScreenCells];
  ScreenReadCells(LocalScreen(), now);
  for (int i = 0; i < 23 * kScreenCols; ++i) ASSERT_EQ(now[i], p.cells[i]) << "cell " << i;
  // Rows 24 and 25 keep the status line.
  EXPECT_EQ(LocalRow(25).substr(59, 9), "HOME=Help");
}

TEST_F(RestoreScreenTest, CallerWithoutAnsiGetsTheCharactersOnly) {
  gDoor.Caller.AnsiOn = false;
  Picture p;
  RestoreScreen(p.cells);
  std::string expected = "\f";
  expected += "ABC" + Blanks(77) + "\r\n";
  expected += Blanks(79) + "x" + "\r\n";
  for (int row = 3; row <= 22; ++row) expected += Blanks(80) + "\r\n";
  expected += Blanks(80);
  EXPECT_EQ(line.Sent(), expected);
}

TEST_F(RestoreScreenTest, CodeCharactersAreShownAsThemselves) {
  uint16_t cells[kScreenCells];
  for (uint16_t& c : cells) c = Cell(' ', 7, 0);
  const std::string text = "^red^ *}x}";
  for (size_t i = 0; i < text.size(); ++i) cells[i] = Cell(text[i], 7, 0);
  RestoreScreen(cells);
  std::string row1 = At(1, 1) + ESC "[0;37;40m" + text + Blanks(70) + R + "\r\n";
  EXPECT_EQ(line.Sent().substr(kClear.size(), row1.size()), row1);
}

}  // namespace
