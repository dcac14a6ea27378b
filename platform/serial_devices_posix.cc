// The caller's line on the system's descriptors: a tty opened for a COM port, standard
// input and output (/FD), or a descriptor the BBS left open (DOOR32.SYS).
//
// The descriptors are non-blocking: a read returns at once, and a send that meets flow
// control waits in poll() where it can notice a hang-up. Terminal settings and descriptor
// flags found at the open are kept in plain data so that a fatal-signal handler can put
// them back.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/caller_line.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/door_directory.h"
#include "platform/line_internal.h"
#include "platform/line_transport.h"
#include "platform/serial.h"

namespace {

constexpr int kCharXon = 17;
constexpr int kCharXoff = 19;

struct SavedFd {
  int fd = -1;
  bool isTty = false;
  termios found{};    // as found at the open, restored at the release
  termios applied{};  // what the line runs with
  int foundFlags = 0;
};

// What the descriptors of the open line are and what they were found as.
struct Descriptors {
  bool ownsFd = false;  // a device we opened ourselves, closed at the release
  bool socket = false;  // an inherited socket: the peer's close of its side is a hang-up
  int inFd = -1;
  int outFd = -1;
  SavedFd saved[2];
  int savedCount = 0;
  bool useDcd = false;
  bool hungUp = false;  // the descriptor reported a hang-up; that never heals
};

// What the caller's line was, kept past CloseComm so that the fatal end's message can
// tell whether standard error would reach the caller.
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  dev_t rdev = 0;  // the device, for a terminal reached by another name
  bool isDevice = false;
};

FileIdentity IdentityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_rdev, S_ISCHR(st.st_mode)};
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.dev == b.dev && a.ino == b.ino) return true;
  return a.isDevice && b.isDevice && a.rdev == b.rdev;
}

// What the line's system descriptors keep.
struct DeviceState {
  // The open line's descriptors; read by the fatal-signal handler: plain data only.
  Descriptors fds;
  // What the caller's line was, kept past CloseComm.
  FileIdentity lineFiles[2];
  int lineFileCount = 0;
  // Whether DCD counts is decided once per device for the whole run, at its first open:
  // a reopen after the carrier dropped must not take the low DCD for a cable without it.
  std::string dcdDevice;
  bool dcdUsed = false;
  // The descriptors open at NoteStartDescriptors, in order.
  std::vector<int> startFds;
};

// Remembers the descriptors (or, when an open failed, the device path) of the line.
void RememberLineFiles(DeviceState& d, const int* fds, int count) {
  d.lineFileCount = 0;
  for (int i = 0; i < count; i++) {
    struct stat st;
    if (fstat(fds[i], &st) == 0) d.lineFiles[d.lineFileCount++] = IdentityOf(st);
  }
}
void RememberLineDevice(DeviceState& d, const std::string& device) {
  d.lineFileCount = 0;
  struct stat st;
  if (stat(device.c_str(), &st) == 0) d.lineFiles[d.lineFileCount++] = IdentityOf(st);
}
// Descriptor numbers looked at when /proc cannot list them: the process's limit, within reason.
constexpr int kMostStartFds = 65536;

// Raw 8-bit line with both kinds of flow control; speed, character size and parity stay
// as found.
termios LineSettings(termios t) {
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY | IUCLC | IMAXBEL);
  t.c_iflag |= IXON | IXOFF;
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CRTSCTS | CREAD;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  t.c_cc[VSTART] = kCharXon;
  t.c_cc[VSTOP] = kCharXoff;
  return t;
}

PlatformError LineError(const std::string& what, const std::string& device, int err) {
  PlatformError e;
  e.err = err;
  e.path = device;
  e.message = what + ": " + strerror(err);
  return e;
}

// Saves the descriptor's settings and flags into `s`, then switches it to the line's
// settings and to non-blocking. Returns 0 or the errno of the failing call; on failure
// whatever was changed on this descriptor is already put back.
int TakeOver(SavedFd& s, int fd, bool mustBeTty) {
  s.fd = fd;
  s.foundFlags = fcntl(fd, F_GETFL);
  if (s.foundFlags < 0) return errno;
  if (tcgetattr(fd, &s.found) == 0) {
    s.isTty = true;
  } else if (mustBeTty || errno != ENOTTY) {
    return errno;
  }
  if (s.isTty) {
    s.applied = LineSettings(s.found);
    if (tcsetattr(fd, TCSANOW, &s.applied) != 0) {
      int err = errno;
      tcsetattr(fd, TCSANOW, &s.found);
      return err;
    }
  }
  if (fcntl(fd, F_SETFL, s.foundFlags | O_NONBLOCK) != 0) {
    int err = errno;
    if (s.isTty) tcsetattr(fd, TCSANOW, &s.found);
    return err;
  }
  return 0;
}

