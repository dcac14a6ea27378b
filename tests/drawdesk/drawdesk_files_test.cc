// The utility's own file steps: the door configuration lines, the reset and the recording
// of a draw, in a temporary door directory.
#include <gtest/gtest.h>

#include <sstream>

#include "common/data_file.h"
#include "drawdesk/desk_console.h"
#include "drawdesk/door_config_editor.h"
#include "drawdesk/draw.h"
#include "drawdesk/reset.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "tests/temp_dir.h"

namespace {

const char* const kThreeNobodies = "\"Nobody\",\"NO Ticket\"\r\n\"Nobody\",\"NO Ticket\"\r\n\"Nobody\",\"NO Ticket\"\r\n";

// Two prizes are set although a draw holds three winners, so the tests can tell what is written
// for all three from what follows prizeCount. The 250 tickets are what tickleft.dat must show
// after a recorded draw.
RaffleConfig Config(const std::string& color, const std::string& mono) {
  RaffleConfig c;
  c.totalTickets = WholeTickets(250);
  c.colorBulletinPath = color;
  c.monoBulletinPath = mono;
  c.prizeCount = 2;
  return c;
}

// A door directory as the working directory and drawdesk printing plainly into `out`.
struct PlainDesk {
  TempDir dir{true};
  std::istringstream in;
  std::ostringstream out;
  // The members are built before this body runs, so the working directory is already the temporary
  // one and both streams exist when the console takes them.
  PlainDesk() { DeskStartPlain(in, out); }
};

// Three lines of 13 bytes each, 39 in all. The same text serves as a scratch file of winners and
// as a file of sold tickets.
const std::string kDraw = "\"A\",\"ABCD1\"\r\n\"B\",\"EFGH2\"\r\n\"C\",\"IJKL3\"\r\n";

}  // namespace

TEST(DoorConfigLines, FirstFourLinesUnchanged) {
  TempDir dir;
  // The lines end in CR LF, LF and a lone CR in turn, and each must count as one line end. Blanks
  // and the comma belong to the value, and the fifth and sixth lines must not be returned.
  WriteBytes(dir / "raffle.cfg", "/bbs/DOOR.SYS\r\n  My, BBS \nJo\rSmith\r\n2\r\n7\r\n");
  DoorConfigLines lines = ReadDoorConfigLines(dir / "raffle.cfg");
  EXPECT_EQ(lines, (DoorConfigLines{"/bbs/DOOR.SYS", "  My, BBS ", "Jo", "Smith"}));
  // Writing the lines back gives each one CR LF, whatever ended it before, and leaves the later
  // lines out.
  EXPECT_EQ(DoorConfigText(lines), "/bbs/DOOR.SYS\r\n  My, BBS \r\nJo\r\nSmith\r\n");
}

TEST(DoorConfigLines, ShortOrMissingFileIsAnError) {
  TempDir dir;
  struct { const char* text; const char* message; } cases[] = {
      {"", "line 1: the drop-file path is missing (4 lines are needed)"},
      {"DOOR.SYS\r\nBBS\r\nJo\r\n", "line 4: the sysop's last name is missing (4 lines are needed)"},
  };
  for (auto& c : cases) {
    WriteBytes(dir / "raffle.cfg", c.text);
    try {
      ReadDoorConfigLines(dir / "raffle.cfg");
      // Without this a call that returned normally would pass the test unnoticed.
      ADD_FAILURE() << c.text;
    } catch (const DataFileError& e) {
      EXPECT_EQ(e.what(), dir / "raffle.cfg " + c.message);
    }
  }
  try {
    ReadDoorConfigLines(dir / "none.cfg");
    ADD_FAILURE();
  } catch (const DataFileError& e) {
    // A file that does not exist is told from a short one by this flag, not by the message text.
    EXPECT_TRUE(e.missing);
  }
}

TEST(DeskReset, StartingStateCreatedAndRepeatable) {
  TempDir dir(true);
  WriteBytes("raffle.log", "old\r\n");
  WriteBytes("SOLD.DAT", "\"A\",\"B1\"\r\n");  // found ignoring case
  // Only the log and the sold tickets exist so far; the other four files have to be created by the
  // reset.
  ResetRoundFiles();
  EXPECT_EQ(ReadBytes("raffle.log"), "");
  EXPECT_EQ(ReadBytes("SOLD.DAT"), "");
  EXPECT_EQ(ReadBytes("tempwin.dat"), "");
  EXPECT_EQ(ReadBytes("players.dat"), "");
  EXPECT_EQ(ReadBytes("winner.dat"), kThreeNobodies);
  EXPECT_EQ(ReadBytes("tickleft.dat"), "0\r\n");
  // This time all six files exist, and the result must not differ or grow.
  ResetRoundFiles();
  EXPECT_EQ(ReadBytes("winner.dat"), kThreeNobodies);
  EXPECT_EQ(ReadBytes("tickleft.dat"), "0\r\n");
}

