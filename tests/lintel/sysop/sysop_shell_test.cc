/*
 * Opens the sysop's shell in the middle of a caller's answer and checks the notice, the return
 * message, the restored picture and the rest of the answer. Two tests queue F5 so that ReadInput
 * gets there through the local key handler; the last calls RunSysopShell directly with the carrier
 * already gone.
 */
#include <string>

#include "lintel/input/read_input.h"
#include "lintel/output/status_line.h"
#include "lintel/sysop/sysop_shell.h"
#include "lintel/sysop/sysop_keys.h"
#include "lintel/output/text_output.h"
#include "tests/door_fixture.h"
#include "tests/lintel/sysop/sysop_fixture.h"

namespace {

const std::string kF5("\0?", 2);
const std::string kNothing("\0", 1);
const std::string R = ESC "[0m";
const std::string kClear = ESC "[1;37;40m" ESC "[2J" ESC "[H";

using SysopShellTest = SysopScreenTest;

// Without a terminal there is no shell to run (and no sysop to press the key), so the
// caller only sees the notice and the return.
TEST_F(SysopShellTest, CallerIsToldAndTheAnswerGoesOn) {
  ConsoleQueueKeys("ab" + kF5);
  // The "x" is taken as the key to go on after the return message, so the answer is "abc" and not
  // "abxc".
  line.incoming = kNothing + kNothing + kNothing + "x" + "c\r";
  size_t before = line.Sent().size();
  EXPECT_EQ(ReadInput({.prompt = "Say: ", .promptRow = 5, .promptCol = 1}), "abc");

  std::string expected = Shown(5, 1, 11, "Say: ") + Shown(5, 6, 10, "a") + Shown(5, 7, 10, "b") + "\r\n" +
                         At(6, 1) + ESC "[1;31;40m" "Sysop has exited to DOS ..." + R + "\r\n" + "\r\n" +
                         kClear + "\r\n\r\n" + At(3, 25) + ESC "[1;36;40m" "I'm back. Thanks for waiting!" + R +
                         "\r\n";
  ASSERT_EQ(line.Sent().substr(before, expected.size()), expected);
  // "Say: " fills columns 1 to 5 and "ab" 6 and 7, so the answer goes on in column 8.
  std::string end = At(5, 8) + ESC "[1;37;40m" + R + Shown(5, 8, 10, "c") + "\r\n";
  EXPECT_EQ(line.Sent().substr(line.Sent().size() - end.size()), end);

  EXPECT_EQ(LocalRow(1), RowWith(1, "Title"));
  EXPECT_EQ(LocalRow(5), RowWith(1, "Say: abc"));
  // The notice stood on row 6 and must not survive in the restored picture.
  EXPECT_EQ(LocalRow(6), std::string(80, ' '));
  EXPECT_EQ(LocalScreen().scrollBottom, 23);
  EXPECT_EQ(LocalRow(25).substr(59, 9), "HOME=Help");
}

TEST_F(SysopShellTest, WithTheLocalScreenOffTheCallerGetsThePictureBack) {
  DispatchSysopKey(std::string("\0C", 2));  // F9: local screen off
  ConsoleQueueKeys(kF5);
  line.incoming = kNothing + kNothing + "x" + "c\r";
  ReadInput({.prompt = "Say: ", .promptRow = 5, .promptCol = 1});
  // Replays all the bytes sent as the caller's terminal would show them; the local screen is blank
  // and cannot serve for comparison.
  PcScreen shown = CallerTerminal(line.Sent());
  EXPECT_EQ(ScreenRowText(shown, 1), RowWith(1, "Title"));
  EXPECT_EQ(ScreenRowText(shown, 5), RowWith(1, "Say: c"));
  EXPECT_EQ(LocalRow(1), std::string(80, ' '));
}

TEST_F(SysopShellTest, HangUpMeanwhileEndsTheDoorWhenTheShellReturns) {
  line.carrierGone = true;
  EndsTheDoor([] { RunSysopShell(); });
  EXPECT_EQ(LocalRow(10).substr(19, 16), "Carrier lost ...");
}

}  // namespace
