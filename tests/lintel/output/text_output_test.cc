/*
 * Checks what the text output calls send to a remote caller, byte for byte, and what they draw on
 * the sysop's own screen, the mirror. Output goes through the global gDoor, which holds the
 * caller's settings and the cursor, and ends up in a fake line that collects the bytes sent and in
 * LocalScreen(). Tests therefore set gDoor first, make the call, then compare the sent bytes, the
 * cursor and the screen cells. Sent bytes pile up until a test clears them, so a test that looks
 * at a single call empties the line just before it. Two tests replay the bytes through a simulated
 * terminal and compare its picture with the one kept on this side.
 */
#include "lintel/output/text_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lintel/output/caller_picture.h"
#include "lintel/output/carrier_watch.h"
#include "lintel/state/door_state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "tests/fake_line.h"
#include "tests/caller_terminal.h"
#include "tests/fake_clock.h"

// A macro and not a constant, because the expected strings rely on the compiler joining adjacent
// literals, as in ESC "[0m", which works with literals alone.
#define ESC "\x1b"

namespace {

// Gives each test a reset door state, an empty line and a blank mirror for a remote caller with
// ANSI and colour on. Tests that need another kind of caller switch single gDoor flags after this.
class TextOutput : public ::testing::Test {
 protected:
  // The door state is reset first, since the gDoor settings further down would otherwise be lost.
  // The scroll area ends at row 23, which leaves rows 24 and 25 for the status line. The fixed
  // clock keeps what depends on the time equal from run to run.
  void SetUp() override {
    ResetDoorState();
    UseFakeLine(&line);
    SetFakeClock(ClockTime{2024, 3, 4, 10, 20, 30});
    ScreenReset(LocalScreen());
    ScreenSetScrollArea(LocalScreen(), 23);
    gDoor.Caller.AnsiOn = true;
    gDoor.Caller.ColorOn = true;
    gDoor.Caller.LocalScreenOn = true;
    gDoor.Caller.LocalOnly = false;
  }
  // The line is a member and goes away with the fixture, so it is detached here. The clock, the
  // carrier handler and the notify switch are global too and would otherwise carry over into the
  // next test.
  void TearDown() override {
    UseFakeLine(nullptr);
    ClearFakeClock();
    SetCarrierLostHandler(nullptr);
    ArmCarrierNotify(false);
  }

  // Takes row and column counted from 1, as the output calls do, and turns them into an index from
  // 0: row 5, column 10 gives 4 * 80 + 9 = 329. Nothing checks the range, so a row or column of 0
  // reads the wrong cell or lies outside the array. The low byte of a cell is the character, the
  // high byte its colours.
  static uint16_t Cell(int row, int col) {
    uint16_t cells[kScreenCells];
    ScreenReadCells(LocalScreen(), cells);
    return cells[(row - 1) * kScreenCols + (col - 1)];
  }
  static uint8_t Attr(int row, int col) { return static_cast<uint8_t>(Cell(row, col) >> 8); }
  static std::string Row(int row) { return ScreenRowText(LocalScreen(), row); }
  // `text` at `col` of an otherwise blank 80-column row.
  static std::string RowWith(int col, const std::string& text) {
    std::string row(80, ' ');
    // Replaces as many blanks as the text is long, so the row stays 80 characters wide. Text
    // running past column 80 would make the string longer, and it could then not equal a screen
    // row.
    row.replace(col - 1, text.size(), text);
    return row;
  }

