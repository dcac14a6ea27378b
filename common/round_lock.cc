/*
 * Both ways of taking the round's lock share one path, which finishes a stopped holder's change
 * before the caller gets the lock.
 */
#include "common/round_lock.h"

#include <cerrno>

#include "common/data_file.h"
#include "common/round_commit.h"

namespace {

FileLock Lock(bool tolerant, bool create) {
  FileLock lock;
  if (!create && !PathExists(kRoundLockFile)) return lock;
  try {
    lock = LockFile(kRoundLockFile);
  } catch (const PlatformError& e) {
    if (tolerant && (e.err == EACCES || e.err == EPERM || e.err == EROFS)) return lock;
    throw DataFileErrorOf(kRoundLockFile, e);
  }
  try {
    FinishLeftRoundChange();
  } catch (...) {
    // The caller gets no lock to release when this throws.
    UnlockFile(lock);
    throw;
  }
  return lock;
}

}  // namespace

FileLock LockRound() { return Lock(false, true); }

FileLock LockRoundIfPossible(bool create) { return Lock(true, create); }

void UnlockRound(FileLock& lock) {
  // With fd -1 the round was never held.
  if (lock.fd >= 0) ForgetRoundJournal();
  UnlockFile(lock);
}
