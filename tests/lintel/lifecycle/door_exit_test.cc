/*
 * Ends the door through ExitDoor inside EndsTheDoor, which gives back the bytes the caller was
 * sent, and then looks at what the exit left behind: the line, the drop file, the configuration
 * file and the local screen. Tests start from the call the fixture sets up in gDoor and change the
 * fields they are about. An exit closes a line the door opened, so a test that needs it open for
 * another exit calls OpenComm first.
 */
#include "lintel/lifecycle/door_exit.h"

#include "common/text.h"
#include "lintel/lifecycle/door_config.h"
#include "platform/files.h"
#include "tests/door_fixture.h"
#include "tests/temp_dir.h"

namespace {

#define RESET ESC "[0m"

class DoorExitTest : public DoorTest {
 protected:
  TempDir dir;
};

// The farewell of a caller without ANSI, after `pad` blanks each, for the BBS "Night Owl".
std::string PlainFarewell(int pad, const std::string& thanks) {
  return "\r\n" + std::string(pad, ' ') + thanks + "\r\n\r\n" + std::string(22, ' ') +
         "Please wait while Night Owl reloads. \r\n";
}

TEST_F(DoorExitTest, FarewellPadsHalvesToTheEvenNeighbour) {
  struct Case {
    std::string title;
    int pad;
  };
  // The blanks are half of what 80 columns leave free, with halves going to the even number: X
  // makes 21 characters and 29.5 becomes 30, XYZ makes 23 and 28.5 becomes 28. Seventy letters
  // make 90, more than the row holds, and the padding stays at 1.
  for (const Case& c : {Case{"X", 30}, Case{"XYZ", 28}, Case{std::string(70, 'T'), 1}, Case{"Brindle Raffle!", 22}}) {
    SCOPED_TRACE(c.title);
    gDoor.Caller.AnsiOn = false;
    gDoor.GameTitle = c.title;
    gDoor.CursorRow = 1;
    OpenComm(1, 0, false);  // a fresh call: the last one closed the line
    line.Sent().clear();
    std::string sent = EndsTheDoor([] { ExitDoor(Goodbye::kFarewell); });
    EXPECT_EQ(sent, PlainFarewell(c.pad, "Thank you for using " + c.title));
  }
}

TEST_F(DoorExitTest, FarewellWithAnsiIsCentredInItsColours) {
  gDoor.CursorRow = 1;
  std::string sent = EndsTheDoor([] { ExitDoor(Goodbye::kFarewell); });
  std::string yellow = ESC "[1;33;40m";
  std::string cyan = ESC "[1;36;40m";
  std::string thanks = At(2, 22) + yellow + "Thank you for using " RESET ESC "[1;31;40mBrindle Raffle!" RESET + yellow + RESET;
  std::string wait = At(4, 22) + cyan + "Please wait while " RESET ESC "[1;35;40mNight Owl" RESET + cyan + " reloads." RESET;
  // The waiting line starts in column 22 and is 36 characters long, so its closing blank falls in
  // column 58.
  EXPECT_EQ(sent, "\r\n" + thanks + "\r\n\r\n" + wait + Shown(4, 58, 15, " ") + "\r\n");
}

TEST_F(DoorExitTest, BbsNameIsTrimmedForTheFarewell) {
  gDoor.Caller.AnsiOn = false;
  gDoor.Caller.BbsName = "  Night Owl ";
  std::string sent = EndsTheDoor([] { ExitDoor(Goodbye::kFarewell); });
  EXPECT_NE(sent.find(std::string(22, ' ') + "Please wait while Night Owl reloads. \r\n"), std::string::npos);
}

TEST_F(DoorExitTest, TheSilentGoodbyeSendsNothing) {
  EXPECT_EQ(EndsTheDoor([] { ExitDoor(Goodbye::kSilent); }), "");
}

TEST_F(DoorExitTest, LineIsClosedOnlyWhenTheDoorOpenedIt) {
  EndsTheDoor([] { ExitDoor(Goodbye::kSilent); });
  EXPECT_FALSE(CommOpen());
  EXPECT_FALSE(gDoor.CommOpened);

  // The first exit closed the line, so it is opened again; with CommOpened false the exit must
  // then leave it open.
  OpenComm(1, 0, false);
  gDoor.CommOpened = false;
  EndsTheDoor([] { ExitDoor(Goodbye::kSilent); });
  EXPECT_TRUE(CommOpen());
}

TEST_F(DoorExitTest, ChainAndGtuserCallsWriteNothingBack) {
  for (DropKind kind : {DropKind::kChainTxt, DropKind::kGtuserBbs}) {
    SCOPED_TRACE(KindNumber(kind));
    gDoor.Caller.DropFileKind = kind;
    gDoor.Caller.DropFilePath = dir / (kind == DropKind::kChainTxt ? "CHAIN.TXT" : "GTUSER.BBS");
    EndsTheDoor([] { ExitDoor(Goodbye::kFarewell); });
    EXPECT_FALSE(PathExists(gDoor.Caller.DropFilePath));
  }
}

TEST_F(DoorExitTest, DoorSysIsWrittenBackWithTheMinutesLeft) {
  gDoor.Caller.DropFileKind = DropKind::kDoorSys;
  gDoor.Caller.DropFilePath = dir / "DOOR.SYS";
  gDoor.Caller.MinutesLeft = 37;
  EndsTheDoor([] { ExitDoor(Goodbye::kFarewell); });
  std::vector<std::string> lines = SplitLines(ReadBytes(dir / "DOOR.SYS"));
  ASSERT_GE(lines.size(), 19u);
  EXPECT_EQ(lines[18], "37");
}

// The error is shown on the local screen alone: the caller is sent nothing. The clock goes from
// 10:00:01 to 10:00:05.
TEST_F(DoorExitTest, NoDropFileReadShowsTheWriteErrorForFourSeconds) {
  gDoor.Caller.DropFileKind = DropKind::kNone;
  std::string sent = EndsTheDoor([] { ExitDoor(Goodbye::kSilent); });
  EXPECT_EQ(sent, "");
  EXPECT_EQ(LocalRow(20), RowWith(20, "Error writing System File!!"));
  EXPECT_EQ(LocalRow(8).find('#') != std::string::npos, true);
  EXPECT_EQ(ClockSecond(), 10 * 3600 + 1 + 4);
}

// DOOR.SYS is set as the drop file on purpose, so its absence afterwards shows that a local run
// skips the write-back.
TEST_F(DoorExitTest, LocalRunSaysReturningAndWritesNothing) {
  gDoor.Command = CommandOf("RAFFLE.CFG LOCAL");
  gDoor.Caller.LocalOnly = true;
  gDoor.Caller.DropFileKind = DropKind::kDoorSys;
  gDoor.Caller.DropFilePath = dir / "DOOR.SYS";
  ScreenSetCursor(LocalScreen(), 3, 1);
  std::string sent = EndsTheDoor([] { ExitDoor(Goodbye::kFarewell); });
  EXPECT_EQ(sent, "");
  EXPECT_EQ(LocalRow(4), RowWith(1, "Returning you to DOS"));
  EXPECT_FALSE(PathExists(dir / "DOOR.SYS"));
}

TEST_F(DoorExitTest, ConfigurationFileIsClosed) {
  gDoor.ConfigLines = {"a", "b", "c", "d"};  // as InitDoor leaves it
  gDoor.ConfigOpen = true;
  ASSERT_TRUE(ConfigFileOpen());
  EndsTheDoor([] { ExitDoor(Goodbye::kSilent); });
  EXPECT_FALSE(ConfigFileOpen());
}

}  // namespace
