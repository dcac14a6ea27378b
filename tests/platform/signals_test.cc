/*
 * Checks what the installed handlers do with hang-up, terminate, fatal and broken-pipe signals,
 * and that the line's settings are put back. The first group raises signals in the test process
 * itself, where a recorded hang-up stays set until UseFakeLine(nullptr) clears it. The second
 * group opens a pseudo-terminal and, where the fate of a whole process is in question, runs a
 * child and judges its exit status.
 */
#include "platform/signals.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <termios.h>

#include <gtest/gtest.h>

#include "platform/serial.h"
#include "tests/fake_line.h"
#include "tests/line_test_util.h"

namespace {

struct SignalsTest : ::testing::Test {
  void SetUp() override {
    InstallDoorSignals();
    UseFakeLine(nullptr);  // a fresh notification
  }
  void TearDown() override {
    // The hold belongs to the process, not to the fixture, so it is dropped here whatever the test
    // did.
    HoldHangups(false);
    UseFakeLine(nullptr);
  }
};

TEST_F(SignalsTest, HangupAndTerminateOnlyRaiseTheFlag) {
  for (int sig : {SIGHUP, SIGTERM}) {
    // Clears the SIGHUP recorded in the first pass, or the two checks below would fail for
    // SIGTERM.
    UseFakeLine(nullptr);
    EXPECT_FALSE(HangupSignalled());
    EXPECT_FALSE(CarrierLossRaised());
    raise(sig);
    EXPECT_TRUE(HangupSignalled()) << strsignal(sig);
    EXPECT_TRUE(CarrierLossRaised()) << strsignal(sig);
  }
}

TEST_F(SignalsTest, HeldHangupsAreStillRecorded) {
  HoldHangups(true);
  EXPECT_TRUE(HangupsHeld());
  raise(SIGHUP);
  EXPECT_TRUE(HangupSignalled());
  EXPECT_TRUE(CarrierLossRaised());
  HoldHangups(false);
  EXPECT_FALSE(HangupsHeld());
  EXPECT_TRUE(HangupSignalled());
}

TEST_F(SignalsTest, BrokenPipeIsAnErrorNotADeath) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  close(p[0]);
  // Under the default action for SIGPIPE this write would kill the test program.
  EXPECT_EQ(write(p[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(p[1]);
}

using LineSignalsTest = PtyLineTest;

TEST_F(LineSignalsTest, RestoreTwiceLeavesTheLineAsFound) {
  OpenComm(1, 0, false);
  ASSERT_FALSE(LineAsFound());
  RestoreTerminalAndLine();
  EXPECT_TRUE(LineAsFound());
  RestoreTerminalAndLine();
  EXPECT_TRUE(LineAsFound());
}

TEST_F(LineSignalsTest, FatalSignalPutsTheLineBackBeforeDying) {
  int status = RunInChild([] {
    InstallDoorSignals();
    OpenComm(1, 0, false);
    raise(SIGABRT);
    return 0;
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  EXPECT_TRUE(LineAsFound());
}

TEST_F(LineSignalsTest, HangupDoesNotEndTheProcess) {
  int status = RunInChild([] {
    InstallDoorSignals();
    OpenComm(1, 0, false);
    raise(SIGHUP);
    raise(SIGTERM);
    // Exit code 1 tells a lost flag apart from death by a signal.
    if (!CarrierLossRaised()) return 1;
    CloseComm();
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
