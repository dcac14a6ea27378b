// The tests' clock: it stands still until a sleep or the test moves it. A sleep on it
// looks once at its descriptors; when none is ready the clock moves to the sleep's limit
// at once (to the call clock's second asked for, a second at least; or by the
// milliseconds asked for). Its wall clock and its steady count move together, unless the
// test steps the wall clock alone (StepFakeWallClock), as a clock set by hand is.
#pragma once

#include "platform/clock.h"

// Puts the fake clock in force, showing `t`.
void SetFakeClock(const ClockTime& t);
// Moves it by `seconds` (back when negative): the wall clock and the steady count.
void AdvanceFakeClock(int seconds);
// Sets the wall clock alone `seconds` on (back when negative); the steady count, and with
// it the call's clock, stays.
void StepFakeWallClock(int64_t seconds);
// Gives the system's clock back.
void ClearFakeClock();
bool FakeClockActive();
