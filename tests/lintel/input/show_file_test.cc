/*
 * Shows files through ShowFile and compares what the caller receives with expected bytes, while
 * LocalRow and LocalAttr check the copy on the local screen. Tests write a file into a temporary
 * directory, set up the caller in the shared gDoor, queue key presses in line.incoming and then
 * read line.Sent(). The sent bytes pile up from call to call, so tests with several showings clear
 * them before the one they check. The cases cover paging, ANSI files sent by line or in one piece,
 * reading once per visit, and missing files.
 */
#include "lintel/input/show_file.h"

#include "tests/door_fixture.h"
#include "tests/temp_dir.h"

namespace {

#define RESET ESC "[0m"

class ShowFileTest : public DoorTest {
 protected:
  std::string File(const std::string& name, const std::string& bytes) {
    WriteBytes(dir / name, bytes);
    return dir / name;
  }
  // Lines "line first" to "line last", each ended CR LF.
  static std::string Numbered(int first, int last, const char* end = "\r\n") {
    std::string text;
    for (int i = first; i <= last; i++) text += "line " + std::to_string(i) + end;
    return text;
  }
  // The same lines as a caller receives them: each followed by 0, 13, 10.
  static std::string Sent(int first, int last) {
    std::string text;
    // The length 3 is needed because the literal starts with a zero byte: without it the string
    // would end there and be empty.
    for (int i = first; i <= last; i++) text += "line " + std::to_string(i) + std::string("\0\r\n", 3);
    return text;
  }
  // The page prompt as a caller without ANSI receives it on row 22 or below.
  static std::string PlainPagePrompt() {
    return ESC "[1;37;40m" ESC "[0K" + std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit\r\n\r\n";
  }

