// The round's lock held for one scope (released on every way out, errors included).
#pragma once

#include "common/round_lock.h"

struct RoundLockHeld {
  FileLock lock = LockRound();
  RoundLockHeld() = default;
  RoundLockHeld(const RoundLockHeld&) = delete;
  RoundLockHeld& operator=(const RoundLockHeld&) = delete;
  ~RoundLockHeld() { UnlockRound(lock); }
};
