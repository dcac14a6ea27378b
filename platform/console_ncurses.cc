// The local console: the process's one PcScreen, kept in memory. (The terminal
// renderer and key decoder hook in here.)

#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/console.h"

namespace {

// Longest line ConsoleReadLine takes; further characters are not taken or echoed.
constexpr size_t kMaxLineLength = 255;

struct ConsoleState {
  ConsoleOptions options;
  std::string queued;  // keys from ConsoleQueueKeys, returned first
};

ConsoleState gConsole;

std::string PopQueuedKey() {
  std::string& q = gConsole.queued;
  if (q.empty()) return "";
  size_t n = (q[0] == '\0' && q.size() >= 2) ? 2 : 1;
  std::string key = q.substr(0, n);
  q.erase(0, n);
  return key;
}

// Takes one key into the line being read and echoes it; true when it was Enter.
bool EditLine(std::string& line, const std::string& key) {
  PcScreen& s = LocalScreen();
  if (key.empty() || key[0] == '\0') return false;  // extended keys do not edit
  char c = key[0];
  if (c == '\r' || c == '\n') {
    ScreenWrite(s, "", true);
    return true;
  }
  if (c == '\b' || c == 127) {
    if (!line.empty()) {
      line.pop_back();
      int row, col;
      ScreenBackspace(s, row, col);
    }
    return false;
  }
  if (static_cast<unsigned char>(c) < 32 || line.size() >= kMaxLineLength) return false;
  line += c;
  ScreenWrite(s, std::string_view(&c, 1), false);
  return false;
}

// One byte of piped standard input; false at its end.
bool ReadStdinByte(char& c) {
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace

PcScreen& LocalScreen() {
  static PcScreen screen = [] {
    PcScreen s;
    ScreenReset(s);
    return s;
  }();
  return screen;
}

bool ConsoleStart(const ConsoleOptions& options) {
  gConsole.options = options;
  return false;
}

void ConsoleStop() {}

bool ConsoleHasTerminal() { return false; }

void ConsoleRefresh() {}

std::string ConsoleReadKey() { return PopQueuedKey(); }

bool ConsoleReadLine(std::string& line) {
  line.clear();
  while (!gConsole.queued.empty()) {
    if (EditLine(line, PopQueuedKey())) return true;
  }
  if (gConsole.options.stdioIsCallerLine) return false;
  // Piped input: one line per answer; CR LF and bare LF both end it.
  char c;
  bool any = false;
  while (ReadStdinByte(c)) {
    any = true;
    if (c == '\n') {
      ScreenWrite(LocalScreen(), "", true);
      return true;
    }
    if (c == '\r') continue;
    if (line.size() < kMaxLineLength) {
      line += c;
      ScreenWrite(LocalScreen(), std::string_view(&c, 1), false);
    }
  }
  if (any) ScreenWrite(LocalScreen(), "", true);
  return any;
}

void ConsoleWait(int seconds) {
  if (!PopQueuedKey().empty()) return;
  if (seconds > 0) SleepSeconds(seconds);
}

void ConsoleRunShell() {}

int ConsoleInputFd() { return -1; }

void ConsoleQueueKeys(const std::string& keys) { gConsole.queued += keys; }
