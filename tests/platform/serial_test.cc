/*
 * Drives the caller's line in its different forms: a fake, port 0, a pty named by an environment
 * variable, standard input and output, and a descriptor left open by the BBS. The line is one
 * state of the whole process, opened by OpenComm or OpenInheritedLine and ended by CloseComm;
 * UseFakeLine(nullptr) brings back a fresh one. The test plays the caller at the other end. Where
 * standard descriptors are replaced or a signal could kill the door, it runs in a forked child and
 * answers by exit code. CarrierGone tests for a loss; CarrierLossRaised tells that a send met it.
 */
#include "platform/serial.h"
#include "tests/fake_line.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "term/caller_codec.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/signals.h"
#include "platform/wait.h"
#include "tests/line_test_util.h"

namespace {

using namespace std::string_literals;

// What the door receives, byte by byte through ReadChar, until `count` non-zero bytes
// came or 10 seconds passed.
std::string ReadFromLine(size_t count) {
  // ReadChar gives 0 both for a NUL and for nothing waiting, so a NUL is lost here and the
  // expected text must hold none. The inner loop takes all that waits, so the result can be longer
  // than `count`; after the deadline it can be shorter.
  std::string got;
  int64_t deadline = MonotonicMs() + 10000;
  while (got.size() < count && MonotonicMs() < deadline) {
    WaitForInput(100);
    for (int c = ReadChar(); c != 0; c = ReadChar()) got += static_cast<char>(c);
  }
  return got;
}

// The lowest free descriptor number: unchanged when nothing was left open.
int NextFreeFd() {
  int fd = dup(0);
  close(fd);
  return fd;
}

using LineTest = PtyLineTest;

TEST(FakeLine, RecordsSendsAndHandsOutQueuedBytes) {
  FakeLine fake;
  fake.incoming = std::string("a\0\xff", 3);
  // Puts the fake in place but leaves the line closed, so OpenComm itself can be tested; after
  // UseFakeLine the next test sends without opening.
  UseCallerLine(&fake.callerLine);
  EXPECT_FALSE(CommOpen());
  EXPECT_EQ(OpenComm(3, 0, false), 0);
  EXPECT_TRUE(CommOpen());
  EXPECT_EQ(LineInputFd(), -1);
  SendText("one ");
  SendText(std::string("\x1b[0m\xdb", 5));
  EXPECT_EQ(fake.Sent(), std::string("one \x1b[0m\xdb", 9));
  EXPECT_EQ(ReadChar(), 'a');
  // The queued NUL; the 0 after the 255 is an empty queue. The two look alike to the reader.
  EXPECT_EQ(ReadChar(), 0);
  EXPECT_EQ(ReadChar(), 255);
  EXPECT_EQ(ReadChar(), 0);
  EXPECT_FALSE(CarrierGone());
  CloseComm();
  EXPECT_FALSE(CommOpen());
  // With the last argument true the caller is on standard input and output, and the answer is
  // kFossilStatus instead of 0.
  EXPECT_EQ(OpenComm(1, 0, true), kFossilStatus);
  // The line was given a pointer to the fake, so the fake is taken out before it goes out of
  // scope.
  UseFakeLine(nullptr);
}

TEST(FakeLine, DeadLineDropsSendsAndRaisesTheNotification) {
  FakeLine fake;
  UseFakeLine(&fake);
  SendText("before");
  EXPECT_EQ(fake.Sent(), "before");
  EXPECT_FALSE(CarrierLossRaised());
  fake.carrierGone = true;
  EXPECT_TRUE(CarrierGone());
  SendText("after");
  EXPECT_EQ(fake.Sent(), "before");
  EXPECT_TRUE(CarrierLossRaised());
  SendText("again");
  EXPECT_EQ(fake.Sent(), "before");
  EXPECT_TRUE(CarrierLossRaised());

  FakeLine next;
  // Putting in another line, or none, clears the notification, so a loss does not carry over into
  // the next call.
  UseFakeLine(&next);
  EXPECT_FALSE(CarrierLossRaised());
  UseFakeLine(nullptr);
  EXPECT_FALSE(CarrierLossRaised());
}

TEST(FakeLine, ArmingIsOnlyRecorded) {
  FakeLine fake;
  UseFakeLine(&fake);
  ArmCarrierNotify(true);
  EXPECT_TRUE(CarrierNotifyArmed());
  ArmCarrierNotify(false);
  EXPECT_FALSE(CarrierNotifyArmed());
  UseFakeLine(nullptr);
}

TEST(ClosedLine, PortZeroPassesNothingAndNeverLosesCarrier) {
  UseFakeLine(nullptr);
  // Port 0 opens without a device. Sends vanish, reads give 0 and the line still counts as open,
  // so the door's calls need no special case for it.
  EXPECT_EQ(OpenComm(0, 0, false), 0);
  EXPECT_TRUE(CommOpen());
  EXPECT_EQ(LineInputFd(), -1);
  SendNow("dropped");
  EXPECT_EQ(ReadChar(), 0);
  EXPECT_FALSE(CarrierGone());
  EXPECT_FALSE(CarrierLossRaised());
  RefreshComm();
  CloseComm();
  EXPECT_FALSE(CommOpen());
}

TEST(OpenErrors, PortWithoutDeviceIsUnavailable) {
  UseFakeLine(nullptr);
  unsetenv("LINTEL_COM16");
  try {
    OpenComm(16, 0, false);
    // Without this a call that throws nothing would pass the test.
    FAIL() << "opened a port without a device";
  } catch (const PlatformError& e) {
    // There is no system error to report, so err is 0 and code carries the reason; in the next
    // test it is the other way round, with err set and code 0.
    EXPECT_EQ(e.code, 68);
    EXPECT_EQ(e.err, 0);
    EXPECT_EQ(e.message, "cannot open COM16: Device unavailable (LINTEL_COM16 does not name a device for it)");
  }
  EXPECT_FALSE(CommOpen());
}

TEST(OpenErrors, MissingDeviceIsNamedWithTheSystemsReason) {
  UseFakeLine(nullptr);
  setenv("LINTEL_COM2", "/nonexistent/ttyX", 1);
  int before = NextFreeFd();
  try {
    OpenComm(2, 0, false);
    FAIL() << "opened a missing device";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.err, ENOENT);
    EXPECT_EQ(e.path, "/nonexistent/ttyX");
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.message, "cannot open COM2 (/nonexistent/ttyX): No such file or directory");
  }
  EXPECT_FALSE(CommOpen());
  EXPECT_EQ(NextFreeFd(), before);
  unsetenv("LINTEL_COM2");
}

