// Clock and calendar: local time of day, the date and time texts, day numbers, waits.
//
// Tests may replace the clock: a fake clock stands still until advanced, and
// SleepSeconds on it advances it instead of sleeping. For tests of the real programs
// the environment variable LINTEL_CLOCK_START ("YYYY-MM-DD HH:MM:SS") makes the clock
// start at that moment and then run at real speed.
#pragma once

#include <cstdint>
#include <string>

struct ClockTime {
  int year = 1970;
  int month = 1;   // 1-12
  int day = 1;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-59
};

// The current local time (fake or shifted when a test asked for it).
ClockTime Now();

// One reading of the clock: the time it shows, and its count of whole seconds, which
// steps with the time's seconds but never wraps at midnight or moves with the zone. A
// wait for a later second is given as a count.
struct ClockReading {
  ClockTime time;
  int64_t tick = 0;
};
ClockReading ReadClock();

// Where second `tick` of the count begins, on the system clock a wait can sleep on: the
// wall clock (nanoseconds since 1970) or the monotonic one (as MonotonicMs counts, in
// nanoseconds). Not meaningful on the fake clock, which moves only when told.
struct TickStart {
  bool wallClock = true;
  int64_t ns = 0;
};
TickStart WhenTickBegins(int64_t tick);

// "MM-DD-YYYY".
std::string DateText(const ClockTime& t);
// "HH:MM:SS".
std::string TimeText(const ClockTime& t);
// hour * 60 + minute.
int MinuteOfDay(const ClockTime& t);
// hour * 3600 + minute * 60 + second.
int32_t SecondOfDay(const ClockTime& t);

// Days since a fixed origin (1970-01-01 is 0) in the civil (proleptic Gregorian) calendar.
int64_t DayNumber(int year, int month, int day);

// Milliseconds from a monotonic source, for poll bounds; unaffected by the fake clock.
int64_t MonotonicMs();

// Sleeps whole seconds; on the fake clock advances it and returns at once.
void SleepSeconds(int seconds);

// Test hooks.
void SetFakeClock(const ClockTime& t);
void AdvanceFakeClock(int seconds);
void ClearFakeClock();
bool FakeClockActive();
