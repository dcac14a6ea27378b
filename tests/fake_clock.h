// The tests' clock: it stands still until a sleep or the test moves it. A sleep on it
// looks once at its descriptors; when none is ready the clock moves to the sleep's limit
// at once (to the second asked for, a second at least; or by the milliseconds asked for).
#pragma once

#include "platform/clock.h"

// Puts the fake clock in force, showing `t`.
void SetFakeClock(const ClockTime& t);
// Moves it by `seconds` (back when negative).
void AdvanceFakeClock(int seconds);
// Gives the system's clock back.
void ClearFakeClock();
bool FakeClockActive();