  // Collects the bytes meant for the caller. Sent() gives access to the buffer itself, which is
  // how tests empty it between calls.
  FakeLine line;
};

// One call and its outcome: the caller's two settings, the text and the options for PrintText,
// then the exact bytes expected and the cursor position afterwards.
struct PrintCase {
  const char* name;
  bool ansi;
  bool color;
  std::string text;
  int fg, bg;
  bool blink, bell;
  int row, col;
  bool newline, center;
  CaseChange caseChange;
  bool codes;
  std::string sent;
  int endRow, endCol;
};

// With ANSI and colour, a call sends the position, the call's colour, the text and a reset. A
// marked span adds a reset and its own colour before it, then a reset and the call's colour after
// it, even if no text follows. With colour off the position and the final reset remain; without
// ANSI just the plain text goes out, plus a bell or line end if asked for.
TEST_F(TextOutput, WhatTheCallerReceives) {
  // A marker character opens and closes a span, and a % before the opener makes it blink. Without
  // its markers this text is 27 characters long, so printing from column 1 leaves the cursor at
  // column 28.
  const std::string press = " Press (%}ENTER}) to Continue ";
  // As wide as the screen, for the edge of centring. A text of 20 starts at (80 - 20) / 2 = 30;
  // for 79 and 80 the same sum gives 0, which is raised to column 1. At 81 centring is dropped and
  // the given column 7 is used.
  const std::string eighty(80, 'x');
  // Blinking bright colours take two sequences, first the bright one and then the blinking one,
  // while blinking dark colours take just the second. End columns stop at 80: 80 characters from
  // column 1 would lead to 81 but are expected to leave the cursor at 80.
  const std::vector<PrintCase> cases = {
      {"the worked example", true, true, "Press (%}ENTER}) to Continue", 7, 0, false, false, 1, 1, false, false,
       CaseChange::kNone, true,
       ESC "[1;1f" ESC "[0;37;40mPress (" ESC "[0m" ESC "[1;37;40m" ESC "[5;37;40mENTER" ESC "[0m" ESC
           "[0;37;40m) to Continue" ESC "[0m",
       1, 26},
      {"the toolkit's prompt", true, true, press, 7, 0, false, false, 1, 1, false, false, CaseChange::kNone, true,
       ESC "[1;1f" ESC "[0;37;40m Press (" ESC "[0m" ESC "[1;37;40m" ESC "[5;37;40mENTER" ESC "[0m" ESC
           "[0;37;40m) to Continue " ESC "[0m",
       1, 28},
      {"no ANSI: the plain copy only", false, true, press, 7, 0, false, false, 1, 1, false, false, CaseChange::kNone,
       true, " Press (ENTER) to Continue ", 1, 28},
      {"colour off: position, plain copy, reset", true, false, press, 12, 4, false, false, 1, 1, false, false,
       CaseChange::kNone, true, ESC "[1;1f Press (ENTER) to Continue " ESC "[0m", 1, 28},
      {"colour off without codes", true, false, "Hello", 12, 4, true, false, 2, 3, false, false, CaseChange::kNone,
       false, ESC "[2;3fHello" ESC "[0m", 2, 8},
      {"yellow on blue", true, true, "Hi", 14, 1, false, false, 4, 2, false, false, CaseChange::kNone, false,
       ESC "[4;2f" ESC "[1;33;44mHi" ESC "[0m", 4, 4},
      {"every other foreground is bright white, every other background black", true, true, "Hi", 40, 9, false, false, 1,
       1, false, false, CaseChange::kNone, false, ESC "[1;1f" ESC "[1;37;40mHi" ESC "[0m", 1, 3},
      {"a nested span returns to the call's colour", true, true, "@a ^b^ c@", 7, 1, false, false, 2, 5, false, false,
       CaseChange::kNone, true,
       ESC "[2;5f" ESC "[0;37;44m" ESC "[0m" ESC "[1;36;44ma " ESC "[0m" ESC "[1;31;44mb" ESC "[0m" ESC
           "[0;37;44m c" ESC "[0m" ESC "[0;37;44m" ESC "[0m",
       2, 10},
      {"a span at the start", true, true, "`Go` now", 7, 0, false, false, 1, 1, false, false, CaseChange::kNone, true,
       ESC "[1;1f" ESC "[0;37;40m" ESC "[0m" ESC "[1;32;40mGo" ESC "[0m" ESC "[0;37;40m now" ESC "[0m", 1, 7},
      {"two spans of one code", true, true, "~a~ ~b~", 7, 0, false, false, 1, 1, false, false, CaseChange::kNone, true,
       ESC "[1;1f" ESC "[0;37;40m" ESC "[0m" ESC "[1;34;40ma" ESC "[0m" ESC "[0;37;40m " ESC "[0m" ESC "[1;34;40mb" ESC
           "[0m" ESC "[0;37;40m" ESC "[0m",
       1, 4},
      {"a lone code character stays", true, true, "Cost ^ high", 7, 0, false, false, 1, 1, false, false,
       CaseChange::kNone, true, ESC "[1;1f" ESC "[0;37;40mCost ^ high" ESC "[0m", 1, 12},
      {"a lone code character before a pair", true, true, "| @x@", 7, 0, false, false, 1, 1, false, false,
       CaseChange::kNone, true,
       ESC "[1;1f" ESC "[0;37;40m| " ESC "[0m" ESC "[1;36;40mx" ESC "[0m" ESC "[0;37;40m" ESC "[0m", 1, 4},
      {"a percent sign before a blank", true, true, "100% sure", 7, 0, false, false, 1, 1, false, false,
       CaseChange::kNone, true, ESC "[1;1f" ESC "[0;37;40m100% sure" ESC "[0m", 1, 10},
      {"codes off leaves the markers", true, true, "@Hi@", 7, 0, false, false, 1, 1, false, false, CaseChange::kNone,
       false, ESC "[1;1f" ESC "[0;37;40m@Hi@" ESC "[0m", 1, 5},
      {"dark prefix", true, true, "*@Hi@!", 15, 0, false, false, 1, 1, false, false, CaseChange::kNone, true,
       ESC "[1;1f" ESC "[1;37;40m" ESC "[0m" ESC "[0;36;40mHi" ESC "[0m" ESC "[1;37;40m!" ESC "[0m", 1, 4},
      {"dark blinking prefix %*", true, true, "%*{Go{", 7, 0, false, false, 1, 1, false, false, CaseChange::kNone, true,
       ESC "[1;1f" ESC "[0;37;40m" ESC "[0m" ESC "[5;33;40mGo" ESC "[0m" ESC "[0;37;40m" ESC "[0m", 1, 3},
      {"dark blinking prefix *%", true, true, "x*%{Go{", 7, 0, false, false, 1, 1, false, false, CaseChange::kNone,
       true, ESC "[1;1f" ESC "[0;37;40mx" ESC "[0m" ESC "[5;33;40mGo" ESC "[0m" ESC "[0;37;40m" ESC "[0m", 1, 4},
      {"blinking dark colour", true, true, "Hi", 4, 0, true, false, 1, 1, false, false, CaseChange::kNone, false,
       ESC "[1;1f" ESC "[5;31;40mHi" ESC "[0m", 1, 3},
      {"blinking bright colour", true, true, "Hi", 14, 0, true, false, 1, 1, false, false, CaseChange::kNone, false,
       ESC "[1;1f" ESC "[1;33;40m" ESC "[5;33;40mHi" ESC "[0m", 1, 3},
      {"the call's blink comes back after a span", true, true, "a@b@c", 12, 0, true, false, 1, 1, false, false,
       CaseChange::kNone, true,
       ESC "[1;1f" ESC "[1;31;40m" ESC "[5;31;40ma" ESC "[0m" ESC "[1;36;40mb" ESC "[0m" ESC "[1;31;40m" ESC
           "[5;31;40mc" ESC "[0m",
       1, 4},
      {"the bell follows the text", true, true, "Hi", 7, 0, false, true, 1, 1, false, false, CaseChange::kNone, false,
       ESC "[1;1f" ESC "[0;37;40mHi" ESC "[0m\a", 1, 3},
      {"the bell without ANSI", false, true, "Hi", 7, 0, false, true, 1, 1, false, false, CaseChange::kNone, false,
       "Hi\a", 1, 3},
      {"upper case", true, true, "Abc", 7, 0, false, false, 1, 1, false, false, CaseChange::kUpper, false,
       ESC "[1;1f" ESC "[0;37;40mABC" ESC "[0m", 1, 4},
      {"lower case", true, true, "AbC", 7, 0, false, false, 1, 1, false, false, CaseChange::kLower, false,
       ESC "[1;1f" ESC "[0;37;40mabc" ESC "[0m", 1, 4},
      {"no case change leaves the text", true, true, "AbC", 7, 0, false, false, 1, 1, false, false, CaseChange::kNone,
       false, ESC "[1;1f" ESC "[0;37;40mAbC" ESC "[0m", 1, 4},
      {"row 30 is clamped to 23", true, true, "X", 7, 0, false, false, 30, 5, false, false, CaseChange::kNone, false,
       ESC "[23;5f" ESC "[0;37;40mX" ESC "[0m", 23, 6},
      {"column 99 is clamped to 80", true, true, "", 7, 0, false, false, 2, 99, false, false, CaseChange::kNone, false,
       ESC "[2;80f" ESC "[0;37;40m" ESC "[0m", 2, 80},
      {"centring 20 characters", true, true, std::string(20, 'c'), 7, 0, false, false, 3, 7, false, true,
       CaseChange::kNone, false, ESC "[3;30f" ESC "[0;37;40m" + std::string(20, 'c') + ESC "[0m", 3, 50},
      {"centring 80 characters", true, true, eighty, 7, 0, false, false, 3, 7, false, true, CaseChange::kNone, false,
       ESC "[3;1f" ESC "[0;37;40m" + eighty + ESC "[0m", 3, 80},
      {"centring 79 characters", true, true, std::string(79, 'y'), 7, 0, false, false, 3, 7, false, true,
       CaseChange::kNone, false, ESC "[3;1f" ESC "[0;37;40m" + std::string(79, 'y') + ESC "[0m", 3, 80},
      {"81 characters are not centred", true, true, std::string(81, 'z'), 7, 0, false, false, 3, 7, false, true,
       CaseChange::kNone, false, ESC "[3;7f" ESC "[0;37;40m" + std::string(81, 'z') + ESC "[0m", 3, 80},
      {"centring counts the plain copy", true, true, "@" + std::string(20, 'c') + "@", 7, 0, false, false, 3, 7, false,
       true, CaseChange::kNone, true,
       ESC "[3;30f" ESC "[0;37;40m" ESC "[0m" ESC "[1;36;40m" + std::string(20, 'c') +
           ESC "[0m" ESC "[0;37;40m" ESC "[0m",
       3, 50},
      {"newline after the text", true, true, "Hi", 7, 0, false, false, 5, 9, true, false, CaseChange::kNone, false,
       ESC "[5;9f" ESC "[0;37;40mHi" ESC "[0m\r\n", 6, 1},
  };
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so without this the bytes of earlier cases would still stand in
    // front of the expected ones.
    line.Sent().clear();
    gDoor.Caller.AnsiOn = c.ansi;
    gDoor.Caller.ColorOn = c.color;
    PrintText(c.text, {.fg = c.fg,
                       .bg = c.bg,
                       .blink = c.blink,
                       .bell = c.bell,
                       .row = c.row,
                       .col = c.col,
                       .newline = c.newline,
                       .center = c.center,
                       .caseChange = c.caseChange,
                       .colorCodes = c.codes});
    EXPECT_EQ(line.Sent(), c.sent);
    // The cursor is tracked in gDoor whether or not a position was sent: the case without ANSI
    // also ends at column 28. A newline takes it to column 1 of the next row, as from row 5 to 6.
    EXPECT_EQ(gDoor.CursorRow, c.endRow);
    EXPECT_EQ(gDoor.CursorCol, c.endCol);
  }
}

