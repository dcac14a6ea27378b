/*
 * Checks that WaitForInput returns true for waiting input and false when its bound passes or a
 * hangup signal arrives. The monotonic clock tells an early return from a full wait, with wide
 * margins for slow machines.
 */
#include "platform/wait.h"

#include <pthread.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/serial.h"
#include "platform/signals.h"
#include "tests/line_test_util.h"

namespace {

using WaitTest = PtyLineTest;

TEST(WaitFake, QueuedBytesAreReadyAtOnce) {
  FakeLine fake;
  fake.incoming = "x";
  UseFakeLine(&fake);
  int64_t start = MonotonicMs();
  EXPECT_TRUE(WaitForInput(60000));
  EXPECT_LT(MonotonicMs() - start, 30000);
  fake.incoming.clear();
  EXPECT_FALSE(WaitForInput(10));
  // The line is a local, so its pointer must be withdrawn before the test returns.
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
  std::thread caller([&] { WriteAll(pty.master, "y"); });
  EXPECT_TRUE(WaitForInput(10000));
  caller.join();
  // The wait only reports the byte; it must still be there to read.
  EXPECT_EQ(ReadChar(), 'y');
}

TEST_F(WaitTest, HungUpLineStillWaits) {
  OpenComm(1, 0, false);
  HangUp();
  WaitForInput(0);  // may report the hang-up once
  int64_t start = MonotonicMs();
  EXPECT_FALSE(WaitForInput(50));
  // poll() keeps reporting a hung-up descriptor as ready, so without special care the wait would
  // return at once and callers would spin.
  EXPECT_GE(MonotonicMs() - start, 45);
  EXPECT_TRUE(CarrierGone());
}

TEST_F(WaitTest, HangupSignalEndsTheWait) {
  // Must come before the first signal, since an unhandled SIGHUP ends the process.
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
  // Set before the join, or the signalling loop would never end.
  done = true;
  bbs.join();
  EXPECT_FALSE(ready);
  EXPECT_LT(MonotonicMs() - start, 30000);
  EXPECT_TRUE(HangupSignalled());
  EXPECT_TRUE(CarrierLossRaised());
}

}  // namespace