  TempDir dir;
};

TEST_F(ShowFileTest, PlainFileOfFiftyLinesPausesAfterLines21And42) {
  gDoor.Caller.AnsiOn = false;
  std::string name = File("help.asc", Numbered(1, 50));
  line.incoming = "\rx";
  ShowFile(name, {.clearFirst = true});
  EXPECT_EQ(line.Sent(), "\f" + Sent(1, 21) + PlainPagePrompt() + "\f" + Sent(22, 42) + PlainPagePrompt() + "\f" +
                           Sent(43, 50));
  EXPECT_EQ(line.incoming, "");
  EXPECT_EQ(LocalRow(1), RowWith(1, "line 43"));
  EXPECT_EQ(LocalRow(8), RowWith(1, "line 50"));
  EXPECT_EQ(LocalRow(9), std::string(80, ' '));
  EXPECT_EQ(LocalAttr(1, 1), 0x0F);
  EXPECT_EQ(gDoor.CursorRow, 9);
  EXPECT_EQ(gDoor.CursorCol, 1);
}

// A colour set on one line of a file lasts into the next on the caller's terminal, and
// on the mirror too.
TEST_F(ShowFileTest, TheMirrorKeepsAColourFromLineToLine) {
  for (int startMode : {1, 0}) {
    SCOPED_TRACE(startMode);
    // Both rounds share one screen and one sent buffer, so each starts from a blank screen and no
    // bytes; otherwise the second round could pass on what the first one drew.
    ScreenReset(LocalScreen());
    ScreenSetScrollArea(LocalScreen(), 23);
    line.Sent().clear();
    std::string name = File("news.ans", ESC "[1;33;44mYellow on blue\r\nstill yellow\r\n" ESC "[5;31mblinking red\r\n");
    ShowFile(name, {.clearFirst = startMode == 1});
    PcScreen caller = CallerTerminal(line.Sent());
    uint16_t mirror[kScreenCells], remote[kScreenCells];
    ScreenReadCells(LocalScreen(), mirror);
    ScreenReadCells(caller, remote);
    for (int at = 0; at < 3 * kScreenCols; ++at) ASSERT_EQ(mirror[at], remote[at]) << "cell " << at;
    EXPECT_EQ(LocalAttr(2, 1), MakeAttribute(14, 1));
    // Colour 12 is red 4 plus 8 for the bold set in the first line, and 16 stands for blinking.
    // The blue background carries over too, since the third line sets only blinking and red.
    EXPECT_EQ(LocalAttr(3, 1), MakeAttribute(12 + 16, 1));
  }
}

TEST_F(ShowFileTest, EAtThePausesStopsTheFileInEitherCase) {
  for (const char* answer : {"E", "e"}) {
    SCOPED_TRACE(answer);
    gDoor.Caller.AnsiOn = false;
    line.Sent().clear();
    std::string name = File("help.asc", Numbered(1, 50));
    line.incoming = answer;
    ShowFile(name, {.clearFirst = true});
    EXPECT_EQ(line.Sent(), "\f" + Sent(1, 21) + PlainPagePrompt());
  }
}

// The pause comes after the 21st line even with no line to follow, so such a file still prompts
// and then clears for a page that stays empty. The bare line feeds of the file go out as 0, 13, 10
// as well.
TEST_F(ShowFileTest, FileOfExactly21LinesPausesOnceAfterItsLastLine) {
  gDoor.Caller.AnsiOn = false;
  std::string name = File("prize1.asc", Numbered(1, 21, "\n"));
  line.incoming = "\r";
  ShowFile(name, {.clearFirst = true});
  EXPECT_EQ(line.Sent(), "\f" + Sent(1, 21) + PlainPagePrompt() + "\f");
}

TEST_F(ShowFileTest, AnsiFileWithoutCountlessMovementsGoesLineByLine) {
  std::string text = ESC "[2J" ESC "[1;33;44mTop" ESC "[10C" ESC "[0m\r\n"
                     "second\r\n";
  std::string name = File("main.ans", text);
  ShowFile(name, {.clearFirst = true});
  std::string clear = ESC "[1;37;40m" ESC "[2J" ESC "[H";
  // The first clear comes from clearFirst and the second from the file's own sequence, which goes
  // out with a cursor home added. The counted move of 10 columns does not make the file one piece,
  // so both lines keep their 0, 13, 10.
  EXPECT_EQ(line.Sent(), clear + ESC "[2J" ESC "[H" ESC "[1;33;44mTop" ESC "[10C" ESC "[0m" + std::string("\0\r\n", 3) +
                           "second" + std::string("\0\r\n", 3));
  EXPECT_EQ(LocalRow(1), RowWith(1, "Top"));
  EXPECT_EQ(LocalAttr(1, 1), 0x1E);
  EXPECT_EQ(LocalRow(2), RowWith(1, "second"));
}

TEST_F(ShowFileTest, CountlessCursorMovementMakesTheFileOnePiece) {
  std::string text = ESC "[1;32;40mAB" ESC "[CD\r\n"
                     "EF" ESC "[A" "G\r\n";
  std::string name = File("main.ans", text);
  ShowFile(name, {.clearFirst = true});
  std::string clear = ESC "[1;37;40m" ESC "[2J" ESC "[H";
  // The line ends are dropped and a single zero byte closes the piece. On screen A and B take
  // columns 1 and 2, the move skips column 3, and D, E and F take 4 to 6; the move up stays in row
  // 1, so G lands in column 7.
  EXPECT_EQ(line.Sent(), clear + ESC "[1;32;40mAB" ESC "[CDEF" ESC "[AG" + std::string(1, '\0'));
  EXPECT_EQ(LocalRow(1), RowWith(1, "AB DEFG"));
  EXPECT_EQ(gDoor.CursorRow, 2);
}

// ESC [ directly followed by A, B, C, D or S makes a file animated, and the lower-case a and s
// count too. A number, a question mark or a blank in between rules it out, as does a missing ESC.
TEST_F(ShowFileTest, WhichSequencesMakeAFileAnimated) {
  struct Case {
    const char* bytes;
    bool animated;
  };
  int cases = 0;
  for (const Case& c : {Case{"x" ESC "[A", true}, Case{"x" ESC "[B", true}, Case{"x" ESC "[C", true},
                        Case{"x" ESC "[D", true}, Case{"x" ESC "[s", true}, Case{"x" ESC "[S", true},
                        Case{"x" ESC "[u", false}, Case{"x" ESC "[10C", false}, Case{"x" ESC "[2J", false},
                        Case{"x" ESC "[a", true}, Case{"x" ESC "[?A", false}, Case{"x" ESC "[1 A", false},
                        Case{"x" ESC ESC "[A", true}, Case{"x[A", false}}) {
    SCOPED_TRACE(c.bytes + 1);
    line.Sent().clear();
    // A name of its own per case: the visit reads a file once.
    std::string name = File("case" + std::to_string(++cases) + ".ans", std::string("plain first line\r\n") + c.bytes + "\r\n");
    ShowFile(name, {.clearFirst = true});
    EXPECT_EQ(line.Sent().find(std::string("\0\r\n", 3)) == std::string::npos, c.animated);
    EXPECT_EQ(line.Sent().back() == '\0', c.animated);
  }
}

// A screen drawn again is sent as the visit first read it: no file is looked for or read
// at a redraw, even when the sysop changed or removed it meanwhile.
TEST_F(ShowFileTest, FileIsReadOncePerVisit) {
  std::string name = File("main1.asc", "first\r\n");
  ShowFile(name, {.clearFirst = true});
  std::string first = line.Sent();
  std::filesystem::remove(name);
  line.Sent().clear();
  ShowFile(name, {.clearFirst = true});
  EXPECT_EQ(line.Sent(), first);
  // Rules out that both showings were the same error message.
  EXPECT_NE(first.find("first"), std::string::npos);

  std::string missing = dir / "prize1.asc";
  ShowFile(missing);
  File("prize1.asc", "late\r\n");
  line.Sent().clear();
  ShowFile(missing);
  EXPECT_EQ(line.Sent().find("late"), std::string::npos) << "a file missing at the first look stays missing";
  EXPECT_NE(line.Sent().find("File not found!"), std::string::npos);
}

// Without clearFirst the cursor is only sent to the top in colour 15, so row 5 keeps what stood
// there.
TEST_F(ShowFileTest, StartModeZeroOverwritesFromTheTopWithoutClearing) {
  std::string name = File("main1.asc", "new\r\n");
  ScreenSetCursor(LocalScreen(), 5, 1);
  ScreenWrite(LocalScreen(), "kept", false);
  ShowFile(name);
  EXPECT_EQ(line.Sent(), Shown(1, 1, 15, "") + "new" + std::string("\0\r\n", 3));
  EXPECT_EQ(LocalRow(1), RowWith(1, "new"));
  EXPECT_EQ(LocalRow(5), RowWith(1, "kept"));
}

TEST_F(ShowFileTest, EmptyFileShowsNothingButStillPausesAtTheEnd) {
  gDoor.Caller.AnsiOn = false;
  std::string name = File("goodbye.asc", "");
  line.incoming = "\r";
  ShowFile(name, {.clearFirst = true, .pauseAtEnd = true});
  EXPECT_EQ(line.Sent(), "\f\r\n" + std::string(27, ' ') + " Press (ENTER) to Continue ");
}

TEST_F(ShowFileTest, NameWithBlanksIsFoundAndTrimmed) {
  File("prize2.asc", "x\r\n");
  const std::string name = "  " + (dir / "prize2.asc") + "   ";
  ShowFile(name, {.clearFirst = true});
  EXPECT_EQ(line.Sent().find("File not found!"), std::string::npos);
  EXPECT_NE(line.Sent().find("x" + std::string("\0\r\n", 3)), std::string::npos);
}

TEST_F(ShowFileTest, NameIsMatchedWithoutRegardToCase) {
  File("prize3.asc", "found\r\n");
  std::string name = dir / "PRIZE3.ASC";
  ShowFile(name, {.clearFirst = true});
  EXPECT_NE(line.Sent().find("found"), std::string::npos);
}

// The message replaces the whole showing: neither the clear nor the closing pause is sent. From
// row 4 the line end leads to row 5, and the clock moves from 10:00:01 to 10:00:03.
TEST_F(ShowFileTest, MissingFileSaysSoForTwoSeconds) {
  gDoor.CursorRow = 4;
  std::string name = dir / "prize9.ans";
  ShowFile(name, {.clearFirst = true, .pauseAtEnd = true});
  EXPECT_EQ(line.Sent(), "\r\n" + At(5, 32) + ESC "[1;31;40mFile not found!" RESET "\a\r\n");
  EXPECT_EQ(ClockSecond(), 10 * 3600 + 1 + 2);
  EXPECT_EQ(LocalRow(5), RowWith(32, "File not found!"));
}

TEST_F(ShowFileTest, LocalOnlyCallShowsTheFileOnTheLocalScreenOnly) {
  gDoor.Caller.LocalOnly = true;
  gDoor.Caller.BaudRate = "LOCAL";
  std::string name = File("main.asc", "hello\r\n");
  ShowFile(name, {.clearFirst = true});
  EXPECT_EQ(line.Sent(), "");
  EXPECT_EQ(LocalRow(1), RowWith(1, "hello"));
}

}  // namespace