void PutBack(const SavedFd& s) {
  if (s.isTty) tcsetattr(s.fd, TCSANOW, &s.found);
  fcntl(s.fd, F_SETFL, s.foundFlags);
}

void DecideDcd(DeviceState& d, Descriptors& line, const std::string& device) {
  if (device == d.dcdDevice) {
    line.useDcd = d.dcdUsed;
    return;
  }
  int bits = 0;
  bool modemLines = ioctl(line.inFd, TIOCMGET, &bits) == 0;
  line.useDcd = modemLines && (bits & TIOCM_CAR) != 0;
  d.dcdDevice = device;
  d.dcdUsed = line.useDcd;
}

std::string PortName(int port) { return "COM" + std::to_string(port); }

std::string DeviceOfPort(int port) {
  std::string var = "LINTEL_COM" + std::to_string(port);
  const char* named = getenv(var.c_str());
  if (named != nullptr && *named != '\0') return named;
  if (port >= 1 && port <= 15) return "/dev/ttyS" + std::to_string(port - 1);
  PlatformError e;
  e.code = 68;
  e.message = "cannot open " + PortName(port) + ": Device unavailable (" + var +
              " does not name a device for it)";
  throw e;
}

bool WasOpenAtStart(const DeviceState& d, int fd) {
  return std::binary_search(d.startFds.begin(), d.startFds.end(), fd);
}

// What a descriptor is, in the sysop's words ("a regular file", "a stream socket", ...).
std::string DescriptorKind(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::string("a descriptor that cannot be examined (") + strerror(errno) + ")";
  if (S_ISSOCK(st.st_mode)) {
    int type = 0;
    socklen_t size = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0) return "a socket";
    if (type == SOCK_STREAM) return "a stream socket";
    if (type == SOCK_DGRAM) return "a datagram socket";
    return "a socket of another type";
  }
  if (S_ISCHR(st.st_mode)) return isatty(fd) ? "a terminal" : "a character device";
  if (S_ISREG(st.st_mode)) return "a regular file";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a pipe";
  if (S_ISBLK(st.st_mode)) return "a block device";
  return "a file of another kind";
}

// True when `fd` is the terminal the sysop's console runs on.
bool IsConsoleTerminal(int fd) {
  int console = ConsoleInputFd();
  struct stat a {}, b {};
  if (console < 0 || fstat(fd, &a) != 0 || fstat(console, &b) != 0) return false;
  return SameFile(IdentityOf(a), IdentityOf(b));
}

