/*
 * Checks the status report byte for byte for an open and a locked door, and that writing it
 * replaces an older file.
 */
#include "common/status_file.h"

#include <gtest/gtest.h>

#include "tests/temp_dir.h"

TEST(StatusFile, FourPrintedLinesByteExact) {
  EXPECT_EQ(StatusReportText("01-02-2026", "10:11:12", false, WholeTickets(250), 3),
            "Brindle Raffle STATUS REPORT for 01-02-2026 and 10:11:12\r\n"
            "DATE CHECK: Door is OPEN\r\n"
            "TICKETS LEFT:  250 \r\n"
            "PLAYERS:  3 \r\n");
  // A minus sign takes the place of the leading blank, so -2 has one blank before it where 250 has
  // two.
  EXPECT_EQ(StatusReportText("12-31-2025", "00:00:00", true, WholeTickets(-2), 0),
            "Brindle Raffle STATUS REPORT for 12-31-2025 and 00:00:00\r\n"
            "DATE CHECK: Door is LOCKED\r\n"
            "TICKETS LEFT: -2 \r\n"
            "PLAYERS:  0 \r\n");
}

TEST(StatusFile, WriteReplaces) {
  TempDir dir;
  // Longer than the new text, so a write that did not cut the file would leave a tail.
  WriteBytes(dir / "status.txt", "an older and much longer report\r\n");
  WriteStatusReport("new\r\n", dir / "status.txt");
  EXPECT_EQ(ReadBytes(dir / "status.txt"), "new\r\n");
}
