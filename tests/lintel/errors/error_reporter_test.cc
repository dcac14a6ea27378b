/*
 * Runs the error report in a child whose clock starts at a fixed time, then checks what it left
 * behind: exit code, log file, local screen cells, bells and the bytes sent to the caller. Each
 * child run takes a setup step, which prepares the screen, the queued keys or the door state, and
 * a body that fails. Whether a key is queued decides how long the error screen waits, and so which
 * second is logged. The layout of the log line is checked on its own, without a child.
 */
#include "lintel/errors/error_reporter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "lintel/errors/error_trap.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "tests/trap_child.h"

namespace {

// Given as year, month, day, hour, minute, second, while the log prints the month first:
// 03-04-2024 is the 4th of March.
const ClockTime kStart{2024, 3, 4, 10, 20, 30};

using ErrorReporter = DoorDirTest;

TEST(ErrorLogLine, PrintedNumbers) {
  EXPECT_EQ(ErrorLogLine(53, 0, "03-04-2024", "10:20:30"),
            "Lintel: ERROR #  53  in Line 0  ON 03-04-2024 AT 10:20:30\r\n");
  EXPECT_EQ(ErrorLogLine(100, 130, "12-31-1999", "23:59:59"),
            "Lintel: ERROR #  100  in Line 130  ON 12-31-1999 AT 23:59:59\r\n");
  // A minus takes the place of the blank that leads a non-negative number, so "Line" is followed
  // by "-7 " here and by " 0 " above.
  EXPECT_EQ(ErrorLogLine(-2, -7, "01-01-2000", "00:00:00"),
            "Lintel: ERROR # -2  in Line-7  ON 01-01-2000 AT 00:00:00\r\n");
}

TEST_F(ErrorReporter, ScreenLogAndExitCode) {
  TrapChildResult r = RunTrapChild(
      dir, kStart,
      [] {
        ScreenWriteCell(LocalScreen(), 24, 1, 'S', 0x70);  // the status rows are not cleared
        ScreenWriteCell(LocalScreen(), 9, 21, 'x', 0x1E);
      },
      [] { ReportError(53, 0); });
  EXPECT_EQ(r.exitCode, kFatalEndStatus);
  // Logged after the two-second wait.
  EXPECT_EQ(Log(), "Lintel: ERROR #  53  in Line 0  ON 03-04-2024 AT 10:20:32\r\n");
  // The report is for the local screen and the log; none of it goes to the caller.
  EXPECT_EQ(r.sent, "");

  // A cell keeps the character in its low byte and the attribute in its high byte. The shift binds
  // tighter than the bar, so this is 0xCF00 | 0x23 = 0xCF23.
  const uint16_t hash = '#' | 207 << 8;
  const uint16_t blank = ' ' | MakeAttribute(15, 0) << 8;
  // "E" of the PC font: its top row is seven pixels wide.
  for (int col = 20; col <= 26; ++col) EXPECT_EQ(CellOf(r, 8, col), hash) << col;
  EXPECT_EQ(CellOf(r, 8, 27), blank);
  const std::string word = "ERROR!";
  for (size_t n = 0; n < word.size(); ++n) {
    const uint8_t* glyph = FontGlyph(static_cast<uint8_t>(word[n]));
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        // The top bit of a glyph row is its leftmost pixel: column 0 tests 0x80, column 7 tests
        // 0x01.
        bool set = glyph[row] & (0x80 >> col);
        // Letter n starts at column 20 + 8n, so the "!" (n = 5) fills columns 60 to 67 of rows 8
        // to 15.
        ASSERT_EQ(CellOf(r, 8 + row, 20 + static_cast<int>(n) * 8 + col), set ? hash : blank)
            << word[n] << " " << row << "," << col;
      }
  }
  EXPECT_EQ(RowOf(r, 7), std::string(80, ' '));
  EXPECT_EQ(RowOf(r, 16), std::string(80, ' '));
  std::string shown = "File not found  Aborting.......";
  // Column 20 is index 19 of the row text. The 14 characters of the message end in column 33, and
  // after two blanks "Aborting" starts in column 36, which is where the colour checks below look.
  EXPECT_EQ(RowOf(r, 20).substr(19, shown.size() + 1), shown + " ");
  EXPECT_EQ(CellOf(r, 20, 20), 'F' | MakeAttribute(28, 0) << 8);
  EXPECT_EQ(CellOf(r, 20, 33), 'd' | MakeAttribute(28, 0) << 8);
  EXPECT_EQ(CellOf(r, 20, 36), 'A' | MakeAttribute(15, 0) << 8);
  EXPECT_EQ(CellOf(r, 24, 1), 'S' | 0x70 << 8);
  EXPECT_EQ(r.bells, 1);
  EXPECT_EQ(r.cursorRow, 21);  // after the line end
  EXPECT_EQ(r.cursorCol, 1);
}