// Zero, the value left when row or column is not given, means the current one, each on its own.
// "ab" starts at column 10 and leaves the cursor at 12; the second call names just row 7, so "c"
// goes to 7;12 and the cursor ends at 13.
TEST_F(TextOutput, RowAndColumnZeroKeepThePosition) {
  gDoor.CursorRow = 5;
  gDoor.CursorCol = 10;
  PrintText("ab", {.fg = kGrey});
  PrintText("c", {.fg = kGrey, .row = 7});
  EXPECT_EQ(line.Sent(), ESC "[5;10f" ESC "[0;37;40mab" ESC "[0m" ESC "[7;12f" ESC "[0;37;40mc" ESC "[0m");
  EXPECT_EQ(gDoor.CursorRow, 7);
  EXPECT_EQ(gDoor.CursorCol, 13);
}

TEST_F(TextOutput, LiteralEchoIsNotTranslatedAndIsOneShot) {
  // Outranks colorCodes: the markers go out as typed although the call asks for translation.
  gDoor.LiteralEcho = true;
  PrintText("@a@", {.fg = kGrey, .row = 1, .col = 1, .colorCodes = true});
  EXPECT_EQ(line.Sent(), ESC "[1;1f" ESC "[0;37;40m@a@" ESC "[0m");
  // The print itself drops the flag. The same call made again now treats @ as a marker and sends
  // the "a" in its own colour.
  EXPECT_FALSE(gDoor.LiteralEcho);
  line.Sent().clear();
  PrintText("@a@", {.fg = kGrey, .row = 1, .col = 1, .colorCodes = true});
  EXPECT_EQ(line.Sent(), ESC "[1;1f" ESC "[0;37;40m" ESC "[0m" ESC "[1;36;40ma" ESC "[0m" ESC "[0;37;40m" ESC "[0m");
}

