// The round's save lock: an exclusive advisory lock on raffle.lck in the door directory,
// held by a door's save at Q and by drawdesk's recording step and reset, so that a draw
// never interleaves with a caller's save.
#pragma once

#include "platform/files.h"

constexpr const char* kRoundLockFile = "raffle.lck";

// Blocks until the lock is held. DataFileError when the lock file cannot be opened (a
// read-only door directory without one).
FileLock LockRound();
void UnlockRound(FileLock& lock);