std::string InheritedLineProblem(const DeviceState& d, const InheritedLineOptions& o) {
  if (!WasOpenAtStart(d, o.handle)) return "it was not open when the door started";
  if (fcntl(o.handle, F_GETFL) < 0) return "it is no longer open";
  std::string kind = DescriptorKind(o.handle);
  const char* wanted = o.kind == InheritedKind::kSocket ? "a stream socket" : "a terminal";
  if (kind != wanted) return "it is " + kind + ", not " + wanted;
  if (o.kind == InheritedKind::kSocket) {
    // A socket the BBS listens on, or one never connected, has no caller behind it.
    int listening = 0;
    socklen_t size = sizeof listening;
    if (getsockopt(o.handle, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening != 0) {
      return "it is a listening socket, not a connection";
    }
    sockaddr_storage peer {};
    socklen_t peerSize = sizeof peer;
    if (getpeername(o.handle, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 && errno == ENOTCONN) {
      return "it is a stream socket that is not connected";
    }
  }
  if (IsConsoleTerminal(o.handle)) return "it is the terminal the sysop's console runs on";
  return "";
}

// The open descriptors as the caller's line.
class DescriptorLine final : public LineTransport {
 public:
  explicit DescriptorLine(DeviceState& state) : d_(state) {}

  long Read(char* buf, size_t room) override {
    if (d_.fds.hungUp) return -1;
    for (;;) {
      ssize_t n = read(d_.fds.inFd, buf, room);
      if (n > 0) return n;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
      d_.fds.hungUp = true;  // end of file, EIO after a hang-up, or a descriptor gone bad
      return -1;
    }
  }

  long Write(std::string_view bytes) override {
    for (;;) {
      ssize_t n = write(d_.fds.outFd, bytes.data(), bytes.size());
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
      d_.fds.hungUp = true;  // EIO, EPIPE: the other end is gone
      return -1;
    }
  }

  bool WaitForRoom(int ms) override {
    pollfd p = {d_.fds.outFd, POLLOUT, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      d_.fds.hungUp = true;
      return false;
    }
    return (p.revents & POLLOUT) != 0;
  }

  // The descriptor's own word on the call: hang-up, error, or DCD low where it counts.
  bool Gone() override {
    if (d_.fds.hungUp) return true;
    // A socket whose peer closed only its sending side still takes writes for a while;
    // for a caller's connection that is a hang-up all the same.
    short in = static_cast<short>(POLLIN | (d_.fds.socket ? POLLRDHUP : 0));
    pollfd fds[2] = {{d_.fds.inFd, in, 0}, {d_.fds.outFd, 0, 0}};
    int count = d_.fds.outFd == d_.fds.inFd ? 1 : 2;
    if (poll(fds, count, 0) > 0) {
      for (int i = 0; i < count; i++) {
        if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) d_.fds.hungUp = true;
      }
    }
    if (d_.fds.hungUp) return true;
    if (d_.fds.useDcd) {
      int bits = 0;
      if (ioctl(d_.fds.inFd, TIOCMGET, &bits) == 0 && (bits & TIOCM_CAR) == 0) return true;
    }
    return false;
  }

  int InputFd() const override { return d_.fds.inFd; }
  bool BytesQueued() const override { return false; }
  bool DcdWatched() const override { return !d_.fds.hungUp && d_.fds.useDcd; }

  bool NoteHangup() override {
    if (d_.fds.hungUp) return false;
    d_.fds.hungUp = true;
    return true;
  }

  void Refresh() override {
    for (int i = 0; i < d_.fds.savedCount; i++) {
      const SavedFd& s = d_.fds.saved[i];
      if (s.isTty && tcsetattr(s.fd, TCSANOW, &s.applied) != 0 && errno == EIO) d_.fds.hungUp = true;
      fcntl(s.fd, F_SETFL, s.foundFlags | O_NONBLOCK);
    }
  }

  // HUPCL stays as found, during the call and after: the release itself never drops DTR,
  // and where the BBS keeps the line open (the usual case) our close is not the last one;
  // the BBS's own hang-up at its logoff may rely on the setting it chose.
  void Release() override {
    RestoreLineSettings();
    d_.fds.savedCount = 0;  // a signal from here on has nothing to put back
    if (d_.fds.ownsFd) close(d_.fds.inFd);
    d_.fds = Descriptors{};
  }

 private:
  DeviceState& d_;
};

class SystemLines final : public LineSource {
 public:
  SystemLines(DeviceState& state, DescriptorLine& line) : d_(state), line_(line) {}

  LineTransport* OpenPort(int port) override {
    std::string device = DeviceOfPort(port);
    std::string what = PortName(port) + " (" + device + ")";
    RememberLineDevice(d_, device);
    int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw LineError("cannot open " + what, device, errno);
    RememberLineFiles(d_, &fd, 1);
    Descriptors line;
    line.ownsFd = true;
    line.inFd = fd;
    line.outFd = fd;
    int err = TakeOver(line.saved[0], fd, true);
    if (err != 0) {
      close(fd);
      throw LineError("cannot set up " + what + " as the caller's line", device, err);
    }
    line.savedCount = 1;
    DecideDcd(d_, line, device);
    d_.fds = line;
    return &line_;
  }

  LineTransport* OpenStandardIo() override {
    if (fcntl(0, F_GETFD) < 0 || fcntl(1, F_GETFD) < 0) return nullptr;
    Descriptors line;
    line.inFd = 0;
    line.outFd = 1;
    const int fds[2] = {0, 1};
    RememberLineFiles(d_, fds, 2);
    const char* names[2] = {"standard input", "standard output"};
    for (int i = 0; i < 2; i++) {
      int err = TakeOver(line.saved[i], i, false);
      if (err != 0) {
        for (int j = i - 1; j >= 0; j--) PutBack(line.saved[j]);
        throw LineError(std::string("cannot set up ") + names[i] + " as the caller's line", names[i], err);
      }
      line.savedCount = i + 1;
    }
    DecideDcd(d_, line, names[0]);
    d_.fds = line;
    return &line_;
  }

  LineTransport* TakeHandle(const InheritedLineOptions& o, std::string& problem) override {
    bool terminal = o.kind == InheritedKind::kTerminal;
    Descriptors line;
    line.socket = !terminal;
    line.inFd = o.handle;
    line.outFd = o.handle;
    int err = TakeOver(line.saved[0], o.handle, terminal);
    if (err != 0) {
      problem = std::string("it cannot be set up as the caller's line: ") + strerror(err);
      return nullptr;
    }
    line.savedCount = 1;
    if (terminal) DecideDcd(d_, line, "handle " + std::to_string(o.handle));
    RememberLineFiles(d_, &o.handle, 1);
    d_.fds = line;
    return &line_;
  }

 private:
  DeviceState& d_;
  DescriptorLine& line_;
};

// Every number below `count` that is open, found by poll(), which answers POLLNVAL for a
// number that is not, many numbers per call.
void ScanStartDescriptors(std::vector<int>& found, int count) {
  constexpr int kBatch = 1024;
  std::vector<pollfd> batch;
  for (int first = 0; first < count; first += kBatch) {
    int n = std::min(kBatch, count - first);
    batch.assign(static_cast<size_t>(n), pollfd{});
    for (int i = 0; i < n; i++) batch[static_cast<size_t>(i)].fd = first + i;
    if (poll(batch.data(), static_cast<nfds_t>(n), 0) < 0) {
      for (int i = 0; i < n; i++)  // too many at once for this process: one at a time
        if (fcntl(first + i, F_GETFD) >= 0) found.push_back(first + i);
      continue;
    }
    for (const pollfd& p : batch)
      if (!(p.revents & POLLNVAL)) found.push_back(p.fd);
  }
}

// The open descriptors as /proc lists them (its own listing's descriptor left out); false
// when /proc cannot be read.
bool ListStartDescriptors(std::vector<int>& found) {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return false;
  const int own = dirfd(dir);
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    long fd = strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd < 0 || fd == own) continue;
    found.push_back(static_cast<int>(fd));
  }
  closedir(dir);
  std::sort(found.begin(), found.end());
  return true;
}

}  // namespace