TEST_F(TextOutput, LocalOnlySendsNothingButMovesTheCursor) {
  // A local call has nobody on the line, so position, colours, bell and line end are all held
  // back. The cursor and the mirror must still move on as usual, since later output is placed from
  // them.
  gDoor.Caller.LocalOnly = true;
  PrintText("Hello", {.fg = kGrey, .bell = true, .row = 4, .col = 4, .newline = true});
  EXPECT_EQ(line.Sent(), "");
  EXPECT_EQ(gDoor.CursorRow, 5);
  EXPECT_EQ(gDoor.CursorCol, 1);
  EXPECT_EQ(Row(4), RowWith(4, "Hello"));
}

TEST_F(TextOutput, TheMirrorShowsWhatTheCallerSees) {
  PrintText("Press (%}ENTER}) to Continue", {.fg = kGrey, .row = 1, .col = 1, .colorCodes = true});
  EXPECT_EQ(Row(1), RowWith(1, "Press (ENTER) to Continue"));
  EXPECT_EQ(Attr(1, 1), MakeAttribute(7, 0));
  EXPECT_EQ(Attr(1, 7), MakeAttribute(7, 0));
  // "Press (" fills columns 1 to 7, so ENTER lies in 8 to 12 and the closing bracket in 13. Adding
  // 16 to a foreground colour stands for blinking, here bright white.
  for (int col = 8; col <= 12; ++col) EXPECT_EQ(Attr(1, col), MakeAttribute(15 + 16, 0)) << col;
  EXPECT_EQ(Attr(1, 13), MakeAttribute(7, 0));
  EXPECT_EQ(Attr(1, 25), MakeAttribute(7, 0));

  // Without markers the row reads "a b c" from column 5, so a, b and c are in columns 5, 7 and 9.
  // After the inner span closes, the text goes back to the call's grey on blue and not to the
  // colour of the outer span, which is why c is 7 on 1.
  PrintText("@a ^b^ c@", {.fg = kGrey, .bg = kBlue, .row = 2, .col = 5, .colorCodes = true});
  EXPECT_EQ(Row(2), RowWith(5, "a b c"));
  EXPECT_EQ(Attr(2, 5), MakeAttribute(11, 1));
  EXPECT_EQ(Attr(2, 7), MakeAttribute(12, 1));
  EXPECT_EQ(Attr(2, 9), MakeAttribute(7, 1));

  // With both prefixes the marker's colour is dark and blinking: 6 for the dark shade plus 16 for
  // the blink.
  PrintText("%*{Go{", {.fg = kGrey, .row = 3, .col = 1, .colorCodes = true});
  EXPECT_EQ(Attr(3, 1), MakeAttribute(6 + 16, 0));

  // Cells the text does not reach stay as they were.
  EXPECT_EQ(Cell(1, 26), ' ' | MakeAttribute(7, 0) << 8);
  // The console's own colour is 15 on 0 afterwards.
  EXPECT_EQ(LocalScreen().fg, 15);
  // Checked because the text above was drawn on blue and then in a blinking colour; neither may
  // stay behind as the console's current colour.
  EXPECT_EQ(LocalScreen().bg, 0);
}

