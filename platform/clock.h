// Clock and calendar: local time of day, the date and time texts, day numbers, waits.
//
// Every reading of the time and every sleep of the programs go to the clock in force:
// the system's, unless another was put in with UseClock (tests put in one that stands
// still until a sleep moves it). For tests of the real programs the environment variable
// LINTEL_CLOCK_START ("YYYY-MM-DD HH:MM:SS") makes the system's clock start at that
// moment and then run at real speed.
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

// The current local time on the clock in force.
ClockTime Now();

// One reading of the clock: the time it shows, and its count of whole seconds, which
// steps with the time's seconds but never wraps at midnight or moves with the zone. A
// wait for a later second is given as a count.
struct ClockReading {
  ClockTime time;
  int64_t tick = 0;
};
ClockReading ReadClock();

// Where second `tick` of the system's count begins, on the system clock a timer can be
// armed on: the wall clock (nanoseconds since 1970) or the monotonic one (as MonotonicMs
// counts, in nanoseconds).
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

// Seconds since 1970-01-01 00:00:00 counted in the civil calendar of the time itself (no
// zone, no daylight saving), and back: adding seconds never skips or repeats an hour.
int64_t CivilSeconds(const ClockTime& t);
ClockTime TimeAtCivilSeconds(int64_t seconds);

// The clock in force as seconds since 1970-01-01 00:00:00 UTC: its local time less the
// zone's offset from UTC at that moment (what boards in other zones agree on).
int64_t UtcSeconds();

// Milliseconds of the system's monotonic source, whatever clock is in force: for bounds
// that must pass in real time.
int64_t MonotonicMs();

// What the programs read the time from and sleep on.
struct SleepRequest;  // platform/sleep.h
struct Clock {
  // The time now.
  ClockReading (*read)() = nullptr;
  // Milliseconds on a count that steps with the clock, for the bounds of short waits.
  int64_t (*steadyMs)() = nullptr;
  // Sleeps as the request says (platform/sleep.h has the contract).
  int (*sleep)(const SleepRequest& request) = nullptr;
};

// The clock in force: the system's, or the one put in last.
const Clock& CurrentClock();
// Puts `clock` in force; nullptr gives the system's back. The clock must outlive its use.
void UseClock(const Clock* clock);
// The system's clock: the local time (shifted by LINTEL_CLOCK_START when set), sleeping
// in ppoll() (platform/sleep.h), and its reading.
const Clock& SystemClock();
ClockReading ReadSystemClock();

// The steady count of the clock in force.
int64_t SteadyMs();

// Sleeps whole seconds on the clock in force; a signal does not end it early.
void SleepSeconds(int seconds);
