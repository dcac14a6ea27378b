#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Every message reads "<path>: cannot <action>: <reason>".
[[noreturn]] void Fail(const std::string& path, const std::string& action, int err) {
  PlatformError e;
  e.err = err;
  e.path = path;
  e.message = path + ": cannot " + action + ": " + std::strerror(err);
  throw e;
}

// Takes a piece that could not be written whole off the end again. A cut that fails too
// leaves nothing more to try: the write's own failure is what gets reported.
void CutBack(int fd, off_t size) {
  if (::ftruncate(fd, size) != 0) return;
}

// The door directory's descriptor; the current directory's until PinDoorDirectory.
int gDoorDir = AT_FDCWD;

// A plain name is a file of the door directory: opened relative to its descriptor, never
// through a symbolic link. A path with a '/' is the system's to find.
bool DoorName(const std::string& path) {
  return !path.empty() && path.find('/') == std::string::npos && path != "." && path != "..";
}

const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

// "<name>: cannot <action>: it is a symbolic link, not a plain file of the door directory".
[[noreturn]] void Refuse(const std::string& name, const std::string& action, mode_t mode) {
  PlatformError e;
  e.err = S_ISLNK(mode) ? ELOOP : S_ISDIR(mode) ? EISDIR : EINVAL;
  e.path = name;
  e.message = name + ": cannot " + action + ": it is " + KindOf(mode) + ", not a plain file of the door directory";
  throw e;
}

// lstat, a door file's relative to the door directory.
int Lstat(const std::string& path, struct stat& st) {
  if (DoorName(path)) return ::fstatat(gDoorDir, path.c_str(), &st, AT_SYMLINK_NOFOLLOW);
  return ::lstat(path.c_str(), &st);
}

bool Exists(const std::string& path) {
  struct stat st;
  return Lstat(path, st) == 0;
}

// stat for a length or an identity: a door file must be a plain file; other paths follow
// their links. -1 with errno set when it cannot be had.
int StatFile(const std::string& path, struct stat& st, const std::string& action) {
  if (!DoorName(path)) return ::stat(path.c_str(), &st);
  if (Lstat(path, st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) Refuse(path, action, st.st_mode);
  return 0;
}

int Unlink(const std::string& path) {
  if (DoorName(path)) return ::unlinkat(gDoorDir, path.c_str(), 0);
  return ::unlink(path.c_str());
}

int Rename(const std::string& from, const std::string& to) {
  return ::renameat(DoorName(from) ? gDoorDir : AT_FDCWD, from.c_str(), DoorName(to) ? gDoorDir : AT_FDCWD,
                    to.c_str());
}

// Folds A to Z only, byte by byte, so the result does not depend on the locale and bytes outside
// ASCII must match exactly.
bool SameIgnoringCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != '\0' && i < b.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  // The loop ends with the shorter name; both must end together, or "log" would match "log.txt".
  return a[i] == '\0' && i == b.size();
}

