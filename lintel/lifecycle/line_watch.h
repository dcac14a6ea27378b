// The line watch: keyboard time-out, time used up, the idle refresh of the line, and
// carrier loss.
#pragma once

#include <cstdint>

// hours * 3600 + minutes * 60 + seconds of the call's clock (platform/clock.h), which
// every timer of the call counts on.
int32_t SecondsOfDay();

// True for the idle seconds in which the line is refreshed: 50-55 and 110-115.
bool InRefreshWindow(int32_t idle);
// True when the idle refresh applies to this call: every call but a local run.
bool IdleRefreshApplies();

// Ends the door on a keyboard time-out or used-up time; refreshes the line in the idle
// windows (50-55 and 110-115 seconds). Returns normally otherwise.
void CheckTime(int32_t& lastActivity);

// "Carrier lost ..." on the local screen, then ExitDoor(Goodbye::kSilent). Never returns.
[[noreturn]] void OnCarrierLost();
