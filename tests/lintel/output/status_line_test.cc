/*
 * Draws the sysop's two bottom rows on the local screen and reads the cells back as text and
 * attributes. The fixture resets the door state and the screen, stops the clock at 10:25 and fills
 * in one caller; a test then changes a few fields of gDoor and draws again. Drawing also works out
 * the caller's minutes, so several tests check those fields along with the picture. The help
 * legends share the same two rows and are switched by ToggleHelpLine.
 */
#include "lintel/output/status_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "lintel/output/caller_picture.h"
#include "lintel/state/door_state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "tests/fake_clock.h"

namespace {

const uint8_t kBar = MakeAttribute(0, 7);
// Belongs to columns 1 and 2 of row 24, even when the node number has a single digit.
const uint8_t kNode = MakeAttribute(14, 4);

// An 80-column row of blanks with each text put at its column.
std::string Pieces(const std::vector<std::pair<int, std::string>>& pieces) {
  std::string row(80, ' ');
  // Columns count from 1, string positions from 0. Replacing as many characters as the text has
  // keeps the row at 80; a piece running past column 80 would lengthen it and the comparison would
  // fail. Where pieces overlap, the later one wins.
  for (auto& [col, text] : pieces) row.replace(col - 1, text.size(), text);
  return row;
}

class StatusLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    ScreenReset(LocalScreen());
    // Rows 1 to 23 scroll for the caller, which leaves 24 and 25 to the status line.
    ScreenSetScrollArea(LocalScreen(), 23);
    // 10:25 is minute 625 of the day. With the logon at 600, the door start at 610 and 60 minutes
    // on entry, that makes 25 used, 15 in the door and 45 left.
    SetFakeClock(ClockTime{2024, 3, 4, 10, 25, 0});
    CallerRecord& c = gDoor.Caller;
    c.LocalScreenOn = true;
    c.NodeNumber = 7;
    c.BaudRate = "2400";
    c.ErrorCorrecting = -1;
    c.FullName = "John Smith";
    c.DropFileKind = DropKind::kDoorSys;
    c.LogonTime = "10:00";
    c.LogonMinute = 600;
    c.EntryMinutesLeft = 60;
    c.LastCallDate = "01-02-03";
    c.SecurityLevel = 100;
    c.TimesOn = 5;
    c.Uploads = 3;
    c.Downloads = 4;
    c.AnsiOn = true;
    gDoor.GameTitle = "Brindle Raffle!";
    gDoor.GameVersion = " v1.0";
    gDoor.DoorStartMinute = 610;
    // A position away from the status rows, so a test can tell whether drawing puts the cursor
    // back.
    gDoor.CursorRow = 12;
    gDoor.CursorCol = 34;
  }
  void TearDown() override { ClearFakeClock(); }

  static std::string Row(int row) { return ScreenRowText(LocalScreen(), row); }
  static uint8_t Attr(int row, int col) {
    uint16_t cells[kScreenCells];
    ScreenReadCells(LocalScreen(), cells);
    // A cell keeps its character in the low byte and its attribute in the high byte. Rows and
    // columns count from 1, so row 24, column 1 is cell 23 * 80 = 1840.
    return static_cast<uint8_t>(cells[(row - 1) * kScreenCols + (col - 1)] >> 8);
  }
};

TEST_F(StatusLine, DrawsEveryField) {
  DrawStatusLine();
  // The E after the baud rate comes from the nonzero ErrorCorrecting. Minutes used are
  // right-aligned in columns 71 to 73, with the logon time from column 75.
  EXPECT_EQ(Row(24), Pieces({{1, "7 (2400E) John Smith"}, {29, "Brindle Raffle! v1.0"}, {71, " 25"}, {75, "10:00"}}));
  // Row 25 has the minutes left above the same columns, and the current time where row 24 has the
  // logon time.
  EXPECT_EQ(Row(25), Pieces({{1, "G"},
                             {3, "(01-02-03)  "},
                             {15, "Sec(0)=100"},
                             {27, "Times On= 5   Up:Dn=3:4"},
                             {60, "HOME=Help"},
                             {71, " 45"},
                             {75, "10:25"}}));
  EXPECT_EQ(Attr(24, 1), kNode);
  EXPECT_EQ(Attr(24, 2), kNode);
  for (int col = 3; col <= 80; ++col) ASSERT_EQ(Attr(24, col), kBar) << col;
  for (int col = 1; col <= 80; ++col) ASSERT_EQ(Attr(25, col), kBar) << col;
  EXPECT_EQ(MinutesInDoor(), 15);
  EXPECT_EQ(gDoor.Caller.MinutesUsed, 25);
  EXPECT_EQ(gDoor.Caller.MinutesLeft, 45);
  EXPECT_FALSE(gDoor.HelpLineShown);
  // Back to the caller's rows.
  const PcScreen& s = LocalScreen();
  EXPECT_EQ(s.scrollBottom, 23);
  EXPECT_EQ(s.row, 12);
  EXPECT_EQ(s.col, 34);
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_EQ(s.fg, 15);
  EXPECT_EQ(s.bg, 0);
}