TEST(OpenErrors, DeviceThatIsNoTerminalIsRefusedAndLeftClosed) {
  UseFakeLine(nullptr);
  char path[] = "/tmp/line_test_XXXXXX";
  // A plain file can be opened, so the refusal comes later, at the terminal settings, with ENOTTY;
  // the descriptor opened by then must be closed again.
  int file = mkstemp(path);
  ASSERT_GE(file, 0);
  close(file);
  setenv("LINTEL_COM3", path, 1);
  int before = NextFreeFd();
  try {
    OpenComm(3, 0, false);
    FAIL() << "took a plain file for a line";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.err, ENOTTY);
    EXPECT_EQ(e.path, path);
    EXPECT_EQ(e.message, std::string("cannot set up COM3 (") + path +
                             ") as the caller's line: Inappropriate ioctl for device");
  }
  EXPECT_FALSE(CommOpen());
  EXPECT_EQ(NextFreeFd(), before);
  unsetenv("LINTEL_COM3");
  unlink(path);
}

TEST_F(LineTest, DeviceOfAPortComesFromItsVariable) {
  EXPECT_EQ(OpenComm(1, 4, false), 0);
  EXPECT_TRUE(CommOpen());
  EXPECT_GE(LineInputFd(), 0);
  EXPECT_FALSE(CarrierGone());
  CloseComm();
  EXPECT_FALSE(CommOpen());
  EXPECT_EQ(LineInputFd(), -1);
}

TEST_F(LineTest, EveryByteReachesTheCallerUnchanged) {
  OpenComm(1, 0, false);
  std::string all;
  for (int c = 0; c < 256; c++) all += static_cast<char>(c);
  SendNow(all);
  // Output processing would put a CR before a bare LF; three bytes sent must stay three, which
  // makes 259 with the 256 before.
  SendNow("\r\n\n");
  EXPECT_EQ(ReadBytes(pty.master, 259), all + "\r\n\n");
  EXPECT_FALSE(CarrierLossRaised());
}

TEST_F(LineTest, EveryByteFromTheCallerArrivesButFlowControl) {
  OpenComm(1, 0, false);
  std::string bytes = AllBytesButXonXoff(false);
  ASSERT_TRUE(WriteAll(pty.master, bytes));
  EXPECT_EQ(ReadFromLine(bytes.size()), bytes);

  // XOFF and XON are taken by flow control; the bytes around them come through.
  ASSERT_TRUE(WriteAll(pty.master, "A\x13" "B\x11" "C"));
  EXPECT_EQ(ReadFromLine(3), "ABC");

  // A NUL arrives as 0 and is taken off the line.
  ASSERT_TRUE(WriteAll(pty.master, std::string(1, '\0')));
  // ReadChar's 0 alone would not tell that the NUL came; the wait shows a byte is there, and the
  // poll afterwards that it was taken.
  ASSERT_TRUE(WaitForInput(10000));
  EXPECT_EQ(ReadChar(), 0);
  pollfd p = {LineInputFd(), POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0);
}

