// A pseudo-terminal pair for the line's tests: the door opens the slave as its line, the
// test plays the caller on the master.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/clock.h"

struct PtyPair {
  int master = -1;
  std::string slave;
};

inline PtyPair OpenPty() {
  PtyPair p;
  p.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (p.master >= 0 && grantpt(p.master) == 0 && unlockpt(p.master) == 0) p.slave = ptsname(p.master);
  return p;
}

inline void ClosePty(PtyPair& p) {
  if (p.master >= 0) close(p.master);
  p.master = -1;
}

// Reads from `fd` until `count` bytes came or 10 seconds passed.
inline std::string ReadBytes(int fd, size_t count) {
  std::string got;
  int64_t deadline = MonotonicMs() + 10000;
  while (got.size() < count) {
    int64_t left = deadline - MonotonicMs();
    if (left <= 0) break;
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, std::min(sizeof buf, count - got.size()));
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

inline bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Runs `body` in a forked child and returns its exit status as waitpid reports it.
inline int RunInChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Every byte value in order, but for the two that flow control takes.
inline std::string AllBytesButXonXoff(bool withNul) {
  std::string bytes;
  for (int c = withNul ? 0 : 1; c < 256; c++) {
    if (c != 17 && c != 19) bytes += static_cast<char>(c);
  }
  return bytes;
}
