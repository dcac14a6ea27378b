// Files: case-insensitive name lookup, whole-file reads, atomic replacement, whole-line
// appends, fixed-record access and an advisory lock. Every failure throws PlatformError
// naming the path and the system's reason.
//
// A plain name (no '/', not "." or "..") is a file of the door directory: every function
// here opens it relative to the door directory's descriptor and never through a symbolic
// link; it must be a plain file, and a link, folder, device, pipe or socket in its place is
// refused before anything is written ("sold.dat: cannot append: it is a symbolic link, not
// a plain file of the door directory"); a new one is created with O_EXCL. A path with a '/'
// (a bulletin elsewhere, a node's drop file) is found as the system finds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/door_directory.h"
#include "platform/errors.h"

// The path as it exists on disk: tried as written first, then matched component by
// component ignoring case. When nothing matches, the directory part is resolved as far as
// it exists and the remaining components are returned as written (so a new file gets
// the name it was given).
std::string ResolvePath(const std::string& path);

// True when the path (resolved ignoring case) names an existing file.
bool PathExists(const std::string& path);

// Why no file can be created in the directory (the system's reason), or "" when one can;
// "." is the door directory.
std::string DirectoryWriteProblem(const std::string& dir);


// The whole content of a file (found ignoring case when it is not there as written).
std::string ReadFile(const std::string& path);

// Replaces the file with `bytes`: written to a temporary file in the same directory,
// flushed, then renamed over the old one, keeping the old file's permission bits. Outside
// the door directory's plain names, a symbolic link is followed (the file it names is
// replaced) and a device or a pipe is written directly.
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
// `fixedSuffix` empty: the temporary file gets a name of its own (process and counter).
// Otherwise it is ReplacementTempPath(path, fixedSuffix), cut and rewritten if it is there:
// for a writer that holds a lock over the file and must find its leftovers by name.
void StageReplace(FileChanges& changes, const std::string& path, const std::string& bytes,
                  const std::string& fixedSuffix = "");
// The file a replacement of `path` writes (resolved ignoring case, a symbolic link
// followed unless it is a door file), and the temporary file "." + its name + `suffix`
// beside it (a leftover of that name is removed first).
std::string ReplacementTarget(const std::string& path);
std::string ReplacementTempPath(const std::string& path, const std::string& suffix);
void StageEmpty(FileChanges& changes, const std::string& path);
// Renames every staged file over its target (in the order staged), then empties.
void CommitFileChanges(FileChanges& changes);

// Appends `bytes` with one write (created when missing). All or nothing: what a full
// disk or the file-size limit let through of a failing append is cut off again.
void AppendToFile(const std::string& path, const std::string& bytes);

// Creates the file, or cuts it to length 0.
void TruncateFile(const std::string& path);

// What identifies a file (device and inode) and its length; size -1 when it does not exist.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = -1;

  bool SameFile(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};
FileIdentity IdentityOf(const std::string& path);

// A file read from the start in pieces into the caller's buffer, so that nothing holds
// more than the buffer. Closed when it goes.
struct ReadStream {
  int fd = -1;
  std::string path;
  FileIdentity identity;  // of the file opened, taken when it was opened

  ReadStream() = default;
  ReadStream(const ReadStream&) = delete;
  ReadStream& operator=(const ReadStream&) = delete;
  ~ReadStream();
};
// Reading from byte `offset` on. False when the file does not exist.
bool OpenReadStream(const std::string& path, ReadStream& stream, int64_t offset = 0);
// Up to `size` bytes; 0 at the end of the file.
size_t ReadStreamPiece(ReadStream& stream, char* buffer, size_t size);

// Durable writes, each synced to the disk before it returns:
// `bytes` at `offset` (created when missing); with `cutAfter` the file then ends there.
// `action` names the step in a failure ("append", "write").
void WriteAtSynced(const std::string& path, int64_t offset, const std::string& bytes, bool cutAfter,
                   const std::string& action);
// The file cut (or grown with zeros) to `length`, created when missing.
void CutSynced(const std::string& path, int64_t length);
// The same without waiting for the disk: for a change that a synced journal holds already.
void WriteAtUnsynced(const std::string& path, int64_t offset, const std::string& bytes, bool cutAfter,
                     const std::string& action);
void CutUnsynced(const std::string& path, int64_t length);
// `bytes` written at `offset` (where what counts of the file ends) and synced; a file made
// here gets its folder synced too, so that its name survives a power cut. On a failure the
// file is cut back to `offset` (one made here removed) and the failure thrown.
void WriteAtEndSynced(const std::string& path, int64_t offset, const std::string& bytes);
// A file's bytes and length to the disk (nothing when it is not there), and the folder
// holding a path (the names made, renamed or removed in it).
void SyncFile(const std::string& path);
void SyncFolderOf(const std::string& path);
// The whole file replaced in place by `bytes` (created when missing), then synced, and
// its directory synced so that a new file's name survives a power cut too.
void WriteWholeSynced(const std::string& path, const std::string& bytes);
// `temp` renamed over `target`, then the directory synced.
void RenameSynced(const std::string& temp, const std::string& target);
// Removes the file (as written, no case lookup), and with RemoveSynced syncs its directory;
// false when it was not there.
bool RemoveFile(const std::string& path);
bool RemoveSynced(const std::string& path);
// Fails as CutSynced would when the file (resolved ignoring case) is there and cannot be
// opened for writing; nothing is changed.
void CheckCanEmpty(const std::string& path);
// True when something of that name (as written) exists, a dangling link too.
bool EntryExists(const std::string& path);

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
