/*
 * Runs the status report in a temporary door directory with a fixed clock and checks status.txt,
 * the console output and the exit code. DoorDir has to come first in a test, because it sets the
 * working directory into which the input files are then written. RunReport does the run and
 * captures both output streams. A missing or unreadable tickleft.dat or sysop.cfg must leave the
 * old status.txt in place.
 */
#include "raffle/status_report.h"

#include <gtest/gtest.h>

#include "lintel/lifecycle/door_init.h"
#include "platform/clock.h"
#include "tests/fake_clock.h"
#include "tests/temp_dir.h"

namespace {

std::string Config(const std::string& lockDate) {
  // The lock date has to stay on the fifth line, the one the error for a bad date names.
  std::string text = "300\r\n10\r\nc:\\bull.ans\r\nc:\\bull.asc\r\n" + lockDate + "\r\n3\r\n1\r\n";
  for (int i = 0; i < 9; ++i) text += "prize line\r\n";
  return text;
}

// A door directory as the working directory, the clock at noon of `today`.
struct DoorDir {
  TempDir dir{true};
  DoorDir(int year, int month, int day) {
    ClockTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = 12;
    t.minute = 34;
    t.second = 56;
    SetFakeClock(t);
  }
  // The fake clock is not part of this object, so it would stay set for later tests if it were not
  // cleared here.
  ~DoorDir() { ClearFakeClock(); }
};

struct Output {
  std::string out, err;
};

// The report run with its exit code checked: 0 when status.txt was written, 1 otherwise.
Output RunReport(int exitCode = 0) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // An EXPECT, not an ASSERT, so that on a wrong exit code the function still goes on to end both
  // captures.
  EXPECT_EQ(RunStatusReport(), exitCode);
  Output o;
  o.out = testing::internal::GetCapturedStdout();
  o.err = testing::internal::GetCapturedStderr();
  return o;
}

const char kBanner[] = "Brindle Raffle v1.0\nSTATUS Utility Program\n\nPlease Wait -- Generating Status Report.\n";

}  // namespace

TEST(StatusReport, WritesTheFourLinesAndPrintsTheBanner) {
  DoorDir door(2026, 3, 14);
  WriteBytes("tickleft.dat", "250\r\n");
  WriteBytes("sysop.cfg", Config("03-15-2026"));
  // 196 bytes are three whole 62-byte records and 10 bytes over. The report counts 3, so it goes
  // by the file's size, drops the incomplete rest and does not mind what the records hold.
  WriteBytes("players.dat", std::string(62 * 3 + 10, 'p'));
  Output o = RunReport();
  EXPECT_EQ(o.out, kBanner);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(ReadBytes("status.txt"),
            "Brindle Raffle STATUS REPORT for 03-14-2026 and 12:34:56\r\n"
            "DATE CHECK: Door is OPEN\r\n"
            "TICKETS LEFT:  250 \r\n"
            "PLAYERS:  3 \r\n");
}

TEST(StatusReport, LockedOnTheLockDateItselfOpenTheDayBefore) {
  // The door is locked from the lock date onwards, and the date may be written with dashes or
  // slashes.
  struct { int month, day; const char* lockDate; const char* check; } cases[] = {
      {3, 15, "03-15-2026", "DATE CHECK: Door is LOCKED\r\n"},
      {3, 14, "03-15-2026", "DATE CHECK: Door is OPEN\r\n"},
      {3, 16, "03-15-2026", "DATE CHECK: Door is LOCKED\r\n"},
      {3, 15, "03/15/2026", "DATE CHECK: Door is LOCKED\r\n"},
      {3, 14, "03/15/2026", "DATE CHECK: Door is OPEN\r\n"},
  };
  for (auto& c : cases) {
    DoorDir door(2026, c.month, c.day);
    WriteBytes("tickleft.dat", "1\r\n");
    WriteBytes("sysop.cfg", Config(c.lockDate));
    WriteBytes("players.dat", "");
    RunReport();
    std::string report = ReadBytes("status.txt");
    EXPECT_NE(report.find(c.check), std::string::npos) << c.lockDate << " on " << c.month << "-" << c.day;
  }
}

// Unlike the other two inputs, a missing players.dat is no error: the run still exits with 0 and
// leaves an empty file behind.
TEST(StatusReport, MissingPlayersFileIsCreatedEmptyAndCountsNone) {
  DoorDir door(2026, 1, 2);
  WriteBytes("tickleft.dat", "0\r\n");
  WriteBytes("sysop.cfg", Config("12-31-2026"));
  RunReport();
  EXPECT_TRUE(std::filesystem::exists("players.dat"));
  EXPECT_EQ(ReadBytes("players.dat"), "");
  EXPECT_EQ(ReadBytes("status.txt"),
            "Brindle Raffle STATUS REPORT for 01-02-2026 and 12:34:56\r\n"
            "DATE CHECK: Door is OPEN\r\n"
            "TICKETS LEFT:  0 \r\n"
            "PLAYERS:  0 \r\n");
}

TEST(StatusReport, TicketsLeftAboveTheTotalAreReportedUnchanged) {
  DoorDir door(2026, 1, 2);
  WriteBytes("tickleft.dat", "500\r\n");
  WriteBytes("sysop.cfg", Config("12-31-2026"));  // 300 in the round
  RunReport();
  // The leading line end in the search pins the text to the start of a line. The 500 is shown as
  // stored, not lowered to the round's 300.
  EXPECT_NE(ReadBytes("status.txt").find("\r\nTICKETS LEFT:  500 \r\n"), std::string::npos);
}

TEST(StatusReport, MissingOrBrokenInputsAreNamedAndStatusIsLeftAlone) {
  // A null leaves that file out, and a config other than "ok" gets the impossible date 12-32-2026.
  // With both files missing, both errors are expected, so the report must not stop at the first.
  struct { const char* tickleft; const char* config; const char* err; } cases[] = {
      {nullptr, "ok",
       "raffle: tickleft.dat: the file is missing; status.txt left unchanged\n"},
      {"5\r\n", nullptr, "raffle: sysop.cfg: the file is missing; status.txt left unchanged\n"},
      {nullptr, nullptr,
       "raffle: tickleft.dat: the file is missing; status.txt left unchanged\n"
       "raffle: sysop.cfg: the file is missing; status.txt left unchanged\n"},
      {"five\r\n", "ok",
       "raffle: tickleft.dat line 1: tickets left \"five\" is not a number; status.txt left unchanged\n"},
      {"5\r\n", "bad date",
       "raffle: sysop.cfg line 5: lock date \"12-32-2026\" is not a date (MM-DD-YYYY); status.txt left unchanged\n"},
  };
  for (auto& c : cases) {
    DoorDir door(2026, 1, 2);
    WriteBytes("status.txt", "previous report\r\n");
    if (c.tickleft) WriteBytes("tickleft.dat", c.tickleft);
    if (c.config) WriteBytes("sysop.cfg", Config(std::string(c.config) == "ok" ? "12-31-2026" : "12-32-2026"));
    Output o = RunReport(1);
    // The banner is printed even when the report fails; the errors go to the other stream.
    EXPECT_EQ(o.out, kBanner);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(ReadBytes("status.txt"), "previous report\r\n");
  }
}
