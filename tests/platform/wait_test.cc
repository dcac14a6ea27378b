/*
 * Checks when the waits WaitForInput and WaitForWork end, and what they return, for a line, a
 * console and a clock. Most line tests run on a pseudo-terminal from PtyLineTest and measure real
 * time: a wait that should end early gets a bound far above the elapsed time allowed, and one that
 * should run out gets 50 ms and must last at least 45. The console tests drive a second
 * pseudo-terminal as the sysop's screen and keyboard. The WaitOnClock tests replace the clock, so
 * nothing sleeps and the SleepRequest itself is checked.
 */
#include "platform/wait.h"

#include <pthread.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "tests/fake_line.h"
#include "platform/signals.h"
#include "platform/sleep.h"
#include "term/screen.h"
#include "tests/line_test_util.h"

namespace {

using WaitTest = PtyLineTest;

TEST(WaitFake, QueuedBytesAreReadyAtOnce) {
  FakeLine fake;
  fake.incoming = "x";
  UseFakeLine(&fake);
  int64_t start = MonotonicMs();
  // The bound is 60 s and the check below allows 30 s, so passing proves the queued byte ended the
  // wait, with ample slack for a slow machine.
  EXPECT_TRUE(WaitForInput(60000));
  EXPECT_LT(MonotonicMs() - start, 30000);
  fake.incoming.clear();
  EXPECT_FALSE(WaitForInput(10));
  // The fake lives on this stack frame, so it must be uninstalled before the test returns.
  UseFakeLine(nullptr);
}

TEST_F(WaitTest, BoundPassesWithoutInput) {
  OpenComm(1, 0, false);
  int64_t start = MonotonicMs();
  EXPECT_FALSE(WaitForInput(50));
  EXPECT_GE(MonotonicMs() - start, 45);
}

TEST_F(WaitTest, ByteFromTheCallerEndsTheWait) {
  OpenComm(1, 0, false);
  // The byte may land before the wait starts or during it, and both must give true. The wait
  // leaves it unread for ReadChar below.
  std::thread caller([&] { WriteAll(pty.master, "y"); });
  EXPECT_TRUE(WaitForInput(10000));
  caller.join();
  EXPECT_EQ(ReadChar(), 'y');
}

TEST_F(WaitTest, HungUpLineStillWaits) {
  OpenComm(1, 0, false);
  HangUp();
  // The result is ignored because either answer is allowed here. What matters is the next wait: if
  // the dead line kept counting as ready, it would return at once and a caller's loop would spin.
  WaitForInput(0);  // may report the hang-up once
  int64_t start = MonotonicMs();
  EXPECT_FALSE(WaitForInput(50));
  EXPECT_GE(MonotonicMs() - start, 45);
  EXPECT_TRUE(CarrierGone());
}

TEST_F(WaitTest, AHangupJustBeforeTheWaitEndsThatWait) {
  OpenComm(1, 0, false);
  EXPECT_FALSE(CarrierGone());  // the door's last look before it waits
  HangUp();
  int64_t start = MonotonicMs();
  // Nothing has called CarrierGone since the hang-up, so the wait itself has to report it. Once
  // CarrierGone has seen the loss, the 50 ms wait below must run its full length.
  EXPECT_TRUE(WaitForWork({.maxMs = 60000}));
  EXPECT_LT(MonotonicMs() - start, 30000);
  EXPECT_TRUE(CarrierGone());
  start = MonotonicMs();
  EXPECT_FALSE(WaitForWork({.maxMs = 50}));
  EXPECT_GE(MonotonicMs() - start, 45);
}

TEST_F(WaitTest, HangupSignalEndsTheWait) {
  // The handler must be in place before the other thread starts, because SIGHUP's default action
  // ends the process.
  InstallDoorSignals();
  OpenComm(1, 0, false);
  pthread_t waiter = pthread_self();
  std::atomic<bool> done{false};
  // Signals until the wait has ended, so one lands while it is in poll().
  std::thread bbs([&] {
    while (!done) {
      pthread_kill(waiter, SIGHUP);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  int64_t start = MonotonicMs();
  bool ready = WaitForInput(60000);
  // This must come before the join, since the other thread loops until it sees the flag. It is
  // atomic because both threads use it.
  done = true;
  bbs.join();
  EXPECT_FALSE(ready);
  EXPECT_LT(MonotonicMs() - start, 30000);
  EXPECT_TRUE(HangupSignalled());
  EXPECT_TRUE(CarrierLossRaised());
}

TEST_F(WaitTest, AHangupSignalJustBeforeTheWaitEndsItAndOnlyThatWait) {
  InstallDoorSignals();
  OpenComm(1, 0, false);
  raise(SIGHUP);  // after the door's last look at the flag, before it sleeps
  int64_t start = MonotonicMs();
  // The signal came before the sleep, so a wait that only noticed interrupted sleeps would run the
  // whole 60 s. The answer is false because a signal is not input.
  EXPECT_FALSE(WaitForWork({.maxMs = 60000}));
  EXPECT_LT(MonotonicMs() - start, 30000);
  EXPECT_TRUE(HangupSignalled());
  // The signal woke one wait; a hang-up the door holds back does not keep waking it.
  start = MonotonicMs();
  EXPECT_FALSE(WaitForWork({.maxMs = 50}));
  EXPECT_GE(MonotonicMs() - start, 45);
}

TEST_F(WaitTest, TheClocksSecondEndsTheWaitOnceTheClockShowsIt) {
  OpenComm(1, 0, false);
  for (int i = 0; i < 2; i++) {
    ClockReading before = ReadCallClock();
    EXPECT_FALSE(WaitForWork({.untilTick = before.tick + 1}));
    ClockReading after = ReadCallClock();
    EXPECT_GE(after.tick, before.tick + 1);  // never before the second begins
    // One tick of lateness is accepted, in case the thread is scheduled late.
    EXPECT_LE(after.tick, before.tick + 2);
    // The modulo covers midnight: from second 86399, one tick later is 86400 % 86400 = 0.
    EXPECT_EQ(SecondOfDay(after.time), (SecondOfDay(before.time) + (after.tick - before.tick)) % 86400);
  }
  // A second already shown ends it at once.
  int64_t start = MonotonicMs();
  EXPECT_FALSE(WaitForWork({.untilTick = ReadCallClock().tick - 5, .maxMs = 60000}));
  EXPECT_LT(MonotonicMs() - start, 30000);
}

TEST_F(WaitTest, ALineLeftOutDoesNotWakeIt) {
  OpenComm(1, 0, false);
  ASSERT_TRUE(WriteAll(pty.master, "z"));
  // This confirms that the byte has arrived, so the false below comes from leaving the line out
  // and not from a byte still on its way.
  ASSERT_TRUE(WaitForWork({.maxMs = 10000}));
  int64_t start = MonotonicMs();
  EXPECT_FALSE(WaitForWork({.maxMs = 50, .line = false}));
  EXPECT_GE(MonotonicMs() - start, 45);
  EXPECT_EQ(ReadChar(), 'z');
}

// What the console drew on its terminal until `mark` shows up or 10 seconds pass.
std::string DrawnUntil(int master, const std::string& mark) {
  std::string drawn;
  int64_t deadline = MonotonicMs() + 10000;
  // The search covers all the text gathered so far, so a mark split across two reads is still
  // found. On timeout the partial text is returned, and a caller that needs the mark must check
  // for it.
  while (drawn.find(mark) == std::string::npos && MonotonicMs() < deadline) {
    pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) drawn.append(buf, static_cast<size_t>(n));
  }
  return drawn;
}

TEST(WaitConsole, RefreshesTheConsoleAndWakesForALocalKey) {
  UseFakeLine(nullptr);
  PtyPair sysop = OpenPty();
  ASSERT_FALSE(sysop.slave.empty());
  ASSERT_TRUE(StartConsoleOnPty(sysop));
  DrawnUntil(sysop.master, "\x1b[");  // the first full draw

  ScreenWrite(LocalScreen(), "WAITMARK", false);
  // This zero-length wait is the only call between writing to the screen and looking at the
  // terminal, and it still returns false because drawing is not input.
  EXPECT_FALSE(WaitForInput(0));
  EXPECT_NE(DrawnUntil(sysop.master, "WAITMARK").find("WAITMARK"), std::string::npos);

  ASSERT_TRUE(WriteAll(sysop.master, "k"));
  EXPECT_TRUE(WaitForInput(10000));
  EXPECT_EQ(ConsoleReadKey(), "k");

  ConsoleStop();
  unsetenv("LINTEL_CONSOLE");
  ClosePty(sysop);
}

TEST(WaitConsole, AConsoleThatGoesAwayWakesTheWaitOnceAndIsLeftOut) {
  UseFakeLine(nullptr);
  PtyPair sysop = OpenPty();
  ASSERT_FALSE(sysop.slave.empty());
  ASSERT_TRUE(StartConsoleOnPty(sysop));
  DrawnUntil(sysop.master, "\x1b[");
  ASSERT_GE(ConsoleInputFd(), 0);

  close(sysop.master);  // the sysop's terminal is gone
  // Keeps ClosePty from being handed a number that may by then belong to another descriptor.
  sysop.master = -1;
  // The wait itself finds the loss (nothing asked ConsoleLost before), wakes, and from
  // then on the console is not polled.
  EXPECT_FALSE(WaitForInput(30000));
  EXPECT_EQ(ConsoleInputFd(), -1);
  EXPECT_TRUE(ConsoleLost());
  EXPECT_EQ(ConsoleReadKey(), "");

  ConsoleStop();
  EXPECT_FALSE(ConsoleLost());
  unsetenv("LINTEL_CONSOLE");
  ClosePty(sysop);
}

// A clock that records the sleeps asked of it and answers as told.
struct RecordingClock {
  // The clock's functions are static and have no object to keep state in, so the records are
  // static too. They outlive each test and have to be cleared before use.
  static inline std::vector<SleepRequest> asked;
  static inline std::vector<int> fds;
  static inline int answer = 0;
  // Time stands still at tick 500, so a limit such as 530 is always in the future.
  static ClockReading Read() { return {.time = {}, .tick = 500}; }
  static int64_t Steady() { return 0; }
  static int Sleep(const SleepRequest& r) {
    asked.push_back(r);
    // The descriptors are copied during the call because the caller's array may not outlast it.
    for (int i = 0; i < r.count; i++) fds.push_back(r.fds[i].fd);
    return answer;
  }
  static constexpr Clock kClock = {.read = Read, .steadyMs = Steady, .sleep = Sleep};
};

struct WaitOnClock : PtyLineTest {
  void SetUp() override {
    PtyLineTest::SetUp();
    RecordingClock::asked.clear();
    RecordingClock::fds.clear();
    RecordingClock::answer = 0;
    UseClock(&RecordingClock::kClock);
  }
  void TearDown() override {
    // The recording clock goes out of force first, so the base teardown does not run on it.
    UseClock(nullptr);
    PtyLineTest::TearDown();
  }
};

TEST_F(WaitOnClock, TheWaitSleepsOnTheClockInForceWithItsLimits) {
  OpenComm(1, 0, false);
  // A limit that is not set must reach the clock as -1. That keeps it distinct from a maxMs of 0,
  // which means do not sleep at all.
  struct Case {
    WaitLimits limits;
    int64_t untilTick;
    int maxMs;
    bool lineWatched;
  };
  for (const Case& c : {Case{{.untilTick = 530}, 530, -1, true},
                        Case{{.untilTick = 501, .maxMs = 40}, 501, 40, true},
                        Case{{.maxMs = 0}, -1, 0, true},
                        Case{{.untilTick = 520, .line = false}, 520, -1, false}}) {
    SCOPED_TRACE(c.untilTick);
    RecordingClock::asked.clear();
    RecordingClock::fds.clear();
    EXPECT_FALSE(WaitForWork(c.limits));
    // One wait makes exactly one sleep. The ASSERT also guards the index on the next line.
    ASSERT_EQ(RecordingClock::asked.size(), 1u);
    const SleepRequest& r = RecordingClock::asked[0];
    EXPECT_EQ(r.untilTick, c.untilTick);
    EXPECT_EQ(r.maxMs, c.maxMs);
    // The hang-up signals end it: it sleeps under the mask that lets them through.
    EXPECT_NE(r.mask, nullptr);
    EXPECT_TRUE(r.signalEnds);
    EXPECT_EQ(RecordingClock::fds, c.lineWatched ? std::vector<int>{LineInputFd()} : std::vector<int>{});
  }
}

TEST_F(WaitOnClock, ADescriptorTheClockFindsReadyIsInput) {
  OpenComm(1, 0, false);
  RecordingClock::answer = 1;
  // A positive answer counts ready descriptors, as poll does, and becomes true; the -1 below
  // becomes false.
  EXPECT_TRUE(WaitForWork({.untilTick = 530}));
  RecordingClock::answer = -1;  // a signal ended the sleep
  EXPECT_FALSE(WaitForWork({.untilTick = 530}));
}

TEST_F(WaitOnClock, SleepSecondsIsOneSleepThatASignalDoesNotEnd) {
  SleepSeconds(3);
  ASSERT_EQ(RecordingClock::asked.size(), 1u);
  EXPECT_EQ(RecordingClock::asked[0].maxMs, 3000);
  EXPECT_EQ(RecordingClock::asked[0].count, 0);
  EXPECT_FALSE(RecordingClock::asked[0].signalEnds);
  // Zero seconds asks for no sleep, so the count stays at 1 from the call above.
  SleepSeconds(0);
  EXPECT_EQ(RecordingClock::asked.size(), 1u);
}

}  // namespace