TEST_F(StatusLine, LeavesTheCallersRowsAlone) {
  ScreenSetCursor(LocalScreen(), 23, 1);
  ScreenWrite(LocalScreen(), "last caller row", false);
  uint16_t before[kScreenCells];
  uint16_t after[kScreenCells];
  ScreenReadCells(LocalScreen(), before);
  DrawStatusLine();
  ScreenReadCells(LocalScreen(), after);
  // Compares the first 23 rows, cell by cell, attributes included.
  EXPECT_TRUE(std::equal(before, before + 23 * kScreenCols, after));
}

// Minutes used and minutes in the door are now minus their start, plus 1440 when that is negative:
// at 00:10 with a door start of 1430, 10 - 1430 + 1440 = 20. Minutes left are the entry minutes
// less those in the door less the adjustment, never below 0. An adjustment of -10 therefore adds
// time: 30 - 25 + 10 = 15, while 30 - 28 - 5 = -3 shows as 0.
TEST_F(StatusLine, TimeAccounting) {
  struct {
    const char* name;
    ClockTime now;
    int16_t doorStart, logon, entryLeft, adjust;
    int16_t inDoor, used, left;
  } cases[] = {
      {"past midnight", {2024, 3, 5, 0, 10, 0}, 1430, 1420, 60, 0, 20, 30, 40},
      {"logon before midnight, door after", {2024, 3, 5, 0, 20, 0}, 5, 1430, 60, 0, 15, 30, 45},
      {"the sysop's five minutes twice", {2024, 3, 4, 10, 35, 0}, 610, 600, 30, -10, 25, 35, 15},
      {"computed -3 shows 0", {2024, 3, 4, 10, 38, 0}, 610, 600, 30, 5, 28, 38, 0},
      {"exactly 1 stays", {2024, 3, 4, 10, 39, 0}, 610, 600, 30, 0, 29, 39, 1},
      {"exactly 0", {2024, 3, 4, 10, 40, 0}, 610, 600, 30, 0, 30, 40, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetFakeClock(c.now);
    gDoor.DoorStartMinute = c.doorStart;
    gDoor.Caller.LogonMinute = c.logon;
    gDoor.Caller.EntryMinutesLeft = c.entryLeft;
    gDoor.Caller.MinutesCharged = c.adjust;
    DrawStatusLine();
    EXPECT_EQ(MinutesInDoor(), c.inDoor);
    EXPECT_EQ(gDoor.Caller.MinutesUsed, c.used);
    EXPECT_EQ(gDoor.Caller.MinutesLeft, c.left);
    std::string left = std::to_string(c.left);
    // Position 70 is column 71; shorter numbers are filled with blanks on the left.
    EXPECT_EQ(Row(25).substr(70, 3), std::string(3 - left.size(), ' ') + left);
  }
}

// 23:00 is minute 1380, so 1280 are used, 1180 were spent in the door and 5000 - 1180 = 3820 are
// left. The fourth digit goes into column 70, on the left, so the time stays at column 75.
TEST_F(StatusLine, LargeMinutesTakeFourColumns) {
  SetFakeClock(ClockTime{2024, 3, 4, 23, 0, 0});
  gDoor.Caller.LogonMinute = 100;
  gDoor.DoorStartMinute = 200;
  gDoor.Caller.EntryMinutesLeft = 5000;
  DrawStatusLine();
  EXPECT_EQ(gDoor.Caller.MinutesUsed, 1280);
  EXPECT_EQ(gDoor.Caller.MinutesLeft, 3820);
  EXPECT_EQ(Row(24).substr(69, 4), "1280");
  EXPECT_EQ(Row(25).substr(69, 4), "3820");
  EXPECT_EQ(Row(25).substr(74, 5), "23:00");
}

TEST_F(StatusLine, NodeNumberTakesTwoColumns) {
  DrawStatusLine();
  EXPECT_EQ(Row(24).substr(0, 3), "7 (");
  gDoor.Caller.NodeNumber = 12;
  DrawStatusLine();
  EXPECT_EQ(Row(24).substr(0, 3), "12(");
  EXPECT_EQ(Attr(24, 2), kNode);
  EXPECT_EQ(Attr(24, 3), kBar);
}

// One digit gets a blank on both sides, and from 1,000 on a comma is put in. The cases run from
// long to short on one screen, so remains of a longer text would show up in the comparison.
TEST_F(StatusLine, TimesOnFormats) {
  struct {
    int16_t timesOn;
    const char* shown;
  } cases[] = {{12345, "Times On=12,345  Up:Dn=3:4"}, {10000, "Times On=10,000  Up:Dn=3:4"},
               {1234, "Times On=1,234  Up:Dn=3:4"},   {123, "Times On=123  Up:Dn=3:4"},
               {42, "Times On=42  Up:Dn=3:4"},        {5, "Times On= 5   Up:Dn=3:4"},
               {0, "Times On= 0   Up:Dn=3:4"}};
  for (auto& c : cases) {
    gDoor.Caller.TimesOn = c.timesOn;
    DrawStatusLine();
    std::string shown = c.shown;
    EXPECT_EQ(Row(25).substr(26, shown.size() + 1), shown + " ") << c.timesOn;
  }
}

TEST_F(StatusLine, LongNameMovesTheTitle) {
  // "7 (2400E) " takes 10 columns, so 40 letters end the name at column 50, beyond the title's
  // usual start at 29.
  gDoor.Caller.FullName = std::string(40, 'N');
  DrawStatusLine();
  // The name ends at column 50; the title starts two columns after the cursor (column 51).
  // Its last two characters lie under the minutes, which are drawn after it.
  EXPECT_EQ(Row(24).substr(50, 20), "  Brindle Raffle! v1");
}

TEST_F(StatusLine, ErrorCorrectingOnlyForRemoteCalls) {
  // ErrorCorrecting is still -1 from the fixture, so it is LocalOnly that suppresses the E here;
  // further down a remote call with 0 has none either.
  gDoor.Caller.LocalOnly = true;
  gDoor.Caller.BaudRate = "LOCAL";
  DrawStatusLine();
  EXPECT_EQ(Row(24).substr(0, 20), "7 (LOCAL) John Smith");
  gDoor.Caller.LocalOnly = false;
  gDoor.Caller.ErrorCorrecting = 0;
  gDoor.Caller.BaudRate = "9600";
  DrawStatusLine();
  EXPECT_EQ(Row(24).substr(0, 20), "7 (9600) John Smith ");
}

TEST_F(StatusLine, PlainTerminalShowsA) {
  gDoor.Caller.AnsiOn = false;
  DrawStatusLine();
  EXPECT_EQ(Row(25)[0], 'A');
}

TEST_F(StatusLine, SysopExitFlagForPcboardKinds) {
  gDoor.Caller.SysopExitFlag = "X";
  DrawStatusLine();
  // The flag is set but the fixture's kDoorSys does not show it: position 73, column 74, stays
  // blank.
  EXPECT_EQ(Row(24)[73], ' ');
  for (DropKind kind : {DropKind::kPcboardSys, DropKind::kUsersSys}) {
    gDoor.Caller.DropFileKind = kind;
    DrawStatusLine();
    EXPECT_EQ(Row(24).substr(73, 6), "X10:00");
    EXPECT_EQ(Attr(24, 74), MakeAttribute(16, 7));
    EXPECT_EQ(Attr(24, 75), kBar);
  }
}

TEST_F(StatusLine, OffDrawsNothingButKeepsTheTime) {
  gDoor.Caller.LocalScreenOn = false;
  // Set beforehand so that a draw which cleared the flag despite the screen being off would be
  // noticed.
  gDoor.HelpLineShown = true;
  uint16_t before[kScreenCells];
  uint16_t after[kScreenCells];
  ScreenReadCells(LocalScreen(), before);
  DrawStatusLine();
  ScreenReadCells(LocalScreen(), after);
  EXPECT_TRUE(std::equal(before, before + kScreenCells, after));
  EXPECT_EQ(gDoor.Caller.MinutesLeft, 45);
  EXPECT_TRUE(gDoor.HelpLineShown);
}

TEST_F(StatusLine, HelpLineLegends) {
  const std::string keys = "  F3=Print[N]  F4=Page[Y]  F5=Shell  F7=Alarm[Y]  F8=Dump  F9=Display  F10=Chat";
  // -1 and 1 both have to appear as [Y], so any test for a single "on" value would break one of
  // the two legends.
  gDoor.Caller.PageBellOn = -1;
  gDoor.Caller.CallerAlarmOn = 1;
  ToggleHelpLine();
  EXPECT_TRUE(gDoor.HelpLineShown);
  const std::string other =
      " \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     \x1b = Subtract Level ";
  // Two node columns, 77 of legend and one closing blank make up the 80 of the row.
  ASSERT_EQ(other.size(), 77u);
  EXPECT_EQ(Row(24), "7 " + other + " ");
  EXPECT_EQ(Row(25), keys + std::string(80 - keys.size(), ' '));
  EXPECT_EQ(Attr(24, 1), kNode);
  EXPECT_EQ(Attr(24, 3), kBar);
  EXPECT_EQ(Attr(25, 80), kBar);
  EXPECT_EQ(LocalScreen().scrollBottom, 23);
  EXPECT_EQ(LocalScreen().row, 12);
  EXPECT_EQ(LocalScreen().col, 34);

  // The second toggle brings the ordinary status line back, not just the flag.
  ToggleHelpLine();
  EXPECT_FALSE(gDoor.HelpLineShown);
  EXPECT_EQ(Row(25).substr(59, 9), "HOME=Help");

  gDoor.Caller.DropFileKind = DropKind::kUsersSys;
  gDoor.Caller.NodeNumber = 12;
  gDoor.Caller.PrinterOn = -1;
  ToggleHelpLine();
  const std::string pcboard =
      "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   \x1b = Level-";
  ASSERT_EQ(pcboard.size(), 77u);
  EXPECT_EQ(Row(24), "12" + pcboard + " ");
  // Positions 10 to 12 hold the box after "  F3=Print", which now follows PrinterOn.
  EXPECT_EQ(Row(25).substr(10, 3), "[Y]");
}

// The flag must switch both ways although no cell changes.
TEST_F(StatusLine, HelpLineWithTheMirrorOff) {
  gDoor.Caller.LocalScreenOn = false;
  uint16_t before[kScreenCells];
  uint16_t after[kScreenCells];
  ScreenReadCells(LocalScreen(), before);
  ToggleHelpLine();
  EXPECT_TRUE(gDoor.HelpLineShown);
  ToggleHelpLine();
  EXPECT_FALSE(gDoor.HelpLineShown);
  ScreenReadCells(LocalScreen(), after);
  EXPECT_TRUE(std::equal(before, before + kScreenCells, after));
}

TEST_F(StatusLine, SaveCallerPictureCopiesEveryCell) {
  ScreenWriteCell(CallerPicture(), 1, 1, 'A', 0x1E);
  ScreenWriteCell(CallerPicture(), 25, 80, 'Z', 0x8C);
  uint16_t buffer[2000];
  // 0xFFFF differs from every value expected below, so a match has to come from the copy.
  std::fill(buffer, buffer + 2000, 0xFFFF);
  SaveCallerPicture(buffer);
  EXPECT_EQ(buffer[0], 'A' | 0x1E << 8);
  // A cell nobody wrote comes across as a blank with attribute 0x07.
  EXPECT_EQ(buffer[1], ' ' | 0x07 << 8);
  EXPECT_EQ(buffer[1999], 'Z' | 0x8C << 8);
}

}  // namespace
