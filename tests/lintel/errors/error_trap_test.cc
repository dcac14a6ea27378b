/*
 * Checks how a door body run under the trap ends. Ends without a failure are called directly and
 * judged by the returned exit code. Failures run in a child, whose exit code, log line and error
 * screen are read afterwards; they cover toolkit errors, platform errors and standard exceptions,
 * each turned into an error number and a location.
 */
#include "lintel/errors/error_trap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/errors.h"
#include "tests/trap_child.h"

namespace {

const ClockTime kStart{2024, 3, 4, 10, 20, 30};

TEST(ErrorTrap, ANormalEndReturnsTheExitCode) {
  EXPECT_EQ(RunUnderTrap([] {}), 0);
  EXPECT_EQ(RunUnderTrap([] { EndDoorProgram(0); }), 0);
  EXPECT_EQ(RunUnderTrap([] { EndDoorProgram(3); }), 3);
  // Stays false only if EndDoorProgram does not come back to the body; RunUnderTrap itself still
  // returns here.
  bool after = false;
  RunUnderTrap([&] {
    EndDoorProgram();
    after = true;
  });
  EXPECT_FALSE(after);
}

class ErrorTrapChild : public DoorDirTest {
 protected:
  // The queued blank ends the error screen's wait at once, so each failure is logged at the
  // starting time 10:20:30.
  TrapChildResult Run(const std::function<void()>& body) {
    return RunTrapChild(dir, kStart, [] { ConsoleQueueKeys(" "); }, body);
  }
};

TEST_F(ErrorTrapChild, EveryFailureIsReportedAndLogged) {
  struct {
    const char* name;
    std::function<void()> body;
    // Number and location with the blanks around them, ready to be put between the fixed start and
    // end of the log line.
    const char* logged;
    const char* shown;
  } cases[] = {
      {"toolkit error", [] { RaiseError(62, 30); }, " 62  in Line 30 ", "Input Past End"},
      {"platform error by errno",
       [] {
         PlatformError e;
         e.err = EACCES;
         throw e;
       },
       " 70  in Line 0 ", "Permission denied"},
      {"platform error with its own code",
       [] {
         PlatformError e;
         e.err = ENOENT;
         // An explicit code wins over errno: ENOENT alone would give 53, but 68 is reported.
         e.code = 68;
         throw e;
       },
       " 68  in Line 0 ", "Device unavailable"},
      {"out of memory", [] { throw std::bad_alloc(); }, " 7  in Line 0 ", "Out of Memory"},
      {"a fault of the program", [] { throw std::out_of_range("x"); }, " 5  in Line 0 ", "Illegal Function Call"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is appended to, so the previous case's line has to go before the whole file can be
    // compared with one line.
    std::filesystem::remove(dir / "LINTEL.ERR");
    TrapChildResult r = Run(c.body);
    EXPECT_EQ(r.exitCode, kFatalEndStatus);
    EXPECT_EQ(Log(), std::string("Lintel: ERROR # ") + c.logged + " ON 03-04-2024 AT 10:20:30\r\n");
    EXPECT_EQ(RowOf(r, 20).substr(19, std::string(c.shown).size()), c.shown);
    EXPECT_EQ(r.sent, "");
  }
}

TEST_F(ErrorTrapChild, TheProgramEndsAtTheFailure) {
  std::filesystem::path marker = dir / "after";
  TrapChildResult r = Run([&] {
    RaiseError(53, 0);
    // The body runs in the child, where a changed variable would not be seen by this process; a
    // file is.
    std::ofstream(marker) << "ran on";
  });
  EXPECT_EQ(r.exitCode, kFatalEndStatus);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(ErrorTrapChild, AQuietEndLogsNothing) {
  TrapChildResult r = Run([] { EndDoorProgram(0); });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "LINTEL.ERR"));
}

}  // namespace