// The caller's terminal, fed every byte the caller received, against the mirror's rows.
TEST_F(TextOutput, TheMirrorMatchesTheCallersTerminal) {
  // The same calls run once with colour and once without. Several give no position and go on from
  // where the last one stopped, so their order decides where the text lands.
  auto script = [] {
    ClearScreen({.bg = 9});
    PrintText("Welcome to @Brindle@ Raffle!!",
              {.fg = kBrightWhite, .row = 1, .col = 1, .newline = true, .center = true, .colorCodes = true});
    PrintText("Sorry, the door is locked until the", {.fg = kYellow, .bell = true, .row = 2, .center = true});
    PrintText(" Press (%}ENTER}) to Continue ", {.fg = kGrey, .row = 20, .col = 1, .colorCodes = true});
    PrintText("*~dark~ %^blink^ %*{both{ plain `green`",
              {.fg = kCyan, .bg = kBrown, .row = 5, .col = 2, .newline = true, .colorCodes = true});
    PrintText("blinking", {.fg = kBrightRed, .blink = true, .newline = true});
    // A dark blinking colour's sequence has no reset: the caller's terminal, reset by the
    // text before, shows it dark, and so must the mirror.
    PrintText("dark blinking", {.fg = kRed, .blink = true, .newline = true});
    PrintText(std::string(70, '='), {.fg = kBrightGreen, .bg = kBlue, .row = 8, .col = 1});
    // Leaves the first 29 of the 70 signs and the cursor at row 8, column 30. The next print names
    // no position, so NEXT begins right there.
    ClearToEol({.row = 8, .col = 30, .bg = kCyan});
    PrintText("next", {.fg = kGrey, .caseChange = CaseChange::kUpper});
    NewLines(2);
    PrintText("after two lines", {.fg = kBrightMagenta});
  };
  for (bool color : {true, false}) {
    SCOPED_TRACE(color ? "colour" : "no colour");
    line.Sent().clear();
    // The second pass must start from the same blank state as the first. The simulated terminal is
    // built anew from the bytes of one pass, so anything left on the mirror or in the caller's
    // picture would show up as a difference.
    ScreenReset(LocalScreen());
    ScreenSetScrollArea(LocalScreen(), 23);
    gDoor.CallerPicture = BlankCallerPicture();
    gDoor.Caller.ColorOn = color;
    script();
    // Replays all the bytes of this pass, which makes the comparison independent of the exact
    // sequences chosen: what counts is the picture they leave.
    PcScreen caller = CallerTerminal(line.Sent());
    uint16_t mirror[kScreenCells];
    uint16_t remote[kScreenCells];
    ScreenReadCells(LocalScreen(), mirror);
    ScreenReadCells(caller, remote);
    // Stops at row 23, because rows 24 and 25 hold the local status line, which the caller does
    // not get.
    for (int row = 1; row <= 23; ++row) {
      EXPECT_EQ(ScreenRowText(LocalScreen(), row), ScreenRowText(caller, row)) << row;
      if (!color) continue;  // without colour the caller sees his terminal's own colours
      for (int col = 1; col <= 80; ++col) {
        int at = (row - 1) * 80 + col - 1;
        // ASSERT and not EXPECT: the first wrong cell ends the test, where a shifted picture could
        // otherwise report up to 23 * 80 = 1840 failures.
        ASSERT_EQ(mirror[at], remote[at]) << row << "," << col;
      }
    }
    // Both cursors must agree as well, or the next text without a position would land in different
    // places on the two sides.
    EXPECT_EQ(LocalScreen().row, caller.row);
    EXPECT_EQ(LocalScreen().col, caller.col);
  }
}

// A caller without ANSI is sent no position, but the mirror still puts the text at the row and
// column asked for. Markers are removed there as well, both without ANSI and with ANSI but no
// colour.
TEST_F(TextOutput, TheMirrorWithoutAnsiShowsThePlainCopyAtThePosition) {
  gDoor.Caller.AnsiOn = false;
  PrintText(" Press (%}ENTER}) to Continue ", {.fg = kGrey, .row = 6, .col = 10, .colorCodes = true});
  EXPECT_EQ(Row(6), RowWith(10, " Press (ENTER) to Continue "));
  gDoor.Caller.AnsiOn = true;
  gDoor.Caller.ColorOn = false;
  PrintText("@Hi@", {.fg = kBrightRed, .bg = kRed, .row = 7, .col = 3, .colorCodes = true});
  EXPECT_EQ(Row(7), RowWith(3, "Hi"));
}