// The entry of `dir` whose name equals `name` ignoring case; "" when none does. An exact
// match would have been found by the caller already, so the first match wins.
std::string FindIgnoringCase(const std::string& dir, const std::string& name) {
  DIR* d = nullptr;
  if (dir.empty()) {
    int fd = ::openat(gDoorDir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && (d = ::fdopendir(fd)) == nullptr) ::close(fd);
  } else {
    d = ::opendir(dir.c_str());
  }
  if (d == nullptr) return "";
  std::string found;
  while (dirent* entry = ::readdir(d)) {
    if (SameIgnoringCase(entry->d_name, name)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

// Keeps a relative name relative when there is no directory, and adds no second slash: "/" and
// "etc" give "/etc".
std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// A door file opened: refused unless it is a plain file (checked before the open, so that
// no device or pipe is ever opened, and again on what was opened); O_CREAT makes a new one
// with O_EXCL. -1 with errno ENOENT when it is missing and not to be created.
int OpenDoorFile(const std::string& name, int flags, const std::string& action) {
  const int access = flags & ~(O_CREAT | O_EXCL);
  int fd = -1;
  bool nonblocking = false;
  for (int attempt = 0; fd < 0; ++attempt) {
    struct stat st;
    if (::fstatat(gDoorDir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISREG(st.st_mode)) Refuse(name, action, st.st_mode);
      fd = ::openat(gDoorDir, name.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      nonblocking = true;
    } else if (errno == ENOENT && (flags & O_CREAT)) {
      fd = ::openat(gDoorDir, name.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      nonblocking = false;
    } else if (errno == ENOENT) {
      return -1;
    } else {
      Fail(name, action, errno);
    }
    if (fd >= 0) break;
    // Changed between the look and the open: look again (a few times).
    if (errno == EINTR || ((errno == EEXIST || errno == ENOENT) && attempt < 8)) continue;
    if (errno == ELOOP) Refuse(name, action, S_IFLNK);
    Fail(name, action, errno);
  }
  struct stat st;
  int err = ::fstat(fd, &st) == 0 ? 0 : errno;
  if (err == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    Refuse(name, action, st.st_mode);
  }
  // O_NONBLOCK only kept a pipe from holding up the open; the open's own flags without it
  // are the status flags to keep (F_SETFL leaves the access mode and the rest alone). A
  // file made with O_EXCL was opened without it.
  if (err == 0 && nonblocking && ::fcntl(fd, F_SETFL, access) != 0) err = errno;
  if (err != 0) {
    ::close(fd);
    Fail(name, action, err);
  }
  return fd;
}

// -1 (errno ENOENT) only for a missing file opened without O_CREAT; other failures throw.
int TryOpen(const std::string& path, int flags, const std::string& action) {
  if (DoorName(path)) return OpenDoorFile(path, flags, action);
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && !(errno == ENOENT && !(flags & O_CREAT))) Fail(path, action, errno);
  return fd;
}

int OpenOrFail(const std::string& path, int flags, const std::string& action) {
  int fd = TryOpen(path, flags, action);
  if (fd < 0) Fail(path, action, ENOENT);
  return fd;
}

void IgnoreSignal(int) {}

// A write past the file-size limit (RLIMIT_FSIZE) raises SIGXFSZ, whose default kills the
// process in the middle of a save and leaves the temporary file behind. Caught, the write
// fails with EFBIG and is reported like a full disk. A handler rather than SIG_IGN, so
// that programs started later get the default again; one a program set itself is kept.
void KeepFileSizeSignalFromKilling() {
  static bool done = false;
  if (done) return;
  // Set before the checks, so the signal is looked at once per process, whatever the outcome.
  done = true;
  struct sigaction current = {};
  if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
  // The flag is tested first because sa_handler has a meaning only when SA_SIGINFO is not set.
  if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) return;
  struct sigaction quiet = {};
  quiet.sa_handler = IgnoreSignal;
  sigemptyset(&quiet.sa_mask);
  ::sigaction(SIGXFSZ, &quiet, nullptr);
}

// Writes everything; returns 0 or the errno of the failing write (`written` counts what
// went out before it).
int WriteAll(int fd, const char* data, size_t size, size_t* written = nullptr) {
  KeepFileSizeSignalFromKilling();
  size_t done = 0;
  int err = 0;
  while (done < size) {
    // One write may take only part of the data. If 4 of 10 bytes went out, the next round offers
    // the 6 bytes from data + 4.
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (written != nullptr) *written = done;
  return err;
}

// A file opened under the name it is asked by, else under the one that matches it ignoring
// case: a door file there under its exact name is found by the open's own look, with no
// search before it. `real` is the name it was opened under.
int OpenResolved(const std::string& path, int flags, const std::string& action, std::string& real) {
  if (DoorName(path)) {
    int fd = OpenDoorFile(path, flags & ~O_CREAT, action);
    if (fd >= 0) {
      real = path;
      return fd;
    }
  }
  real = ResolvePath(path);
  return TryOpen(real, flags, action);
}

int OpenResolvedOrFail(const std::string& path, int flags, const std::string& action, std::string& real) {
  int fd = OpenResolved(path, flags, action, real);
  if (fd < 0) Fail(real, action, ENOENT);
  return fd;
}

// StatFile under the name asked by, else under the one matching it ignoring case.
int StatResolved(const std::string& path, struct stat& st, const std::string& action, std::string& real) {
  if (DoorName(path) && Lstat(path, st) == 0) {
    real = path;
    if (!S_ISREG(st.st_mode)) Refuse(path, action, st.st_mode);
    return 0;
  }
  real = ResolvePath(path);
  return StatFile(real, st, action);
}

// "a/b" gives "a", and "b" gives "" for the current directory. "/b" needs its own case: cutting
// before its slash would give "" and move the file out of the root.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Builds the result from the left, so each lookup happens in a folder already matched. If only
// /data/log.txt exists, "/Data/LOG.txt" becomes "/data" and then "/data/log.txt".
std::string ResolvePath(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    // Empty components are skipped, so "a//b" splits into "a" and "b".
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string resolved = path[0] == '/' ? "/" : "";
  size_t i = 0;
  for (; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string exact = Join(resolved, part);
    // An exact name wins over one differing in case at each level; the dot names are taken over
    // without a lookup.
    if (part == "." || part == ".." || Exists(exact)) {
      resolved = exact;
      continue;
    }
    std::string match = FindIgnoringCase(resolved, part);
    // Leaves i at the first component without a match; the loop below appends it and the rest
    // unchanged.
    if (match.empty()) break;
    resolved = Join(resolved, match);
  }
  for (; i < parts.size(); ++i) resolved = Join(resolved, parts[i]);
  // Splitting lost a trailing slash; it goes back so the path still asks for a directory. The
  // result cannot be empty here, since a non-empty path has a leading slash or at least one
  // component.
  if (path.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

bool PathExists(const std::string& path) {
  struct stat st;
  if (DoorName(path) && Lstat(path, st) == 0) return true;
  std::string real = ResolvePath(path);
  // A door file is there whatever stands in its place: opening it tells what is wrong.
  if (DoorName(real)) return Lstat(real, st) == 0;
  return ::stat(real.c_str(), &st) == 0;
}

std::string DirectoryWriteProblem(const std::string& dir) {
  int ok = dir == "." ? ::faccessat(gDoorDir, ".", W_OK | X_OK, 0) : ::access(ResolvePath(dir).c_str(), W_OK | X_OK);
  if (ok == 0) return "";
  return std::strerror(errno);
}

void PinDoorDirectory() {
  int fd;
  do {
    fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail(".", "open the door directory", errno);
  if (gDoorDir != AT_FDCWD) ::close(gDoorDir);
  gDoorDir = fd;
}

int DoorDirectoryDescriptor() { return gDoorDir; }

void UnpinDoorDirectory() {
  if (gDoorDir != AT_FDCWD) ::close(gDoorDir);
  gDoorDir = AT_FDCWD;
}

namespace {

// Up to `size` bytes from `offset` on (to the end of the file when `whole`).
std::string ReadRange(const std::string& path, int64_t offset, size_t size, bool whole) {
  std::string real;
  int fd = OpenResolvedOrFail(path, O_RDONLY, "open for reading", real);
  // A door file is a plain file: a read shorter than asked for is its end.
  const bool plain = DoorName(real);
  std::string out;
  char buf[65536];
  while (whole || out.size() < size) {
    size_t want = whole ? sizeof buf : std::min(sizeof buf, size - out.size());
    ssize_t n = ::pread(fd, buf, want, static_cast<off_t>(offset + static_cast<int64_t>(out.size())));
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      Fail(real, "read", err);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (plain && static_cast<size_t>(n) < want) break;
  }
  ::close(fd);
  return out;
}

}  // namespace

std::string ReadFile(const std::string& path) { return ReadRange(path, 0, 0, true); }

std::string ReplacementTarget(const std::string& path) {
  std::string real = ResolvePath(path);
  if (DoorName(real)) return real;  // never followed
  struct stat link;
  if (::lstat(real.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // The file a link names is replaced; the link stays a link.
    if (char* target = ::realpath(real.c_str(), nullptr)) {
      real = target;
      std::free(target);
    }
  }
  return real;
}

// Stays in the target's directory, since a rename cannot cross file systems. "data/log" with
// suffix ".new" gives "data/.log.new". StageReplace builds the same name for a fixed suffix, and
// the two must stay in step for leftovers to be found.
std::string ReplacementTempPath(const std::string& path, const std::string& suffix) {
  std::string real = ReplacementTarget(path);
  std::string dir = DirectoryOf(real);
  std::string base = dir.empty() ? real : real.substr(real.rfind('/') + 1);
  return Join(dir, "." + base + suffix);
}

void StageReplace(FileChanges& changes, const std::string& path, const std::string& bytes,
                  const std::string& fixedSuffix) {
  std::string real = ReplacementTarget(path);
  const bool door = DoorName(real);
  struct stat old;
  bool hadOld = (door ? Lstat(real, old) : ::stat(real.c_str(), &old)) == 0;
  if (door && hadOld && !S_ISREG(old.st_mode)) Refuse(real, "replace", old.st_mode);
  if (hadOld && !S_ISREG(old.st_mode)) {
    // A device or a pipe (a bulletin sent to /dev/null) is written as it is: renaming a
    // file over it would put a plain file where the device was.
    int fd = OpenOrFail(real, O_WRONLY | O_TRUNC, "open for writing");
    int err = WriteAll(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (err != 0) Fail(real, "write", err);
    return;
  }
  std::string dir = DirectoryOf(real);
  std::string base = dir.empty() ? real : real.substr(real.rfind('/') + 1);

  // A name of our own beside the target; O_EXCL so two writers never share one. New
  // files get 0666 less the umask, as any created file would.
  static unsigned counter = 0;
  std::string temp;
  int fd = -1;
  const int tempDir = door ? gDoorDir : AT_FDCWD;
  if (!fixedSuffix.empty()) {
    // A leftover of that name goes first (a link only loses itself), then a file of our own.
    temp = Join(dir, "." + base + fixedSuffix);
    if (Unlink(temp) != 0 && errno != ENOENT) Fail(real, "create a temporary file", errno);
    fd = ::openat(tempDir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) Fail(real, "create a temporary file", errno);
  }
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = Join(dir, "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp");
    fd = ::openat(tempDir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt > 100)) Fail(real, "create a temporary file", errno);
  }
  int err = WriteAll(fd, bytes.data(), bytes.size());
  std::string action = "write";
  if (err == 0 && hadOld && ::fchmod(fd, old.st_mode & 07777) != 0) {
    err = errno;
    action = "keep the permission bits";
  }
  if (err == 0 && ::fsync(fd) != 0) {
    err = errno;
    action = "flush";
  }
  ::close(fd);
  if (err != 0) {
    Unlink(temp);
    Fail(real, action, err);
  }
  changes.replaced.push_back({temp, real});
}

void StageEmpty(FileChanges& changes, const std::string& path) {
  std::string real = ResolvePath(path);
  // A missing file comes into being with the commit, like a replaced one.
  if (!Exists(real)) return StageReplace(changes, real, "");
  // Opened without O_TRUNC, so the content stays until the commit, while a missing permission
  // already shows now.
  int fd = OpenOrFail(real, O_WRONLY, "empty");
  changes.emptied.push_back({fd, real});
}

void CommitFileChanges(FileChanges& changes) {
  for (size_t i = 0; i < changes.replaced.size(); ++i) {
    const FileChanges::Replacement& r = changes.replaced[i];
    if (Rename(r.temp, r.target) != 0) {
      int err = errno;
      changes.replaced.erase(changes.replaced.begin(), changes.replaced.begin() + static_cast<long>(i));
      Fail(r.target, "replace", err);
    }
  }
  changes.replaced.clear();
  while (!changes.emptied.empty()) {
    FileChanges::Emptying e = changes.emptied.front();
    changes.emptied.erase(changes.emptied.begin());
    int err = ::ftruncate(e.fd, 0) == 0 ? 0 : errno;
    ::close(e.fd);
    if (err != 0) Fail(e.path, "empty", err);
  }
}

FileChanges::~FileChanges() {
  for (const Replacement& r : replaced) Unlink(r.temp);
  for (const Emptying& e : emptied) ::close(e.fd);
}

void ReplaceFile(const std::string& path, const std::string& bytes) {
  // Local, so a throw from either call below still cleans up through the destructor.
  FileChanges changes;
  StageReplace(changes, path, bytes);
  CommitFileChanges(changes);
}

void AppendToFile(const std::string& path, const std::string& bytes) {
  std::string real = ResolvePath(path);
  int fd = OpenOrFail(real, O_WRONLY | O_CREAT | O_APPEND, "open for appending");
  size_t written = 0;
  int err = WriteAll(fd, bytes.data(), bytes.size(), &written);
  if (err != 0 && written > 0) {
    // A full disk or the size limit took only the first part: cut it off again, so that
    // a half line never stays (unless another writer appended after it meanwhile).
    off_t end = ::lseek(fd, 0, SEEK_CUR);
    struct stat st;
    if (end >= static_cast<off_t>(written) && ::fstat(fd, &st) == 0 && st.st_size == end)
      CutBack(fd, end - static_cast<off_t>(written));
  }
  ::close(fd);
  if (err != 0) Fail(real, "append", err);
}

void TruncateFile(const std::string& path) {
  std::string real = ResolvePath(path);
  int fd = OpenOrFail(real, O_WRONLY | O_CREAT | O_TRUNC, "empty");
  ::close(fd);
}

FileIdentity IdentityOf(const std::string& path) {
  std::string real;
  struct stat st;
  FileIdentity id;
  if (StatResolved(path, st, "get the length", real) != 0) {
    if (errno == ENOENT) return id;
    Fail(real, "get the length", errno);
  }
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<int64_t>(st.st_size);
  return id;
}

ReadStream::~ReadStream() {
  if (fd >= 0) ::close(fd);
}

bool OpenReadStream(const std::string& path, ReadStream& stream, int64_t offset) {
  std::string real;
  int fd = OpenResolved(path, O_RDONLY, "open for reading", real);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    Fail(real, "get the length", err);
  }
  if (offset > 0 && ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    int err = errno;
    ::close(fd);
    Fail(real, "read", err);
  }
  if (stream.fd >= 0) ::close(stream.fd);
  stream.fd = fd;
  stream.path = real;
  stream.identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                     static_cast<int64_t>(st.st_size)};
  return true;
}

// A piece may be shorter than size before the end of the file, so callers must go on until 0.
size_t ReadStreamPiece(ReadStream& stream, char* buffer, size_t size) {
  for (;;) {
    ssize_t n = ::read(stream.fd, buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) Fail(stream.path, "read", errno);
  }
}

namespace {

// A file's bytes (and its length) to the disk; the times the inode keeps are not needed.
void SyncOrFail(int fd, const std::string& path) {
  if (::fdatasync(fd) != 0) {
    int err = errno;
    ::close(fd);
    Fail(path, "flush", err);
  }
}

void SyncDirectoryOf(const std::string& path) {
  if (DoorName(path) && gDoorDir != AT_FDCWD) {
    if (::fsync(gDoorDir) != 0) Fail(".", "flush", errno);
    return;
  }
  // A folder is opened as the system finds it (a bulletin's, which may be a link).
  std::string dir = DirectoryOf(path);
  if (dir.empty()) dir = ".";
  int fd;
  do {
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail(dir, "open the folder", errno);
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    Fail(dir, "flush", err);
  }
  ::close(fd);
}

}  // namespace

namespace {

void WriteAtAndCut(const std::string& path, int64_t offset, const std::string& bytes, bool cutAfter,
                   const std::string& action, bool sync) {
  std::string real;
  int fd = OpenResolvedOrFail(path, O_WRONLY | O_CREAT, "open for writing", real);
  KeepFileSizeSignalFromKilling();
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      Fail(real, action, err);
    }
    done += static_cast<size_t>(n);
  }
  if (cutAfter && ::ftruncate(fd, static_cast<off_t>(offset + static_cast<int64_t>(bytes.size()))) != 0) {
    int err = errno;
    ::close(fd);
    Fail(real, action, err);
  }
  if (sync) SyncOrFail(fd, real);
  ::close(fd);
}

void Cut(const std::string& path, int64_t length, bool sync) {
  std::string real;
  int fd = OpenResolvedOrFail(path, O_WRONLY | O_CREAT, "empty", real);
  if (::ftruncate(fd, static_cast<off_t>(length)) != 0) {
    int err = errno;
    ::close(fd);
    Fail(real, "empty", err);
  }
  if (sync) SyncOrFail(fd, real);
  ::close(fd);
}

}  // namespace

void WriteAtSynced(const std::string& path, int64_t offset, const std::string& bytes, bool cutAfter,
                   const std::string& action) {
  WriteAtAndCut(path, offset, bytes, cutAfter, action, true);
}

void WriteAtUnsynced(const std::string& path, int64_t offset, const std::string& bytes, bool cutAfter,
                     const std::string& action) {
  WriteAtAndCut(path, offset, bytes, cutAfter, action, false);
}

void CutSynced(const std::string& path, int64_t length) { Cut(path, length, true); }

void CutUnsynced(const std::string& path, int64_t length) { Cut(path, length, false); }

void WriteAtEndSynced(const std::string& path, int64_t offset, const std::string& bytes) {
  std::string real;
  int fd = OpenResolved(path, O_WRONLY, "open for writing", real);
  const bool made = fd < 0;
  if (made) fd = OpenOrFail(real, O_WRONLY | O_CREAT, "create");
  KeepFileSizeSignalFromKilling();
  size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  std::string action = "write";
  if (err == 0 && ::fdatasync(fd) != 0) {
    err = errno;
    action = "flush";
  }
  if (err != 0) {
    if (made) {
      Unlink(real);
    } else {
      CutBack(fd, static_cast<off_t>(offset));
    }
    ::close(fd);
    Fail(real, action, err);
  }
  ::close(fd);
  if (made) SyncDirectoryOf(real);
}

void SyncFile(const std::string& path) {
  std::string real;
  int fd = OpenResolved(path, O_RDONLY, "open for reading", real);
  if (fd < 0) return;
  SyncOrFail(fd, real);
  ::close(fd);
}

void SyncFolderOf(const std::string& path) { SyncDirectoryOf(ResolvePath(path)); }

void WriteWholeSynced(const std::string& path, const std::string& bytes) {
  // The old content is gone as soon as this succeeds, so a later failure leaves the file empty or
  // partly written.
  int fd = OpenOrFail(path, O_WRONLY | O_CREAT | O_TRUNC, "create");
  int err = WriteAll(fd, bytes.data(), bytes.size());
  if (err != 0) {
    ::close(fd);
    Fail(path, "write", err);
  }
  SyncOrFail(fd, path);
  ::close(fd);
  SyncDirectoryOf(path);
}

void RenameSynced(const std::string& temp, const std::string& target) {
  if (Rename(temp, target) != 0) Fail(target, "replace", errno);
  SyncDirectoryOf(target);
}

bool RemoveFile(const std::string& path) {
  if (Unlink(path) != 0) {
    if (errno == ENOENT) return false;
    Fail(path, "remove", errno);
  }
  return true;
}

bool RemoveSynced(const std::string& path) {
  if (!RemoveFile(path)) return false;
  SyncDirectoryOf(path);
  return true;
}

void CheckCanEmpty(const std::string& path) {
  std::string real = ResolvePath(path);
  // A missing file passes, since CutSynced would create it.
  if (!Exists(real)) return;
  ::close(OpenOrFail(real, O_WRONLY, "empty"));
}

bool EntryExists(const std::string& path) { return Exists(path); }

int64_t FileSize(const std::string& path) {
  std::string real;
  struct stat st;
  if (StatResolved(path, st, "get the length", real) != 0) {
    if (errno == ENOENT) return -1;
    Fail(real, "get the length", errno);
  }
  return static_cast<int64_t>(st.st_size);
}

std::string ReadAt(const std::string& path, int64_t offset, size_t size) {
  return ReadRange(path, offset, size, false);
}

void WriteAt(const std::string& path, int64_t offset, const std::string& bytes) {
  std::string real;
  int fd = OpenResolvedOrFail(path, O_WRONLY | O_CREAT, "open for writing", real);
  struct stat before;
  bool sized = ::fstat(fd, &before) == 0;
  const char* data = bytes.data();
  size_t left = bytes.size();
  int64_t at = offset;
  int err = 0;
  KeepFileSizeSignalFromKilling();
  while (left > 0) {
    ssize_t n = ::pwrite(fd, data, left, static_cast<off_t>(at));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    data += n;
    left -= static_cast<size_t>(n);
    at += n;
  }
  // A record that could not be added whole is taken off again (the full disk or the size
  // limit that stopped it cannot stop cutting it off).
  if (err != 0 && sized && at > before.st_size) CutBack(fd, before.st_size);
  ::close(fd);
  if (err != 0) Fail(real, "write", err);
}

FileLock LockFile(const std::string& path) {
  std::string real;
  FileLock lock;
  lock.fd = OpenResolvedOrFail(path, O_RDWR | O_CREAT, "open the lock file", real);
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  while (::fcntl(lock.fd, F_SETLKW, &fl) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    ::close(lock.fd);
    Fail(real, "lock", err);
  }
  return lock;
}

void UnlockFile(FileLock& lock) {
  if (lock.fd < 0) return;
  ::close(lock.fd);  // closing the descriptor releases the lock
  // Makes a second call do nothing, rather than close a number that may by then belong to another
  // file.
  lock.fd = -1;
}