TEST_F(LineTest, LargeSendArrivesWholeAndInOrder) {
  OpenComm(1, 0, false);
  std::string big;
  for (int i = 0; i < 200000; i++) big += static_cast<char>('a' + i % 26);
  std::string got;
  // The caller must read while the door sends: a pty holds far less than 200000 bytes, so a send
  // with no reader would stand still.
  std::thread caller([&] { got = ReadBytes(pty.master, big.size()); });
  SendNow(big);
  caller.join();
  EXPECT_EQ(got.size(), big.size());
  // Compared as a truth value so that a failure does not print both long strings.
  EXPECT_TRUE(got == big);
  EXPECT_FALSE(CarrierLossRaised());
}

// A caller who stops reading holds no node: a send that makes no progress is given up at
// the moment the door named (the end of the caller's time), and the line is gone from
// then on, for every send, until it is opened again.
TEST_F(LineTest, SendThatMakesNoProgressIsGivenUpAtTheNamedMoment) {
  OpenComm(1, 0, false);
  const int64_t start = MonotonicMs();
  // Set before the send: the moment is absolute on the MonotonicMs clock, here 300 ms from the
  // start.
  SetSendGiveUp(start + 300);
  SendNow(std::string(4 << 20, 'x'));  // far more than the pty holds; the caller reads none
  EXPECT_LT(MonotonicMs() - start, 60000) << "the send waited for the stall limit instead";
  EXPECT_TRUE(CarrierLossRaised());
  EXPECT_TRUE(CarrierGone());
  UseFakeLine(nullptr);  // a fresh notification, the line closed
  setenv("LINTEL_COM1", pty.slave.c_str(), 1);
  OpenComm(1, 0, false);
  EXPECT_FALSE(CarrierGone()) << "a line opened again is not given up";
}

TEST_F(LineTest, CallersXoffHoldsOutputUntilXon) {
  OpenComm(1, 0, false);
  ASSERT_TRUE(WriteAll(pty.master, "\x13"));
  // Let the line discipline take the XOFF before the door sends.
  while (ReadChar() != 0) {
  }
  pollfd p = {pty.master, POLLIN, 0};
  // In its own thread, because the send can block until the XON that this thread writes below.
  std::thread door([] { SendNow("held text"); });
  EXPECT_EQ(poll(&p, 1, 200), 0) << "output passed while the caller held XOFF";
  ASSERT_TRUE(WriteAll(pty.master, "\x11"));
  EXPECT_EQ(ReadBytes(pty.master, 9), "held text");
  door.join();
  EXPECT_FALSE(CarrierLossRaised());
}

TEST_F(LineTest, RawWhileOpenWithFormatAsFoundAndRestoredAtClose) {
  // A pty keeps its character size at 8 bits, so the speed stands for the line's format.
  termios slow = found;
  cfsetspeed(&slow, B2400);
  ASSERT_EQ(tcsetattr(watch, TCSANOW, &slow), 0);
  ASSERT_EQ(tcgetattr(watch, &found), 0);
  ASSERT_EQ(cfgetospeed(&found), static_cast<speed_t>(B2400));

  OpenComm(1, 0, false);
  termios during{};
  ASSERT_EQ(tcgetattr(watch, &during), 0);
  // No line editing, echo, or signals from control characters: a key goes straight to the door,
  // and Ctrl-C is a byte like the others.
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(during.c_oflag & OPOST, 0u);
  EXPECT_EQ(during.c_iflag & (ICRNL | ISTRIP | INLCR | IGNCR), 0u);
  // XON/XOFF is on in both directions and hardware flow control with it; size and parity of the
  // characters stay as found.
  EXPECT_EQ(during.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
  EXPECT_EQ(during.c_cflag & CRTSCTS, static_cast<tcflag_t>(CRTSCTS));
  EXPECT_EQ(during.c_cflag & (CSIZE | PARENB), found.c_cflag & (CSIZE | PARENB));
  EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B2400));

  CloseComm();
  EXPECT_TRUE(LineAsFound());
}