TEST_F(TextOutput, NothingOnTheMirrorWhenItIsOff) {
  // Set before the first snapshot, so that the four calls below run entirely with the mirror off.
  gDoor.Caller.LocalScreenOn = false;
  uint16_t before[kScreenCells];
  uint16_t after[kScreenCells];
  ScreenReadCells(LocalScreen(), before);
  PrintText("Hello", {.fg = kGrey, .row = 1, .col = 1, .newline = true});
  ClearScreen();
  ClearToEol({.row = 1, .col = 1});
  NewLines(3);
  ScreenReadCells(LocalScreen(), after);
  EXPECT_TRUE(std::equal(before, before + kScreenCells, after));
  // Shows that the calls did run and that the caller was still served; the unchanged screen alone
  // would also fit calls that did nothing.
  EXPECT_NE(line.Sent(), "");
}

// A chat or a shell gives the caller back this picture, so it goes on while the mirror is off.
TEST_F(TextOutput, TheCallersPictureIsKeptWhileTheMirrorIsOff) {
  PrintText("Title", {.fg = kYellow, .bg = kBlue, .row = 1, .col = 1});
  gDoor.Caller.LocalScreenOn = false;
  // Wipes the title from the mirror alone. If the caller's picture were taken from the mirror, its
  // first row would be empty below and not "Tit".
  ScreenReset(LocalScreen());
  PrintText("Hello", {.fg = kBrightRed, .row = 3, .col = 5, .newline = true});
  // Clearing from column 4 keeps the first three letters of "Title", so the picture has to follow
  // erasing as well as printing.
  ClearToEol({.row = 1, .col = 4});
  PcScreen caller = CallerTerminal(line.Sent());
  uint16_t picture[kScreenCells];
  uint16_t remote[kScreenCells];
  ScreenReadCells(CallerPicture(), picture);
  ScreenReadCells(caller, remote);
  EXPECT_EQ(ScreenRowText(CallerPicture(), 1), RowWith(1, "Tit"));
  EXPECT_EQ(ScreenRowText(CallerPicture(), 3), RowWith(5, "Hello"));
  // Compares characters and colours of the caller's 23 rows, 23 * 80 cells; the two rows below are
  // left out.
  EXPECT_TRUE(std::equal(picture, picture + 23 * kScreenCols, remote));
  EXPECT_EQ(Row(3), std::string(80, ' '));
}

// An empty text still rings. The mirror counts its bells, so the test takes the count beforehand
// and expects one more; on the line the bell is the last byte, after the colour reset.
TEST_F(TextOutput, TheBellRingsOnBothSides) {
  int bells = LocalScreen().bells;
  PrintText("", {.fg = kBrightWhite, .bell = true});
  EXPECT_EQ(LocalScreen().bells, bells + 1);
  EXPECT_EQ(line.Sent().back(), '\a');
}

