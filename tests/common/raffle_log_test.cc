/*
 * Checks the text of a visit entry byte for byte, then that entries land in the log in the order
 * of the calls and that emptying it leaves nothing to read.
 */
#include "common/raffle_log.h"

#include <gtest/gtest.h>

#include "tests/temp_dir.h"

TEST(RaffleLog, VisitEntryByteExact) {
  std::string rule(63, '=');
  EXPECT_EQ(LogRuleLine(), rule + "\r\n");
  EXPECT_EQ(VisitLogEntry("JOHN DOE", "01-02-2026", "10:11:12", 1),
            rule + "\r\nJOHN DOE enter the game on 01-02-2026 at 10:11:12.\r\nLogon from NODE:  1 \r\n");
  // Skips the 63 equals signs and their CR LF, 65 bytes, so the comparison starts at the name.
  EXPECT_EQ(VisitLogEntry("X", "12-31-2025", "23:59:59", 12).substr(65),
            "X enter the game on 12-31-2025 at 23:59:59.\r\nLogon from NODE:  12 \r\n");
}

TEST(RaffleLog, AppendsAndEmpties) {
  TempDir dir;
  std::string file = dir / "raffle.log";
  std::string a = VisitLogEntry("A", "01-02-2026", "10:11:12", 1);
  std::string b = VisitLogEntry("B", "01-02-2026", "10:12:00", 2);
  AppendToLog(a, file);
  AppendToLog(b, file);
  EXPECT_EQ(ReadBytes(file), a + b);
  EmptyLog(file);
  EXPECT_EQ(ReadBytes(file), "");
}