TEST_F(LineTest, RefreshPutsTheLinesSettingsBack) {
  OpenComm(1, 0, false);
  termios meddled{};
  ASSERT_EQ(tcgetattr(watch, &meddled), 0);
  meddled.c_lflag |= ECHO | ICANON;
  meddled.c_oflag |= OPOST;
  ASSERT_EQ(tcsetattr(watch, TCSANOW, &meddled), 0);
  RefreshComm();
  termios now{};
  ASSERT_EQ(tcgetattr(watch, &now), 0);
  EXPECT_EQ(now.c_lflag & (ECHO | ICANON), 0u);
  EXPECT_EQ(now.c_oflag & OPOST, 0u);
  // Still the same line: bytes pass both ways.
  SendNow("still here");
  EXPECT_EQ(ReadBytes(pty.master, 10), "still here");
  ASSERT_TRUE(WriteAll(pty.master, "k"));
  EXPECT_EQ(ReadFromLine(1), "k");
  CloseComm();
  // Closing restores the settings from before the opening; the refresh must not have saved the
  // meddled ones in their place.
  EXPECT_TRUE(LineAsFound());
}

TEST_F(LineTest, ClosedMasterIsCarrierLoss) {
  OpenComm(1, 0, false);
  EXPECT_FALSE(CarrierGone());
  HangUp();
  EXPECT_TRUE(CarrierGone());
  // Reading a dead line gives 0 as on a silent one, and neither the read nor the test raises the
  // notification; the send does.
  EXPECT_EQ(ReadChar(), 0);
  EXPECT_FALSE(CarrierLossRaised());
  SendNow("into the void");
  EXPECT_TRUE(CarrierLossRaised());
  SendNow("and again");
  EXPECT_TRUE(CarrierLossRaised());
  EXPECT_TRUE(CarrierGone());
  CloseComm();
  EXPECT_FALSE(CarrierGone());
}

TEST_F(LineTest, SendOnADeadLineRaisesWithoutACarrierTestFirst) {
  OpenComm(1, 0, false);
  HangUp();
  SendNow("x");
  EXPECT_TRUE(CarrierLossRaised());
}

TEST_F(LineTest, ReopenedLineIsFreshAfterALoss) {
  OpenComm(1, 0, false);
  HangUp();
  EXPECT_TRUE(CarrierGone());
  CloseComm();
  UseFakeLine(nullptr);

  pty = OpenPty();
  setenv("LINTEL_COM1", pty.slave.c_str(), 1);
  OpenComm(1, 0, false);
  EXPECT_FALSE(CarrierGone());
  SendNow("new call");
  EXPECT_EQ(ReadBytes(pty.master, 8), "new call");
  EXPECT_FALSE(CarrierLossRaised());
}

// The caller on standard input and output, as a BBS hands a native door its call: the
// door runs in a child whose standard input and output are the pty's slave.
struct StdioLineTest : LineTest {
  // The child writes one byte here when its line is open, and the parent reads it before it goes
  // on.
  int ready[2] = {-1, -1};
  pid_t child = -1;

  // Starts `body` in the child once it has opened the line; returns when it has.
  void StartOnSlave(const std::function<int()>& body) {
    ASSERT_EQ(pipe(ready), 0);
    child = fork();
    if (child == 0) {
      int fd = open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
      // Codes from 90 up mean that the setup failed, lower ones that a check of the body did.
      if (fd < 0 || dup2(fd, 0) < 0 || dup2(fd, 1) < 0) _exit(90);
      close(fd);
      close(watch);
      // The child's copy of the master must go: while it stayed open, the parent's closing would
      // not hang up the line.
      close(pty.master);
      // _exit skips the exit handlers and buffered output copied from the parent.
      _exit(body());
    }
    // With this end closed the read returns 0 if the child dies early, so the test fails instead
    // of hanging.
    close(ready[1]);
    char c = 0;
    // Bytes written before the child had set up the line could be echoed or edited by the
    // terminal.
    ASSERT_EQ(read(ready[0], &c, 1), 1) << "the child did not open the line";
    close(ready[0]);
  }
  // For the child: the line is open.
  static int Opened(int fd) { return write(fd, "o", 1) == 1 ? 0 : 91; }
  int ChildStatus() {
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }
};

