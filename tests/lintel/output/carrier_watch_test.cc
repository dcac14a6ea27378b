#include "lintel/output/carrier_watch.h"

#include <gtest/gtest.h>

#include "lintel/state/door_state.h"
#include "lintel/output/text_output.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "tests/fake_line.h"
#include "platform/signals.h"
#include "tests/line_test_util.h"

namespace {

int gHandlerRuns = 0;
void CountRun() { ++gHandlerRuns; }

class CarrierWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    UseFakeLine(&line);
    ScreenReset(LocalScreen());
    gDoor.Caller.AnsiOn = true;
    gDoor.Caller.ColorOn = true;
    gHandlerRuns = 0;
    SetCarrierLostHandler(CountRun);
    ArmCarrierNotify(true);
  }
  void TearDown() override {
    HoldHangups(false);
    ArmCarrierNotify(false);
    SetCarrierLostHandler(nullptr);
    UseFakeLine(nullptr);
  }
  FakeLine line;
};

TEST_F(CarrierWatch, NothingRaisedNothingRun) {
  PrintText("Hi", {.fg = kGrey, .row = 1, .col = 1});
  SafePoint();
  EXPECT_EQ(gHandlerRuns, 0);
}

TEST_F(CarrierWatch, ASendOnADeadLineRunsTheHandlerAfterTheSend) {
  line.carrierGone = true;
  PrintText("Hi", {.fg = kGrey, .row = 1, .col = 1});
  EXPECT_EQ(gHandlerRuns, 1);
  ClearScreen();
  EXPECT_EQ(gHandlerRuns, 2);
  NewLines(1);
  EXPECT_EQ(gHandlerRuns, 3);
  ClearToEol({.row = 1, .col = 1});
  EXPECT_GE(gHandlerRuns, 4);
}

TEST_F(CarrierWatch, HeldHangupsWaitForTheRelease) {
  line.carrierGone = true;
  HoldHangups(true);
  PrintText("Hi", {.fg = kGrey, .row = 1, .col = 1});
  SafePoint();
  EXPECT_EQ(gHandlerRuns, 0);
  HoldHangups(false);
  SafePoint();
  EXPECT_EQ(gHandlerRuns, 1);
}

TEST_F(CarrierWatch, NotWhileExitingDisarmedOrWithoutAHandler) {
  line.carrierGone = true;
  PrintText("Hi", {.fg = kGrey, .row = 1, .col = 1});
  gHandlerRuns = 0;
  gDoor.Exiting = true;
  SafePoint();
  EXPECT_EQ(gHandlerRuns, 0);
  gDoor.Exiting = false;
  ArmCarrierNotify(false);
  SafePoint();
  EXPECT_EQ(gHandlerRuns, 0);
  // A loss raised while disarmed is acted on once the notification is armed again.
  ArmCarrierNotify(true);
  SetCarrierLostHandler(nullptr);
  SafePoint();
  SetCarrierLostHandler(CountRun);
  SafePoint();
  EXPECT_EQ(gHandlerRuns, 1);
}

// The sysop's terminal of a local run is its caller: its loss ends the run as a carrier
// loss ends a call; a call's console going away leaves the call to its caller.
TEST_F(CarrierWatch, ALostConsoleEndsALocalRunOnly) {
  for (bool local : {false, true}) {
    SCOPED_TRACE(local ? "local run" : "call");
    gHandlerRuns = 0;
    PtyPair sysop = OpenPty();
    ASSERT_FALSE(sysop.slave.empty());
    ASSERT_TRUE(StartConsoleOnPty(sysop));
    gDoor.Caller.LocalOnly = local;
    SafePoint();
    EXPECT_EQ(gHandlerRuns, 0) << "the console still there";
    ClosePty(sysop);
    EXPECT_EQ(EndPending(), local);
    SafePoint();
    EXPECT_EQ(gHandlerRuns, local ? 1 : 0);
    HoldHangups(true);  // a save under way finishes first
    EXPECT_FALSE(EndPending());
    HoldHangups(false);
    ConsoleStop();
    unsetenv("LINTEL_CONSOLE");
  }
}

}  // namespace
