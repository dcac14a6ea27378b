#include "common/round_lock.h"

FileLock LockRound() { return LockFile(kRoundLockFile); }

void UnlockRound(FileLock& lock) { UnlockFile(lock); }