// The system's descriptors of one caller's line: their state, the transport over them and
// the source that opens them.
struct SystemDevices {
  DeviceState state;
  DescriptorLine transport{state};
  SystemLines source{state, transport};
};

CallerLine::CallerLine() : devices(std::make_unique<SystemDevices>()) {}
CallerLine::~CallerLine() = default;

namespace {

DeviceState& Devices() { return TheCallerLine().devices->state; }

}  // namespace

LineSource& SystemLineSource() { return TheCallerLine().devices->source; }

void NoteStartDescriptors() {
  std::vector<int>& found = Devices().startFds;
  found.clear();
  if (!ListStartDescriptors(found)) {
    found.clear();
    rlimit limit{};
    int count = kMostStartFds;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < static_cast<rlim_t>(kMostStartFds)) {
      count = static_cast<int>(limit.rlim_cur);
    }
    ScanStartDescriptors(found, count);
  }
  // The door directory's descriptor is the program's own, opened before this: not one a
  // BBS handed over.
  found.erase(std::remove(found.begin(), found.end(), DoorDirectoryDescriptor()), found.end());
}

bool InheritedSocket(int handle) {
  struct stat st {};
  return WasOpenAtStart(Devices(), handle) && fstat(handle, &st) == 0 && S_ISSOCK(st.st_mode);
}

std::string InheritedHandleProblem(const InheritedLineOptions& o) {
  DeviceState& d = Devices();
  std::string problem = InheritedLineProblem(d, o);
  // Whatever the BBS passed may still be the caller's connection, refused or not: a
  // message on standard error must not go there.
  if (!problem.empty() && WasOpenAtStart(d, o.handle) && fcntl(o.handle, F_GETFD) >= 0) {
    RememberLineFiles(d, &o.handle, 1);
  }
  return problem;
}

bool StandardErrorIsCallerLine() {
  struct stat st;
  if (fstat(STDERR_FILENO, &st) != 0) return false;
  FileIdentity err = IdentityOf(st);
  const DeviceState& d = Devices();
  if (d.lineFileCount > 0) {
    for (int i = 0; i < d.lineFileCount; i++) {
      if (SameFile(err, d.lineFiles[i])) return true;
    }
    return false;
  }
  // No line yet (the start-up failed before it): any device the door could take for one.
  if (isatty(STDERR_FILENO)) {
    const char* name = ttyname(STDERR_FILENO);
    if (name != nullptr && strncmp(name, "/dev/ttyS", 9) == 0) return true;
  }
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const char* text = *entry;
    if (strncmp(text, "LINTEL_COM", 10) != 0) continue;
    const char* p = text + 10;
    while (*p >= '0' && *p <= '9') ++p;
    if (p == text + 10 || *p != '=') continue;
    struct stat device;
    if (stat(p + 1, &device) == 0 && SameFile(err, IdentityOf(device))) return true;
  }
  return false;
}

void RestoreLineSettings() {
  const Descriptors& fds = Devices().fds;
  for (int i = fds.savedCount - 1; i >= 0; i--) PutBack(fds.saved[i]);
}