// The result is a pair to be joined: the first half opens the sequence with the foreground, the
// second closes it with the background. Needs no line or screen, so it does without the fixture
// and resets the door state itself.
TEST(BuildColorCodes, PiecesOfTheTable) {
  ResetDoorState();
  gDoor.Caller.ColorOn = true;
  // Screen colours and ANSI colours number blue and red the other way round: screen colour 1 is
  // ANSI 4 and screen colour 4 is ANSI 1. Foregrounds 8 to 15 repeat the first eight with a
  // leading 1 for bright.
  const char* fronts[16] = {"[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;", "[0;33;", "[0;37;",
                            "[1;30;", "[1;34;", "[1;32;", "[1;36;", "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
  for (int fg = 0; fg < 16; ++fg) EXPECT_EQ(BuildColorCodes(fg, 0).first, std::string(ESC) + fronts[fg]) << fg;
  const char* backs[8] = {"40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};
  for (int bg = 0; bg < 8; ++bg) EXPECT_EQ(BuildColorCodes(7, bg).second, backs[bg]) << bg;
  // 16 and 8 are the first values past each range. Anything outside falls back to bright white on
  // black, and negative numbers do the same.
  EXPECT_EQ(BuildColorCodes(16, 8), std::make_pair(std::string(ESC "[1;37;"), std::string("40m")));
  EXPECT_EQ(BuildColorCodes(-1, -1), std::make_pair(std::string(ESC "[1;37;"), std::string("40m")));
  // With colour off even valid numbers such as 2 and 5 give that same pair.
  gDoor.Caller.ColorOn = false;
  EXPECT_EQ(BuildColorCodes(2, 5), std::make_pair(std::string(ESC "[1;37;"), std::string("40m")));
}

// Works on the string in place, from a start position counted from 1. A marker goes together with
// the one or two prefix characters before it, while closing markers and openers without a prefix
// stay. In the first case position 9 is the % itself; in the one starting at 5 the earlier "*@" is
// left alone. A prefix at the very end of the text stays too.
TEST(StripColorCodes, RemovesPrefixedOpenersOnly) {
  struct {
    std::string text;
    int start;
    std::string want;
  } cases[] = {
      {" Press (%}ENTER}) to Continue ", 9, " Press (ENTER}) to Continue "},
      {"*@a@ %^b^", 1, "a@ b^"},
      {"%*{x{ *%}y}", 1, "x{ y}"},
      {"100% sure", 1, "100% sure"},
      {"*x %", 1, "*x %"},
      {"@plain@", 1, "@plain@"},
      {"*@a@ *@b@", 5, "*@a@ b@"},
      // After a three-character removal the same position is looked at again for two.
      {"*%@*@z", 1, "z"},
  };
  for (auto& c : cases) {
    // A copy, since the call changes its argument and the failure message should show the text as
    // it was.
    std::string text = c.text;
    StripColorCodes(text, c.start);
    EXPECT_EQ(text, c.want) << c.text;
  }
}

// Backgrounds from 0 to 31 are reduced to their remainder by 8, so 12 gives 4 and 25 gives 1. From
// 32 on the result is 0: 100 would leave 4 but is expected to be 0, so a plain remainder is not
// enough.
TEST_F(TextOutput, ClearScreenNormalisesTheBackground) {
  // Turns a screen colour into the ANSI digit: background 12 becomes 4, whose digit is 1, so the
  // sequence ends in 41m.
  static const char kDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
  struct {
    int bg;
    int want;
  } cases[] = {{0, 0}, {7, 7}, {12, 4}, {15, 7}, {17, 1}, {23, 7}, {25, 1}, {31, 7}, {32, 0}, {100, 0}};
  for (auto& c : cases) {
    line.Sent().clear();
    ClearScreen({.bg = c.bg});
    EXPECT_EQ(line.Sent(), std::string(ESC "[1;37;4") + kDigit[c.want] + "m" ESC "[2J" ESC "[H") << c.bg;
    // The shift binds tighter than the |, so this is a blank in the low byte and the colours in
    // the high byte: bright white on the reduced background.
    EXPECT_EQ(Cell(12, 40), ' ' | MakeAttribute(15, c.want) << 8) << c.bg;
  }
}

TEST_F(TextOutput, ClearScreenWithAnsi) {
  PrintText("old", {.fg = kGrey, .row = 5, .col = 5});
  line.Sent().clear();
  // Gives the status line a known start, which the check of row 24 looks for.
  gDoor.Caller.NodeNumber = 3;
  ClearScreen({.bg = 12});
  EXPECT_EQ(line.Sent(), ESC "[1;37;41m" ESC "[2J" ESC "[H");
  // Clearing also homes the cursor; the earlier print had left it at row 5, column 8.
  EXPECT_EQ(gDoor.CursorRow, 1);
  EXPECT_EQ(gDoor.CursorCol, 1);
  for (int row = 1; row <= 23; ++row)
    for (int col = 1; col <= 80; col += 13) ASSERT_EQ(Cell(row, col), ' ' | MakeAttribute(15, 4) << 8) << row;
  // The status line is drawn again below the cleared rows.
  EXPECT_EQ(Row(24).substr(0, 3), "3 (");
  EXPECT_EQ(Attr(25, 1), MakeAttribute(0, 7));
}

// A caller without ANSI gets a bare form feed and no colour, although a background is given. The
// mirror is cleared all the same, and in a local call even the form feed is dropped.
TEST_F(TextOutput, ClearScreenWithoutAnsiSendsAFormFeed) {
  gDoor.Caller.AnsiOn = false;
  PrintText("old", {.fg = kGrey, .row = 5, .col = 5});
  line.Sent().clear();
  ClearScreen({.bg = kGreen});
  EXPECT_EQ(line.Sent(), "\f");
  EXPECT_EQ(Row(5), std::string(80, ' '));
  gDoor.Caller.LocalOnly = true;
  line.Sent().clear();
  ClearScreen({.bg = kGreen});
  EXPECT_EQ(line.Sent(), "");
}

// The caller is sent the position, the background colour with the erase sequence, and then the
// position again, so that the cursor stands where the clearing began.
TEST_F(TextOutput, ClearToEol) {
  PrintText(std::string(80, 'x'), {.fg = kGrey, .row = 5, .col = 1});
  line.Sent().clear();
  ClearToEol({.row = 5, .col = 10, .bg = kBlue});
  EXPECT_EQ(line.Sent(), ESC "[5;10f" ESC "[0;30;40m" ESC "[0m" ESC "[1;37;44m" ESC "[0K" ESC "[5;10f" ESC
                       "[0;30;40m" ESC "[0m");
  // The named column is cleared too: nine characters stay and 80 - 9 = 71 become blank. Column 9
  // keeps its old colours, while columns 10 to 80 take the new background under bright white.
  EXPECT_EQ(Row(5), std::string(9, 'x') + std::string(71, ' '));
  EXPECT_EQ(Attr(5, 9), MakeAttribute(7, 0));
  EXPECT_EQ(Attr(5, 10), MakeAttribute(15, 1));
  EXPECT_EQ(Attr(5, 80), MakeAttribute(15, 1));
  EXPECT_EQ(gDoor.CursorRow, 5);
  EXPECT_EQ(gDoor.CursorCol, 10);
  EXPECT_EQ(LocalScreen().row, 5);
  EXPECT_EQ(LocalScreen().col, 10);
}

// Without ANSI the two position sequences are left out, but the colour and the erase sequence are
// still sent.
TEST_F(TextOutput, ClearToEolIsSentWithoutAnsiToo) {
  gDoor.Caller.AnsiOn = false;
  ClearToEol({.row = 2, .col = 3});
  EXPECT_EQ(line.Sent(), ESC "[1;37;40m" ESC "[0K");
}

TEST_F(TextOutput, ClearToEolOutsideTheCallersRowsDoesNothing) {
  // A place that none of the calls below name, so a cursor moved by mistake would be noticed.
  gDoor.CursorRow = 4;
  gDoor.CursorCol = 4;
  uint16_t before[kScreenCells];
  uint16_t after[kScreenCells];
  ScreenReadCells(LocalScreen(), before);
  // One step outside each limit: rows run from 1 to 23 and columns from 1 to 80. Zero is refused
  // here, whereas PrintText takes it as the current position.
  for (auto [row, col] : std::vector<std::pair<int, int>>{{24, 1}, {0, 1}, {5, 0}, {5, 81}}) {
    ClearToEol({.row = row, .col = col});
    EXPECT_EQ(line.Sent(), "") << row << "," << col;
  }
  ScreenReadCells(LocalScreen(), after);
  EXPECT_TRUE(std::equal(before, before + kScreenCells, after));
  EXPECT_EQ(gDoor.CursorRow, 4);
  EXPECT_EQ(gDoor.CursorCol, 4);
}

// Row 23 is the last of the scroll area. If blanking it to column 80 pushed the mirror's cursor on
// to a new line, "above" would move up from row 22.
TEST_F(TextOutput, ClearToEolOnRow23DoesNotScrollTheMirror) {
  PrintText("above", {.fg = kGrey, .row = 22, .col = 1});
  PrintText("bottom", {.fg = kGrey, .row = 23, .col = 1});
  ClearToEol({.row = 23, .col = 1});
  EXPECT_EQ(Row(22), RowWith(1, "above"));
  EXPECT_EQ(Row(23), std::string(80, ' '));
}

TEST_F(TextOutput, ClearToEolInALocalCallKeepsThePosition) {
  gDoor.Caller.LocalOnly = true;
  PrintText("abcdef", {.fg = kGrey, .row = 3, .col = 1});
  // Puts the cursor away from the row to be cleared. In a local call it has to stay there, and the
  // mirror's own cursor must end at the same place; for a remote caller both end at the cleared
  // position.
  gDoor.CursorRow = 8;
  gDoor.CursorCol = 2;
  ClearToEol({.row = 3, .col = 4});
  EXPECT_EQ(line.Sent(), "");
  EXPECT_EQ(Row(3), RowWith(1, "abc"));
  EXPECT_EQ(gDoor.CursorRow, 8);
  EXPECT_EQ(gDoor.CursorCol, 2);
  EXPECT_EQ(LocalScreen().row, 8);
  EXPECT_EQ(LocalScreen().col, 2);
}

// On row 23 a line end is sent twice, unless the input text is exactly one carriage return. From
// row 22 a count of 2 therefore gives three: one to reach row 23 and two for the step made there.
// The row stops at 23, and a count below 1 changes nothing.
TEST_F(TextOutput, NewLines) {
  struct {
    int startRow;
    std::string input;
    int count;
    std::string sent;
    int endRow;
  } cases[] = {
      {5, "", 1, "\r\n", 6},
      {5, "", 3, "\r\n\r\n\r\n", 8},
      {5, "", 0, "", 5},
      {5, "", -2, "", 5},
      {22, "", 2, "\r\n\r\n\r\n", 23},
      {23, "", 1, "\r\n\r\n", 23},
      {23, "\r", 1, "\r\n", 23},
      {23, "\r\r", 1, "\r\n\r\n", 23},
  };
  for (auto& c : cases) {
    line.Sent().clear();
    gDoor.CursorRow = static_cast<int16_t>(c.startRow);
    // Any column but 1 will do: it shows that the cursor returns to column 1 when lines are sent
    // and stays at 9 when the count is below 1.
    gDoor.CursorCol = 9;
    gDoor.InputText = c.input;
    NewLines(c.count);
    EXPECT_EQ(line.Sent(), c.sent) << c.startRow << " " << c.count;
    EXPECT_EQ(gDoor.CursorRow, c.endRow) << c.startRow << " " << c.count;
    EXPECT_EQ(gDoor.CursorCol, c.count < 1 ? 9 : 1);
  }
}

// A new line on row 23 scrolls the mirror by one, so "one" moves to row 22 and the cursor stays on
// the last row at column 1. In a local call nothing is sent.
TEST_F(TextOutput, NewLinesMoveTheMirrorDown) {
  PrintText("one", {.fg = kGrey, .row = 23, .col = 1});
  NewLines(1);
  EXPECT_EQ(Row(22), RowWith(1, "one"));
  EXPECT_EQ(LocalScreen().row, 23);
  EXPECT_EQ(LocalScreen().col, 1);
  gDoor.Caller.LocalOnly = true;
  line.Sent().clear();
  NewLines(2);
  EXPECT_EQ(line.Sent(), "");
}

}  // namespace
