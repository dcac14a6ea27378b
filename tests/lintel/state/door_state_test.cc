// The door's one state and its one reset: after a visit has left something in every
// module, the reset gives a fresh state, and the same visit run again sends the same
// bytes and ends in the same state, so nothing of the first survived anywhere else.

#include "lintel/state/door_state.h"

#include "lintel/errors/fatal_end.h"
#include "lintel/lifecycle/line_watch.h"
#include "lintel/input/read_input.h"
#include "lintel/output/status_line.h"
#include "lintel/output/text_output.h"
#include "tests/door_fixture.h"
#include "tests/init_door_fixture.h"

namespace {

const ClockTime kCallStarts{2031, 6, 14, 10, 0, 1};

class DoorStateTest : public InitDoorTest {
 protected:
  void SetUp() override {
    InitDoorTest::SetUp();
    WriteBytes(dir / "DOOR.SYS", ReadBytes(RAFFLE_SOURCE_DIR "/tests/fixtures/drop/door.sys"));
    Config(dir / "DOOR.SYS");
  }

  struct Trace {
    std::string sent;
    DoorState state;
  };

  // A call from a fresh state and its start-up on: the answer takes the sysop's key and
  // holds the caller's one that came with it, an idle spell refreshes the line, the status
  // line recounts the minutes, the first clear probes the caller's set, and a fatal end is
  // noted.
  Trace Visit() {
    ResetDoorState();
    UseFakeLine(&line);
    line.Clear();
    SetFakeClock(kCallStarts);
    gDoor.GameTitle = "Brindle Raffle!";
    gDoor.GameVersion = " v1.0";
    gDoor.KeyboardTimeout = 240;
    Init("RAFFLE.CFG /FD");
    // The caller chose colour, as the game asks.
    gDoor.Caller.AnsiOn = true;
    gDoor.Caller.ColorOn = true;

    ConsoleQueueKeys("a");
    line.incoming = "b";
    EXPECT_EQ(ReadInput({.maxLength = 1, .stopAtMax = true}), "a");
    AdvanceFakeClock(52);
    CheckTime(gDoor.LastActivity);
    AdvanceFakeClock(15 * 60);
    DrawStatusLine();
    ClearScreen();
    NoteFatalEnd({.story = {.reason = "File not found"}, .number = 53});
    return {line.Sent(), gDoor};
  }

  EnvSetting noCharset{"LINTEL_CHARSET", nullptr};
};

TEST_F(DoorStateTest, TheResetLeavesNothingOfAVisitBehind) {
  Trace first = Visit();
  // The visit left something in every module's part of the state.
  const DoorState fresh;
  EXPECT_EQ(first.state.HeldRemoteKey, "b");
  EXPECT_NE(first.state.LastRefreshSecond, fresh.LastRefreshSecond);
  EXPECT_EQ(first.state.MinutesInDoor, 15);
  EXPECT_EQ(first.state.CharsetChoice, CharsetStep::kAsked);
  EXPECT_TRUE(first.state.CallerTyped);
  EXPECT_TRUE(first.state.ConfigOpen);
  EXPECT_EQ(first.state.ConfigLines.size(), 4u);
  EXPECT_NE(first.state.CarrierLostHandler, nullptr);
  EXPECT_TRUE(first.state.PendingFatalEnd.has_value());
  EXPECT_FALSE(first.state.CallerPicture == fresh.CallerPicture);
  EXPECT_EQ(first.state.Caller.FullName, "John Q Public");

  ConsoleStop();
  CloseComm();
  ResetDoorState();
  EXPECT_TRUE(gDoor == fresh);

  Trace second = Visit();
  EXPECT_EQ(second.sent, first.sent);
  EXPECT_TRUE(second.state == first.state);
}

}  // namespace
