// The round's lock: an exclusive advisory lock on raffle.lck in the door directory, held
// by every change of the round (a door's save at Q, drawdesk's recording step, reset and
// commands) and by the readers that must see the round whole, so that nothing interleaves.
// Taking it finishes what a holder stopped in the middle left (FinishLeftRoundChange).
#pragma once

#include "platform/files.h"

constexpr const char* kRoundLockFile = "raffle.lck";

// Blocks until the lock is held and the round is whole. DataFileError when the lock file
// cannot be opened (a read-only door directory without one) or a left change cannot be
// finished.
FileLock LockRound();
// The same, except that a lock file that cannot be opened for want of permission (a
// read-only door directory, where nothing of the round can change either) gives a lock
// with fd -1 instead of an error; so does a missing lock file when `create` is false (a
// reader that changes nothing: no change of the round was ever made without the file).
FileLock LockRoundIfPossible(bool create = true);
void UnlockRound(FileLock& lock);

// The lock held for one scope (released on every way out, errors included); with
// `ifPossible`, taken as LockRoundIfPossible does.
struct RoundLockHeld {
  FileLock lock;
  explicit RoundLockHeld(bool ifPossible = false, bool create = true)
      : lock(ifPossible ? LockRoundIfPossible(create) : LockRound()) {}
  RoundLockHeld(const RoundLockHeld&) = delete;
  RoundLockHeld& operator=(const RoundLockHeld&) = delete;
  ~RoundLockHeld() { UnlockRound(lock); }
};
