// A pseudo-terminal pair for the line's tests: the door opens the slave as its line, the
// test plays the caller on the master.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "tests/fake_line.h"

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

// Starts the sysop's console on the slave of `sysop`, never on this test's own terminal.
inline bool StartConsoleOnPty(const PtyPair& sysop) {
  setenv("LINTEL_CONSOLE", sysop.slave.c_str(), 1);
  setenv("TERM", "xterm", 1);
  ConsoleOptions options;
  options.stdioIsCallerLine = true;
  return ConsoleStart(options);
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

// Sends `text` at once, as the door's next wait would.
inline void SendNow(std::string_view text) {
  SendText(text);
  FlushLine();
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

inline bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// The door's COM1 is the slave of a fresh pty. `watch` is a second descriptor on the
// slave to look at its settings; `found` holds them as they were before the door came.
struct PtyLineTest : ::testing::Test {
  PtyPair pty;
  int watch = -1;
  termios found{};

  void SetUp() override {
    UseFakeLine(nullptr);
    pty = OpenPty();
    ASSERT_FALSE(pty.slave.empty());
    watch = open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(watch, 0);
    ASSERT_EQ(tcgetattr(watch, &found), 0);
    setenv("LINTEL_COM1", pty.slave.c_str(), 1);
  }
  void TearDown() override {
    CloseComm();
    UseFakeLine(nullptr);
    unsetenv("LINTEL_COM1");
    if (watch >= 0) close(watch);
    ClosePty(pty);
  }
  // The caller hangs up: the master side goes away.
  void HangUp() {
    if (watch >= 0) close(watch);
    watch = -1;
    ClosePty(pty);
  }
  bool LineAsFound() {
    termios now{};
    return tcgetattr(watch, &now) == 0 && SameSettings(found, now);
  }
};
