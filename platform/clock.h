// Clock and calendar: local time of day, the date and time texts, day numbers, waits.
//
// Every reading of the time and every sleep of the programs go to the clock in force:
// the system's, unless another was put in with UseClock (tests put in one that stands
// still until a sleep moves it). For tests of the real programs the environment variable
// LINTEL_CLOCK_START ("YYYY-MM-DD HH:MM:SS") makes the system's clock start at that
// moment and then run at real speed.
//
// Two readings: ReadClock, the wall clock, for the dates and times shown or written; and
// ReadCallClock, which every timer of a call counts on (idle time, the time limit, the
// status line's minutes, waits): it never moves when the wall clock is set or stepped.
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

// One reading of a clock: the time it shows, its count of whole seconds, which steps
// with the time's seconds but never wraps at midnight, and the milliseconds into that
// second. A wait for a later second of the call's clock is given as its count.
struct ClockReading {
  ClockTime time;
  int64_t tick = 0;
  int ms = 0;  // 0-999
};
// The wall clock: what the clock in force shows now.
ClockReading ReadClock();

// The call's clock: what the wall clock showed at the first reading since the clock in
// force was put in (the door's start), run on from there by the steady count alone
// (SteadyMs), so that a step of the wall clock or of the zone's offset never moves it.
// Its count is in seconds of the civil calendar of the time shown (CivilSeconds).
ClockReading ReadCallClock();
// The steady count (SteadyMs) at which second `tick` of the call's clock begins.
int64_t CallTickSteadyMs(int64_t tick);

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
  // The wall clock's time now.
  ClockReading (*read)() = nullptr;
  // Milliseconds on a count that only ever runs on with time (never set or stepped): the
  // call's clock and the bounds of short waits count on it.
  int64_t (*steadyMs)() = nullptr;
  // Sleeps as the request says (platform/sleep.h has the contract).
  int (*sleep)(const SleepRequest& request) = nullptr;
};

// The clock in force: the system's, or the one put in last.
const Clock& CurrentClock();
// Puts `clock` in force; nullptr gives the system's back. The clock must outlive its use.
// The call's clock starts again from the new clock's next reading.
void UseClock(const Clock* clock);
// The system's clock: the local time (shifted by LINTEL_CLOCK_START when set), the
// monotonic count (MonotonicMs), sleeping in ppoll() (platform/sleep.h), and its reading.
const Clock& SystemClock();
ClockReading ReadSystemClock();

// The steady count of the clock in force.
int64_t SteadyMs();

// Sleeps whole seconds on the clock in force; a signal does not end it early.
void SleepSeconds(int seconds);