TEST_F(StdioLineTest, BytesPassBothWaysAndSettingsComeBack) {
  std::string fromCaller = AllBytesButXonXoff(false);
  std::string all;
  for (int c = 0; c < 256; c++) all += static_cast<char>(c);
  StartOnSlave([&] {
    termios before{};
    // The status flags belong to the open terminal, which other descriptors can share, so a flag
    // set for the call has to be undone at the close.
    int flagsBefore = fcntl(0, F_GETFL);
    if (tcgetattr(0, &before) != 0) return 92;
    if (OpenComm(1, 0, true) != kFossilStatus) return 1;
    if (LineInputFd() != 0) return 2;
    termios during{};
    tcgetattr(0, &during);
    if ((during.c_lflag & (ICANON | ECHO)) != 0 || (during.c_oflag & OPOST) != 0) return 3;
    if (Opened(ready[1]) != 0) return 91;
    if (ReadFromLine(fromCaller.size()) != fromCaller) return 4;
    SendNow(all);
    if (CarrierGone() || CarrierLossRaised()) return 5;
    CloseComm();
    termios after{};
    tcgetattr(0, &after);
    if (!SameSettings(before, after)) return 6;
    if (fcntl(0, F_GETFL) != flagsBefore) return 7;
    return 0;
  });
  ASSERT_TRUE(WriteAll(pty.master, fromCaller));
  EXPECT_EQ(ReadBytes(pty.master, 256), all);
  int status = ChildStatus();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(StdioLineTest, HangUpOfTheCallerIsCarrierLoss) {
  StartOnSlave([&] {
    if (OpenComm(1, 0, true) != kFossilStatus) return 1;
    if (CarrierGone()) return 2;
    if (Opened(ready[1]) != 0) return 91;
    int64_t deadline = MonotonicMs() + 10000;
    while (!CarrierGone()) {
      if (MonotonicMs() > deadline) return 3;
      WaitForInput(100);
    }
    if (ReadChar() != 0) return 4;
    SendNow("gone");
    if (!CarrierLossRaised()) return 5;
    return 0;
  });
  HangUp();
  int status = ChildStatus();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Some BBS packages hand the door a socket: no terminal to set, no XON/XOFF in the kernel.
TEST(StdioSocketLine, FlowControlBytesAreKeptOffAndClosingIsCarrierLoss) {
  UseFakeLine(nullptr);
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    // Needed before the last send: with SIGPIPE at its default, writing to the closed socket would
    // kill the child.
    InstallDoorSignals();
    // A copy of the caller's end left open here would hide the parent's close.
    close(pair[0]);
    if (dup2(pair[1], 0) < 0 || dup2(pair[1], 1) < 0) _exit(90);
    if (OpenComm(1, 0, true) != kFossilStatus) _exit(1);
    if (write(ready[1], "o", 1) != 1) _exit(91);
    if (ReadFromLine(3) != "ABC") _exit(2);
    SendNow("hi");
    int64_t deadline = MonotonicMs() + 10000;
    while (!CarrierGone()) {
      if (MonotonicMs() > deadline) _exit(3);
      WaitForInput(100);
    }
    SendNow("gone");
    if (!CarrierLossRaised()) _exit(4);
    _exit(0);
  }
  close(pair[1]);
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  // The literals are split because a hex escape takes all hex digits that follow, and B and C are
  // such digits.
  ASSERT_TRUE(WriteAll(pair[0], "A\x13" "B\x11" "C"));
  EXPECT_EQ(ReadBytes(pair[0], 2), "hi");
  close(pair[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(StdioLineTest, WithoutStandardOutputTheLineIsClosed) {
  int status = RunInChild([&] {
    // With no descriptor 1 the opening does not fail but answers 0, and the line then behaves like
    // port 0: sends vanish without counting as a loss.
    close(1);
    if (OpenComm(1, 0, true) != 0) return 1;
    if (!CommOpen() || LineInputFd() != -1) return 2;
    SendNow("nowhere");
    if (CarrierGone() || CarrierLossRaised()) return 3;
    CloseComm();
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(StdioLineTest, BrokenPipeOnStandardOutputIsCarrierLoss) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // With the read end closed a write fails with EPIPE. It is closed before the fork, or the
  // child's copy would keep a reader on the pipe.
  close(out[0]);
  int status = RunInChild([&] {
    InstallDoorSignals();
    int fd = open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0 || dup2(fd, 0) < 0 || dup2(out[1], 1) < 0) return 90;
    if (OpenComm(1, 0, true) != kFossilStatus) return 1;
    SendNow("nobody reads this");
    if (!CarrierLossRaised()) return 2;
    if (!CarrierGone()) return 3;
    return 0;
  });
  close(out[1]);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The caller's line as a descriptor the BBS left open for the door: the test plays the
// BBS, holding the other end of a socket pair (or a pty's master) as the caller.
struct InheritedLineTest : ::testing::Test {
  int bbs = -1;     // the descriptor the door inherits
  int caller = -1;  // the caller's end
  void SetUp() override { UseFakeLine(nullptr); }
  void TearDown() override {
    // The line gives an inherited descriptor back but does not close it, so closing is left to the
    // test; -1 marks an end that is not there.
    CloseComm();
    for (int fd : {bbs, caller})
      if (fd >= 0) close(fd);
  }
  void SocketPair() {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    bbs = pair[0];
    caller = pair[1];
  }
  static bool StillOpen(int fd) { return fcntl(fd, F_GETFD) >= 0; }
};

TEST_F(InheritedLineTest, SocketPassesBytesAndIsGivenBackToTheBbsAsFound) {
  SocketPair();
  int flagsFound = fcntl(bbs, F_GETFL);
  // Has to run after the handle exists and before the opening, which refuses a number that was not
  // open at this point.
  NoteStartDescriptors();
  ASSERT_EQ(OpenInheritedLine({.handle = bbs, .kind = InheritedKind::kSocket}), "");
  EXPECT_TRUE(CommOpen());
  EXPECT_EQ(LineInputFd(), bbs);
  // Non-blocking while the door has it; the flag is shared with the BBS, hence the check after the
  // close that the old flags are back.
  EXPECT_NE(fcntl(bbs, F_GETFL) & O_NONBLOCK, 0);

  std::string fromCaller = AllBytesButXonXoff(false);
  // A socket has no terminal driver to take XON and XOFF out, so the door drops them itself, here
  // one at each end of the data.
  ASSERT_TRUE(WriteAll(caller, "\x11" + fromCaller + "\x13"));
  EXPECT_EQ(ReadFromLine(fromCaller.size()), fromCaller);
  std::string all;
  for (int c = 0; c < 256; c++) all += static_cast<char>(c);
  SendNow(all);
  EXPECT_EQ(ReadBytes(caller, 256), all);
  EXPECT_FALSE(CarrierGone());
  EXPECT_FALSE(CarrierLossRaised());

  CloseComm();
  EXPECT_FALSE(CommOpen());
  ASSERT_TRUE(StillOpen(bbs));
  EXPECT_EQ(fcntl(bbs, F_GETFL), flagsFound);
  // The BBS talks on with its caller over the same connection.
  ASSERT_TRUE(WriteAll(bbs, "back at the BBS"));
  EXPECT_EQ(ReadBytes(caller, 15), "back at the BBS");
  ASSERT_TRUE(WriteAll(caller, "menu"));
  EXPECT_EQ(ReadBytes(bbs, 4), "menu");
}

TEST_F(InheritedLineTest, TelnetFramingOnlyWhereTheBbsSaysTelnet) {
  SocketPair();
  NoteStartDescriptors();
  ASSERT_EQ(OpenInheritedLine({.handle = bbs, .kind = InheritedKind::kSocket, .telnet = true}), "");
  EXPECT_TRUE(CallerTelnetOn());
  // In telnet 0xff starts a command, so as data it is sent twice: ff 41 goes out as ff ff 41.
  SendNow("\xff" "A");
  EXPECT_EQ(ReadBytes(caller, 3), "\xff\xff" "A");
  // The window size and a negotiation, then Enter as CR NUL: only the keys arrive.
  ASSERT_TRUE(WriteAll(caller, "\xff\xfb\x1f" "\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0" "G\r"s + '\0' + "\xff\xff"));
  // From the bytes above, ff fb 1f is the offer, ff fa 1f to ff f0 the size (0 80, 0 24, so 80 by
  // 24), CR NUL is one Enter and ff ff one 0xff: three bytes with the G.
  EXPECT_EQ(ReadFromLine(3), "G\r\xff");
  CloseComm();

  // The framing belongs to one opening and does not carry over to the next.
  ASSERT_EQ(OpenInheritedLine({.handle = bbs, .kind = InheritedKind::kSocket}), "");
  EXPECT_FALSE(CallerTelnetOn());
  SendNow("\xff");
  EXPECT_EQ(ReadBytes(caller, 1), "\xff");
  CloseComm();
  ASSERT_EQ(OpenInheritedLine({.handle = bbs, .kind = InheritedKind::kSocket, .telnet = true}), "");
  EXPECT_EQ(OpenComm(0, 0, false), 0);
  EXPECT_FALSE(CallerTelnetOn()) << "a serial line carries no telnet";
}

TEST_F(InheritedLineTest, CallerClosingTheSocketIsCarrierLoss) {
  // Closed whole, or only the caller's sending side: the door learns it without a read.
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "closed" : "shut down for sending");
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    NoteStartDescriptors();
    ASSERT_EQ(OpenInheritedLine({.handle = pair[0], .kind = InheritedKind::kSocket}), "");
    EXPECT_FALSE(CarrierGone());
    if (whole) {
      close(pair[1]);
    } else {
      // The door's side then reads an end of input, which counts as loss although the caller could
      // still receive.
      ASSERT_EQ(shutdown(pair[1], SHUT_WR), 0);
    }
    EXPECT_TRUE(CarrierGone());
    CloseComm();
    EXPECT_TRUE(StillOpen(pair[0]));
    close(pair[0]);
    if (!whole) close(pair[1]);
  }
}

TEST_F(InheritedLineTest, SendThatMeetsABrokenConnectionIsCarrierLossNotADeath) {
  // The write itself fails (EPIPE, SIGPIPE ignored): here the connection's sending side
  // is made dead from the door's end, which no poll reports beforehand.
  SocketPair();
  int status = RunInChild([&] {
    InstallDoorSignals();
    NoteStartDescriptors();
    if (OpenInheritedLine({.handle = bbs, .kind = InheritedKind::kSocket}) != "") return 1;
    // From here a write to the socket fails with EPIPE; the next check shows that CarrierGone does
    // not see this by itself.
    if (shutdown(bbs, SHUT_WR) != 0) return 90;
    if (CarrierGone()) return 2;
    SendNow("lost");
    if (!CarrierLossRaised()) return 3;
    if (!CarrierGone()) return 4;
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(InheritedLineTest, TerminalRunsAsASerialLineAndIsNeverClosed) {
  PtyPair pty = OpenPty();
  ASSERT_FALSE(pty.slave.empty());
  caller = pty.master;
  bbs = open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(bbs, 0);
  termios found{};
  ASSERT_EQ(tcgetattr(bbs, &found), 0);
  int flagsFound = fcntl(bbs, F_GETFL);
  NoteStartDescriptors();
  ASSERT_EQ(OpenInheritedLine({.handle = bbs, .kind = InheritedKind::kTerminal}), "");
  termios during{};
  ASSERT_EQ(tcgetattr(bbs, &during), 0);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(during.c_oflag & OPOST, 0u);
  EXPECT_NE(during.c_iflag & IXON, 0u);
  EXPECT_NE(during.c_iflag & IXOFF, 0u);
  EXPECT_NE(during.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(cfgetospeed(&during), cfgetospeed(&found));
  EXPECT_EQ(during.c_cflag & CSIZE, found.c_cflag & CSIZE);

  std::string fromCaller = AllBytesButXonXoff(false);
  ASSERT_TRUE(WriteAll(caller, fromCaller));
  EXPECT_EQ(ReadFromLine(fromCaller.size()), fromCaller);
  SendNow("\r\n\xff\x1b[2J");
  EXPECT_EQ(ReadBytes(caller, 7), "\r\n\xff\x1b[2J");

  CloseComm();
  ASSERT_TRUE(StillOpen(bbs));
  termios after{};
  ASSERT_EQ(tcgetattr(bbs, &after), 0);
  EXPECT_TRUE(SameSettings(found, after));
  EXPECT_EQ(fcntl(bbs, F_GETFL), flagsFound);

  ASSERT_EQ(OpenInheritedLine({.handle = bbs, .kind = InheritedKind::kTerminal}), "");
  close(caller);
  // Closed above as the hang-up; -1 keeps TearDown from closing the number a second time.
  caller = -1;
  EXPECT_TRUE(CarrierGone());
}

TEST_F(InheritedLineTest, HandleThatCannotBeTheLineIsRefusedAndLeftAlone) {
  std::string file = testing::TempDir() + "inherited-line-file";
  struct Case {
    const char* what;
    std::function<int()> make;  // the handle, made before the door starts
    InheritedKind kind;
    const char* problem;
  };
  auto stream = [] {
    int pair[2];
    return socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0 ? pair[0] : -1;
  };
  Case cases[] = {
      {"regular file", [&] { return open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600); }, InheritedKind::kSocket,
       "it is a regular file, not a stream socket"},
      {"directory", [] { return open("/", O_RDONLY | O_DIRECTORY); }, InheritedKind::kSocket,
       "it is a directory, not a stream socket"},
      {"datagram socket",
       [] {
         int pair[2];
         return socketpair(AF_UNIX, SOCK_DGRAM, 0, pair) == 0 ? pair[0] : -1;
       },
       InheritedKind::kSocket, "it is a datagram socket, not a stream socket"},
      {"pipe",
       [] {
         int p[2];
         return pipe(p) == 0 ? p[1] : -1;
       },
       InheritedKind::kTerminal, "it is a pipe, not a terminal"},
      {"stream socket", stream, InheritedKind::kTerminal, "it is a stream socket, not a terminal"},
      {"character device", [] { return open("/dev/null", O_RDWR); }, InheritedKind::kTerminal,
       "it is a character device, not a terminal"},
      {"terminal",
       [] {
         PtyPair p = OpenPty();
         return open(p.slave.c_str(), O_RDWR | O_NOCTTY);
       },
       InheritedKind::kSocket, "it is a terminal, not a stream socket"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    int highest = dup(0);  // every number above it is this case's
    close(highest);
    int fd = c.make();
    ASSERT_GE(fd, 0);
    int flags = fcntl(fd, F_GETFL);
    NoteStartDescriptors();
    EXPECT_EQ(OpenInheritedLine({.handle = fd, .kind = c.kind}), c.problem);
    EXPECT_FALSE(CommOpen());
    EXPECT_EQ(LineInputFd(), -1);
    SendNow("caller output");
    EXPECT_EQ(fcntl(fd, F_GETFL), flags);
    // A case leaves its descriptors open, the other ends included; closing a few numbers too many
    // merely fails.
    for (int n = highest; n < highest + 4; n++) close(n);
  }
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0) << "nothing written into the file";
  unlink(file.c_str());
}

TEST_F(InheritedLineTest, NumberTheDoorItselfOpenedIsNotTheBbssHandle) {
  NoteStartDescriptors();
  // A number free when the door started, then taken by one of the door's own files, and
  // one taken and given up again.
  int own = open("/dev/null", O_RDWR);
  ASSERT_GE(own, 0);
  SocketPair();
  // In turn: opened after the note, made after it too, no number at all, and one far above those
  // in use. All get the same answer.
  for (int handle : {own, bbs, -1, 1 << 20}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(OpenInheritedLine({.handle = handle, .kind = InheritedKind::kSocket}),
              "it was not open when the door started");
    EXPECT_FALSE(CommOpen());
  }
  // A second note takes in both open numbers; closing one then gives the other refusal, while bbs
  // is accepted.
  NoteStartDescriptors();
  close(own);
  EXPECT_EQ(OpenInheritedLine({.handle = own, .kind = InheritedKind::kTerminal}), "it is no longer open");
  EXPECT_EQ(OpenInheritedLine({.handle = bbs, .kind = InheritedKind::kSocket}), "");
}

TEST_F(InheritedLineTest, TerminalOfTheSysopsConsoleIsNotTheCallersLine) {
  PtyPair pty = OpenPty();
  ASSERT_FALSE(pty.slave.empty());
  bbs = open(pty.slave.c_str(), O_RDWR | O_NOCTTY);  // the same terminal, as the BBS passed it
  ASSERT_GE(bbs, 0);
  caller = pty.master;
  NoteStartDescriptors();
  // The console gets the terminal by the path given here and not by the handle, so the match must
  // be by terminal and not by number.
  setenv("LINTEL_CONSOLE", pty.slave.c_str(), 1);
  setenv("TERM", "xterm", 1);
  ASSERT_TRUE(ConsoleStart({.stdioIsCallerLine = true}));
  EXPECT_EQ(OpenInheritedLine({.handle = bbs, .kind = InheritedKind::kTerminal}),
            "it is the terminal the sysop's console runs on");
  EXPECT_FALSE(CommOpen());
  ConsoleStop();
  unsetenv("LINTEL_CONSOLE");
  EXPECT_EQ(OpenInheritedLine({.handle = bbs, .kind = InheritedKind::kTerminal}), "");
}

TEST_F(InheritedLineTest, FakeLineStillChecksTheHandle) {
  FakeLine fake;
  UseCallerLine(&fake.callerLine);
  SocketPair();
  int flags = fcntl(bbs, F_GETFL);
  NoteStartDescriptors();
  // Even with a fake in place the handle goes through the real checks; once accepted, text goes to
  // the fake and the descriptor's flags stay untouched.
  EXPECT_EQ(OpenInheritedLine({.handle = bbs, .kind = InheritedKind::kTerminal}), "it is a stream socket, not a terminal");
  EXPECT_FALSE(CommOpen());
  EXPECT_EQ(OpenInheritedLine({.handle = bbs, .kind = InheritedKind::kSocket}), "");
  EXPECT_TRUE(CommOpen());
  SendText("to the fake");
  EXPECT_EQ(fake.Sent(), "to the fake");
  EXPECT_EQ(fcntl(bbs, F_GETFL), flags);
  UseFakeLine(nullptr);
}

}  // namespace
