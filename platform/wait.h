// The one place the door waits: blocks until the caller's line or the local keyboard
// has a byte, or the bound passes. Refreshes the local console first.
#pragma once

// Returns true when input is ready, false when `maxMs` passed (or it was woken by a
// signal). Never spins.
bool WaitForInput(int maxMs);
