// Files: case-insensitive name lookup, whole-file reads, atomic replacement, whole-line
// appends, fixed-record access and an advisory lock. Every failure throws PlatformError
// naming the path and the system's reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.h"

// The path as it exists on disk: tried as written first, then matched component by
// component ignoring case. When nothing matches, the directory part is resolved as far as
// it exists and the remaining components are returned as written (so a new file gets
// the name it was given).
std::string ResolvePath(const std::string& path);

// True when the path (resolved ignoring case) names an existing file.
bool PathExists(const std::string& path);

// The whole content of a file.
std::string ReadFile(const std::string& path);

// Replaces the file with `bytes`: written to a temporary file in the same directory,
// flushed, then renamed over the old one, keeping the old file's permission bits. A
// symbolic link is followed (the file it names is replaced); a device or a pipe is
// written directly.
void ReplaceFile(const std::string& path, const std::string& bytes);

// Several files changed as one step: the Stage calls do everything that can fail (each
// new content written and flushed to a temporary file beside its file; each file to be
// emptied opened for writing) while every file still holds its old content. The commit
// then only renames and cuts, which need no space. Changes not committed are dropped
// when the set goes, leaving every file as it was (a device, written directly, is written
// at once by its Stage call).
struct FileChanges {
  struct Replacement {
    std::string temp, target;
  };
  struct Emptying {
    int fd;
    std::string path;
  };
  std::vector<Replacement> replaced;
  std::vector<Emptying> emptied;

  FileChanges() = default;
  FileChanges(const FileChanges&) = delete;
  FileChanges& operator=(const FileChanges&) = delete;
  ~FileChanges();
};
void StageReplace(FileChanges& changes, const std::string& path, const std::string& bytes);
void StageEmpty(FileChanges& changes, const std::string& path);
// Renames every staged file over its target (in the order staged), then empties.
void CommitFileChanges(FileChanges& changes);

// Appends `bytes` with one write (created when missing). All or nothing: what a full
// disk or the file-size limit let through of a failing append is cut off again.
void AppendToFile(const std::string& path, const std::string& bytes);

// Creates the file, or cuts it to length 0.
void TruncateFile(const std::string& path);

// Length in bytes; -1 when the file does not exist.
int64_t FileSize(const std::string& path);

// Fixed-record access: reads up to `size` bytes at `offset` (fewer at the end of the
// file); writes `bytes` at `offset`, creating the file when missing (a write that fails
// while adding to the file leaves its old length).
std::string ReadAt(const std::string& path, int64_t offset, size_t size);
void WriteAt(const std::string& path, int64_t offset, const std::string& bytes);

// An exclusive advisory lock (fcntl) on a lock file, held until UnlockFile. Blocks until
// the lock is free. fcntl locks belong to the process: they keep other processes out, not
// a second LockFile of the same process, and closing any descriptor of the lock file in
// this process lets the lock go, so nothing else should open it.
struct FileLock {
  int fd = -1;
};
FileLock LockFile(const std::string& path);
void UnlockFile(FileLock& lock);
