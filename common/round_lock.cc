#include "common/round_lock.h"

#include "common/data_file.h"

FileLock LockRound() {
  try {
    return LockFile(kRoundLockFile);
  } catch (const PlatformError& e) {
    throw DataFileErrorOf(kRoundLockFile, e);
  }
}

void UnlockRound(FileLock& lock) { UnlockFile(lock); }