TEST(DeskRecord, WritesEveryFileInItsForm) {
  PlainDesk desk;
  WriteBytes("tempwin.dat", "\"SMITH, JO\",\"ABCD1\"\r\n\"ANN\",\"EFGH2\"\r\n\"BOB\",\"IJKL3\"\r\n");
  WriteBytes("sold.dat", "\"ANN\",\"EFGH2\"\r\n");
  WriteBytes("players.dat", std::string(124, 'x'));
  WriteBytes("tickleft.dat", "3\r\n");
  WriteBytes("raffle.log", "before\r\n");
  // The size passed is that of sold.dat as it stands, which tells RecordWinners that nobody has
  // bought since the draw, so it goes ahead and returns true.
  EXPECT_TRUE(RecordWinners(Config("c.ans", "m.asc"), "05-01-2024", FileSize("sold.dat")));
  EXPECT_EQ(desk.out.str(),
            "Updating winners files....\nResetting sold ticket file....\nWriting bulletins....\n"
            "Appending the LOG file....\nErasing the PLAYERS.DAT file....\n");
  EXPECT_EQ(ReadBytes("winner.dat"), "\"SMITH, JO\",\"ABCD1\"\r\n\"ANN\",\"EFGH2\"\r\n\"BOB\",\"IJKL3\"\r\n");
  EXPECT_EQ(ReadBytes("tempwin.dat"), "");
  EXPECT_EQ(ReadBytes("sold.dat"), "");
  EXPECT_EQ(ReadBytes("players.dat"), "");
  // The count goes back from 3 to the configured total of 250.
  EXPECT_EQ(ReadBytes("tickleft.dat"), "250\r\n");
  // The old log line stays in front. BOB is in winner.dat above but not here, because only two
  // prizes are configured.
  EXPECT_EQ(ReadBytes("raffle.log"),
            "before\r\n****  Prizes Winners Were Picked!\r\n****  DATE: 05-01-2024\r\n"
            "****  1st: SMITH, JO\r\n****  2nd: ANN\r\n");
  EXPECT_NE(ReadBytes("m.asc").find("    SECOND Prize Winner was: ANN\r\n"), std::string::npos);
  EXPECT_NE(ReadBytes("c.ans").find("\x1b[37mSMITH, JO\r\n"), std::string::npos);
}

TEST(DeskRecord, NothingChangesWhenABulletinCannotBeWritten) {
  PlainDesk desk;
  WriteBytes("tempwin.dat", kDraw);
  WriteBytes("sold.dat", "\"A\",\"ABCD1\"\r\n");
  WriteBytes("tickleft.dat", "3\r\n");
  // The first case fails on a folder that does not exist, the second on an empty path for the
  // plain bulletin while the colour path is good. Both run in one directory, so the second also
  // needs the first to have left the files alone.
  struct { std::string color, mono, message; } cases[] = {
      {"nodir/c.ans", "m.asc",
       "colour bulletin nodir/c.ans: cannot create a temporary file: No such file or directory"},
      {"c.ans", "", "plain bulletin: sysop.cfg names no file for it"},
  };
  for (auto& c : cases) {
    try {
      RecordWinners(Config(c.color, c.mono), "05-01-2024", FileSize("sold.dat"));
      ADD_FAILURE() << c.message;
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.message, c.message);
    }
    EXPECT_EQ(ReadBytes("tempwin.dat"), kDraw);
    EXPECT_EQ(ReadBytes("sold.dat"), "\"A\",\"ABCD1\"\r\n");
    EXPECT_EQ(ReadBytes("tickleft.dat"), "3\r\n");
    // No test step creates winner.dat, so finding it would mean the winners were stored before the
    // bulletins were known to be writable.
    EXPECT_FALSE(std::filesystem::exists("winner.dat"));
  }
}

TEST(DeskRecord, NothingChangesWhenACallerSavedTicketsSinceTheDraw) {
  PlainDesk desk;
  WriteBytes("tempwin.dat", kDraw);
  WriteBytes("sold.dat", kDraw);
  // Taken before the later save: 39 bytes here against 52 once the fourth ticket is added. That
  // difference is how the sale is noticed.
  int64_t drawn = FileSize("sold.dat");
  WriteBytes("sold.dat", kDraw + "\"D\",\"MNOP4\"\r\n");  // a caller's save after the draw
  WriteBytes("tickleft.dat", "2\r\n");
  // A late sale is reported by false and a printed notice, not by an exception, since drawing
  // again is all that is needed.
  EXPECT_FALSE(RecordWinners(Config("c.ans", "m.asc"), "05-01-2024", drawn));
  EXPECT_EQ(desk.out.str(),
            "Updating winners files....\n"
            "sold.dat has changed since the winners were drawn (a caller has bought tickets).\n"
            "Nothing was recorded: draw the winners again.\n");
  EXPECT_EQ(ReadBytes("sold.dat"), kDraw + "\"D\",\"MNOP4\"\r\n");
  EXPECT_EQ(ReadBytes("tempwin.dat"), kDraw);
  EXPECT_EQ(ReadBytes("tickleft.dat"), "2\r\n");
  EXPECT_FALSE(std::filesystem::exists("winner.dat"));
  EXPECT_FALSE(std::filesystem::exists("c.ans"));
}

TEST(DeskRecord, ScratchFileMustHoldThreeWinners) {
  TempDir dir(true);
  WriteBytes("tempwin.dat", "\"A\",\"ABCD1\"\r\n\"B\",\"EFGH2\"\r\n");
  try {
    ReadTempWinners();
    ADD_FAILURE();
  } catch (const DataFileError& e) {
    EXPECT_STREQ(e.what(), "tempwin.dat: holds 2 of the three winners");
  }
}