TEST_F(ErrorReporter, ALocalKeyEndsTheWait) {
  // The queued blank cuts the wait short, so the log shows the starting second :30 and not :32.
  TrapChildResult r =
      RunTrapChild(dir, kStart, [] { ConsoleQueueKeys(" "); }, [] { ReportError(100, 45); });
  EXPECT_EQ(r.exitCode, kFatalEndStatus);
  EXPECT_EQ(Log(), "Lintel: ERROR #  100  in Line 45  ON 03-04-2024 AT 10:20:30\r\n");
  EXPECT_EQ(RowOf(r, 20).substr(19, 32), "Undefined error  Aborting.......");
}

TEST_F(ErrorReporter, TwoFailuresAppendTwoLines) {
  std::filesystem::path log = dir / "lintel.err";  // an existing log is found whatever its case
  std::ofstream(log, std::ios::binary) << "earlier line\r\n";
  RunTrapChild(dir, kStart, [] { ConsoleQueueKeys(" "); }, [] { RaiseError(53, 30); });
  RunTrapChild(dir, ClockTime{2024, 3, 5, 8, 0, 1}, [] { ConsoleQueueKeys(" "); }, [] { RaiseError(62, 50); });
  // Read back under the lower-case name: had the reports gone to a separate LINTEL.ERR, only the
  // earlier line would be found here.
  EXPECT_EQ(ReadWholeFile(log),
            "earlier line\r\n"
            "Lintel: ERROR #  53  in Line 30  ON 03-04-2024 AT 10:20:30\r\n"
            "Lintel: ERROR #  62  in Line 50  ON 03-05-2024 AT 08:00:01\r\n");
}

TEST_F(ErrorReporter, AnUnwritableLogStillEndsTheProgram) {
  // Opening a directory for writing fails even for root, which removed write permission would not
  // ensure.
  std::filesystem::create_directory(dir / "LINTEL.ERR");  // cannot be appended to
  TrapChildResult r = RunTrapChild(dir, kStart, [] { ConsoleQueueKeys(" "); }, [] { ReportError(53, 0); });
  EXPECT_EQ(r.exitCode, kFatalEndStatus);
  EXPECT_EQ(RowOf(r, 20).substr(19, 14), "File not found");
}

TEST_F(ErrorReporter, ThePasswordIsNeverLogged) {
  TrapChildResult r = RunTrapChild(
      dir, kStart,
      [] {
        ConsoleQueueKeys(" ");
        gDoor.Caller.Password = "SECRET";
      },
      [] {
        PlatformError e;
        e.err = ENOENT;
        // The password stands in both the path and the message, so a report that quoted either one
        // would show it.
        e.path = "SECRET";
        e.message = "cannot open SECRET";
        throw e;
      });
  EXPECT_EQ(r.exitCode, kFatalEndStatus);
  EXPECT_EQ(Log(), "Lintel: ERROR #  53  in Line 0  ON 03-04-2024 AT 10:20:30\r\n");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowOf(r, row).find("SECRET"), std::string::npos) << row;
}

}  // namespace
