/*
 * Checks the calendar arithmetic, the real clock against the C library's local time, the fake
 * clock that moves just when told to, and the start moment read from the environment. The fake
 * clock is shared by the whole process, so a test that sets it holds a FakeClockGuard, which
 * removes it even when an ASSERT returns early. The start moment needs a fresh process: RunProbe
 * runs this binary through the shell, ProbeIfAsked answers there before main, and the readings
 * come back through a file in a temporary directory.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/sleep.h"
#include "tests/fake_clock.h"
#include "tests/temp_dir.h"

namespace {

// The clock reads LINTEL_CLOCK_START once per process, so the test below runs this
// binary again with it set. The re-run reads the clock, waits a little over a second,
// reads it again, writes both readings to the file RAFFLE_CLOCK_PROBE names and ends
// before any test runs.
int ProbeIfAsked() {
  const char* out = std::getenv("RAFFLE_CLOCK_PROBE");
  if (out == nullptr) return 0;
  ClockTime a = Now();
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  ClockTime b = Now();
  if (FILE* f = std::fopen(out, "w")) {
    std::fprintf(f, "%s %s|%s %s", DateText(a).c_str(), TimeText(a).c_str(), DateText(b).c_str(),
                 TimeText(b).c_str());
    // _Exit below need not flush stdio buffers, so it is this close that gets the readings into
    // the file.
    std::fclose(f);
  }
  std::_Exit(0);
}
// This dynamic initialiser is what makes the call, before main and so before gtest starts.
const int kProbe = ProbeIfAsked();

// Returns what the re-run wrote, or a short failure text that matches no expected reading, so the
// caller's check fails and shows it. The values go between single quotes in the command, so none
// may contain one.
std::string RunProbe(const std::string& start) {
  TempDir dir;
  char self[4096];
  // readlink adds no terminator; asking for one byte less leaves room for it at self[n].
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "no self";
  self[n] = '\0';
  std::string command = "RAFFLE_CLOCK_PROBE='" + (dir / "probe") + "' LINTEL_CLOCK_START='" + start + "' '" +
                        self + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return "probe failed";
  return ReadBytes(dir / "probe");
}

ClockTime At(int y, int mo, int d, int h, int mi, int s) {
  ClockTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  return t;
}

struct FakeClockGuard {
  ~FakeClockGuard() { ClearFakeClock(); }
};

}  // namespace

TEST(Clock, DateAndTimeTexts) {
  ClockTime t = At(2026, 1, 2, 3, 4, 5);
  EXPECT_EQ(DateText(t), "01-02-2026");
  EXPECT_EQ(TimeText(t), "03:04:05");
  EXPECT_EQ(DateText(At(1999, 12, 31, 23, 59, 59)), "12-31-1999");
  EXPECT_EQ(TimeText(At(1999, 12, 31, 23, 59, 59)), "23:59:59");
  // 3 * 60 + 4 = 184 minutes, and 184 * 60 + 5 = 11045 seconds.
  EXPECT_EQ(MinuteOfDay(t), 184);
  EXPECT_EQ(SecondOfDay(t), 11045);
  EXPECT_EQ(SecondOfDay(At(2026, 1, 1, 23, 59, 59)), 86399);
}

TEST(Clock, DayNumbers) {
  EXPECT_EQ(DayNumber(1970, 1, 1), 0);
  EXPECT_EQ(DayNumber(1969, 12, 31), -1);
  // 30 years of 365 days are 10950, 7 leap days make 10957 at 2000-01-01, and January and February
  // of a leap year add 60: 11017.
  EXPECT_EQ(DayNumber(2000, 3, 1), 11017);
  EXPECT_EQ(DayNumber(2024, 3, 1) - DayNumber(2024, 2, 28), 2);
  // 2100 divides by 100 but not by 400, so it has no February 29.
  EXPECT_EQ(DayNumber(2100, 3, 1) - DayNumber(2100, 2, 28), 1);
  EXPECT_EQ(DayNumber(2026, 1, 1) - DayNumber(2025, 1, 1), 365);
}

TEST(Clock, RealClockIsTheLocalTime) {
  ClearFakeClock();
  // Taken before Now(), so the clock may be a second ahead but not behind; counting the days into
  // seconds keeps that true across midnight.
  std::time_t before = std::time(nullptr);
  ClockTime t = Now();
  std::tm tm{};
  localtime_r(&before, &tm);
  int64_t got = DayNumber(t.year, t.month, t.day) * 86400 + SecondOfDay(t);
  int64_t want = DayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) * 86400 + tm.tm_hour * 3600 +
                 tm.tm_min * 60 + tm.tm_sec;
  EXPECT_LE(got - want, 1);
  EXPECT_GE(got - want, 0);
  EXPECT_FALSE(FakeClockActive());
}

TEST(Clock, FakeClockStandsStillUntilAdvanced) {
  FakeClockGuard guard;
  SetFakeClock(At(2025, 12, 31, 23, 59, 58));
  EXPECT_TRUE(FakeClockActive());
  EXPECT_EQ(TimeText(Now()), "23:59:58");
  EXPECT_EQ(TimeText(Now()), "23:59:58");
  AdvanceFakeClock(1);
  EXPECT_EQ(TimeText(Now()), "23:59:59");
  SleepSeconds(2);  // advances instead of sleeping
  EXPECT_EQ(DateText(Now()), "01-01-2026");
  EXPECT_EQ(TimeText(Now()), "00:00:01");
  SetFakeClock(At(2024, 2, 28, 12, 0, 0));
  AdvanceFakeClock(86400);
  EXPECT_EQ(DateText(Now()), "02-29-2024");
  AdvanceFakeClock(-86400 * 2);
  EXPECT_EQ(DateText(Now()), "02-27-2024");
  ClearFakeClock();
  EXPECT_FALSE(FakeClockActive());
}

TEST(Clock, ASleepOnTheFakeClockMovesItToTheSleepsLimit) {
  FakeClockGuard guard;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  struct Case {
    const char* what;
    bool byteWaiting;
    int64_t aheadTicks;  // untilTick relative to the clock's second; -1: none
    int maxMs;
    int64_t movedMs;
    int answer;
  };
  for (const Case& c : {Case{"until a later second", false, 5, -1, 5000, 0},
                        Case{"until the second shown: a second at least", false, 0, -1, 1000, 0},
                        Case{"a bound in milliseconds", false, -1, 250, 250, 0},
                        Case{"the nearer of the two", false, 9, 1500, 1500, 0},
                        Case{"a descriptor ready", true, 5, 1500, 0, 1}}) {
    SCOPED_TRACE(c.what);
    SetFakeClock(At(2025, 6, 1, 12, 0, 0));
    if (c.byteWaiting) {
      ASSERT_EQ(write(fds[1], "x", 1), 1);
    }
    pollfd fd = {fds[0], POLLIN, 0};
    const int64_t start = SteadyMs();
    const int64_t tick = ReadCallClock().tick;
    // A limit of -1 means none, so a negative aheadTicks passes -1 on instead of a tick in the
    // past.
    EXPECT_EQ(ClockSleep({.fds = &fd, .count = 1, .untilTick = c.aheadTicks < 0 ? -1 : tick + c.aheadTicks,
                          .maxMs = c.maxMs}),
              c.answer);
    EXPECT_EQ(SteadyMs() - start, c.movedMs);
    // Whole seconds: 250 ms gives 0 ticks, 1500 ms gives 1.
    EXPECT_EQ(ReadCallClock().tick - tick, c.movedMs / 1000);
    char byte;
    if (c.byteWaiting) {
      ASSERT_EQ(read(fds[0], &byte, 1), 1);
    }
  }
  close(fds[0]);
  close(fds[1]);
}

TEST(Clock, TheCallsClockRunsOnTheSteadyCountWhateverTheWallClockDoes) {
  FakeClockGuard guard;
  SetFakeClock(At(2031, 6, 14, 23, 59, 50));
  EXPECT_EQ(TimeText(ReadCallClock().time), "23:59:50");  // it starts at the wall clock's time
  const int64_t tick = ReadCallClock().tick;
  // Nine minutes on from 23:59:50 is 00:08:50 for the wall clock; the call's clock keeps its own
  // count.
  StepFakeWallClock(540);
  EXPECT_EQ(TimeText(Now()), "00:08:50");
  EXPECT_EQ(TimeText(ReadCallClock().time), "23:59:50");
  StepFakeWallClock(-86400 - 540);
  EXPECT_EQ(DateText(Now()), "06-13-2031");
  EXPECT_EQ(DateText(ReadCallClock().time), "06-14-2031");
  // Time that passes moves both; a sleep until a second of the call's clock ends there.
  EXPECT_EQ(ClockSleep({.untilTick = tick + 15}), 0);
  EXPECT_EQ(ReadCallClock().tick, tick + 15);
  EXPECT_EQ(TimeText(ReadCallClock().time), "00:00:05");
  EXPECT_EQ(TimeText(Now()), "00:00:05");
  EXPECT_EQ(DateText(Now()), "06-14-2031");
  EXPECT_EQ(CallTickSteadyMs(tick + 15), SteadyMs());
  // Another clock put in starts the call's clock again from its own time.
  SetFakeClock(At(2031, 6, 20, 8, 0, 0));
  // Stepped before the call's clock is first read, so it starts from the stepped time: 08:00 plus
  // 3600 seconds.
  StepFakeWallClock(3600);
  EXPECT_EQ(TimeText(ReadCallClock().time), "09:00:00");
  ClearFakeClock();
  const ClockTime wall = Now();
  const ClockTime call = ReadCallClock().time;
  EXPECT_LE(CivilSeconds(call) - CivilSeconds(wall), 1);
  EXPECT_GE(CivilSeconds(call) - CivilSeconds(wall), 0);
}

TEST(Clock, MonotonicMsRuns) {
  int64_t a = MonotonicMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(MonotonicMs() - a, 20);
}

TEST(Clock, StartMomentFromTheEnvironmentThenRunsOn) {
  std::string probe = RunProbe("2031-05-06 23:59:59");
  // the second reading, a little over a second later, has crossed midnight
  EXPECT_TRUE(probe == "05-06-2031 23:59:59|05-07-2031 00:00:00" ||
              probe == "05-06-2031 23:59:59|05-07-2031 00:00:01")
      << probe;
}

TEST(Clock, MalformedStartMomentLeavesTheRealClock) {
  for (const char* bad : {"2031-02-30 10:00:00", "05-06-2031 10:00:00", "2031-05-06"}) {
    // The date is taken on both sides of the probe, as midnight may pass while it runs; the first
    // 10 characters of a reading are its date.
    std::string before = DateText(Now());
    std::string probe = RunProbe(bad).substr(0, 10);
    std::string after = DateText(Now());
    EXPECT_TRUE(probe == before || probe == after) << bad << ": " << probe;
  }
}
