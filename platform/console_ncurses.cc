// The local console: the process's one PcScreen, shown on a terminal with ncursesw when
// there is one, and that terminal's keys decoded into PC keys.

#define NCURSES_WIDECHAR 1
#include <ncursesw/ncurses.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/sleep.h"
#include "term/cp437.h"

namespace {

// Longest line ConsoleReadLine takes; further characters are not taken or echoed.
constexpr size_t kMaxLineLength = 255;
// A bare Esc is told from the start of a key sequence by this pause (milliseconds).
constexpr int kEscapeDelayMs = 25;
// Longest single sleep while waiting for a key: ncurses may hold a key read ahead that
// poll() cannot see, so a waiting loop looks again at least this often.
constexpr int kKeyPollMs = 200;

constexpr int kFatalSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr short kBroken = POLLHUP | POLLERR | POLLNVAL;

// PC colour numbers (blue = 1, ..., as in the attribute byte) to curses colours.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum class ColourMode { kNone, kEight, kSixteen };

struct Terminal {
  SCREEN* screen = nullptr;
  FILE* in = nullptr;
  FILE* out = nullptr;
  bool ownsFiles = false;  // opened from LINTEL_CONSOLE
  bool isStdio = false;
  int inFd = -1;
  int outFd = -1;
  bool suspended = false;  // ncurses put aside while the shell runs
  ColourMode colours = ColourMode::kNone;
  bool roomyPairs = false;  // enough colour pairs to leave pair 0 alone

  // The frame on the terminal, to draw only what changed.
  bool frameValid = false;
  uint16_t frame[kScreenCells];
  uint64_t frameChanges = 0;
  bool frameCursor = false;
  int frameBells = 0;
};

struct ConsoleState {
  ConsoleOptions options;
  std::string queued;  // keys from ConsoleQueueKeys, returned first
  Terminal term;
  bool active = false;  // a terminal is in use
  bool lost = false;    // the terminal went away: nothing more is drawn or read
  struct sigaction previous[NSIG];
  bool atexitDone = false;
};

ConsoleState gConsole;

// What the fatal-signal handler needs, prepared beforehand: it may only make
// async-signal-safe calls.
volatile sig_atomic_t gModesChanged = 0;
int gRestoreFd = -1;
struct termios gRestoreModes;
char gResetBytes[256];
size_t gResetLength = 0;

void RestoreModesNow() {
  if (!gModesChanged) return;
  gModesChanged = 0;
  if (gResetLength > 0) {
    ssize_t ignored = write(gRestoreFd, gResetBytes, gResetLength);
    (void)ignored;
  }
  tcsetattr(gRestoreFd, TCSANOW, &gRestoreModes);
}

void OnFatalSignal(int sig) {
  RestoreModesNow();
  raise(sig);  // the handler was reset to the default action on entry
}

// A terminfo string without its padding marks ("$<5>"), appended to the reset bytes.
void AppendResetString(const char* capability) {
  char* value = tigetstr(const_cast<char*>(capability));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    if (gResetLength < sizeof(gResetBytes)) gResetBytes[gResetLength++] = *p;
  }
}

void InstallSignalHandlers() {
  for (int sig : kFatalSignals) {
    struct sigaction current = {};
    sigaction(sig, nullptr, &current);
    gConsole.previous[sig] = current;
    // Only over the default action: an ignored signal stays ignored, and a handler of the
    // door's own (which restores the terminal through ConsoleStop) stays in charge.
    if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
    struct sigaction fatal = {};
    fatal.sa_handler = OnFatalSignal;
    sigemptyset(&fatal.sa_mask);
    fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(sig, &fatal, nullptr);
  }
}

// Puts back the handlers found at start, unless another module has replaced ours since.
void RemoveSignalHandlers() {
  for (int sig : kFatalSignals) {
    struct sigaction current = {};
    sigaction(sig, nullptr, &current);
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == OnFatalSignal) {
      sigaction(sig, &gConsole.previous[sig], nullptr);
    }
  }
}

// ncursesw needs a UTF-8 character type to show the PC glyphs.
void UseUtf8Characters() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

int PairIndex(int fg, int bg, int fgCount) { return fg + fgCount * bg; }

// The colour pair of an index; with few pairs white on black uses pair 0, which
// assume_default_colors makes white on black.
short PairNumber(const Terminal& t, int index) {
  if (t.roomyPairs) return static_cast<short>(index + 1);
  int count = t.colours == ColourMode::kSixteen ? 128 : 64;
  int whiteOnBlack = 7;
  return static_cast<short>((index - whiteOnBlack + count) % count);
}

void SetUpColours(Terminal& t) {
  if (!has_colors() || start_color() == ERR) return;
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  if (COLORS >= 16 && COLOR_PAIRS >= 128) {
    t.colours = ColourMode::kSixteen;
    t.roomyPairs = COLOR_PAIRS > 128;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    t.colours = ColourMode::kEight;
    t.roomyPairs = COLOR_PAIRS > 64;
  } else {
    return;
  }
  int fgCount = t.colours == ColourMode::kSixteen ? 16 : 8;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < fgCount; ++fg) {
      short pair = PairNumber(t, PairIndex(fg, bg, fgCount));
      if (pair == 0) continue;
      short cursesFg = static_cast<short>(kPcToCurses[fg & 7] + (fg >= 8 ? 8 : 0));
      init_pair(pair, cursesFg, kPcToCurses[bg]);
    }
  }
}

void DrawCell(const Terminal& t, int row, int col, uint16_t cell) {
  int fg = (cell >> 8) & 15;
  int bg = (cell >> 12) & 7;
  bool blink = (cell & 0x8000) != 0;
  attr_t attrs = blink ? A_BLINK : A_NORMAL;
  short pair = 0;
  switch (t.colours) {
    case ColourMode::kSixteen:
      pair = PairNumber(t, PairIndex(fg, bg, 16));
      break;
    case ColourMode::kEight:
      pair = PairNumber(t, PairIndex(fg & 7, bg, 8));
      if (fg >= 8) attrs |= A_BOLD;
      break;
    case ColourMode::kNone:
      if (fg >= 8) attrs |= A_BOLD;
      if (bg != 0) attrs |= A_REVERSE;
      break;
  }
  wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(static_cast<uint8_t>(cell & 0xFF))), 0};
  cchar_t cc;
  setcchar(&cc, glyph, attrs, pair, nullptr);
  mvwadd_wch(stdscr, row, col, &cc);  // the bottom-right cell reports ERR but is drawn
}

bool OpenTerminal(Terminal& t, const ConsoleOptions& options) {
  if (!options.stdioIsCallerLine && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    t.isStdio = true;
    t.in = stdin;
    t.out = stdout;
    std::fflush(stdout);
  } else {
    const char* device = options.allowConsoleEnv ? std::getenv("LINTEL_CONSOLE") : nullptr;
    if (device == nullptr || *device == '\0') return false;
    int fd = open(device, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    int fd2 = isatty(fd) ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (fd2 < 0) {
      close(fd);
      return false;
    }
    t.in = fdopen(fd, "r");
    t.out = fdopen(fd2, "w");
    t.ownsFiles = true;
    if (t.in == nullptr || t.out == nullptr) {
      if (t.in) std::fclose(t.in); else close(fd);
      if (t.out) std::fclose(t.out); else close(fd2);
      t = Terminal();
      return false;
    }
  }
  t.inFd = fileno(t.in);
  t.outFd = fileno(t.out);
  return true;
}

void CloseTerminalFiles(Terminal& t) {
  if (t.ownsFiles) {
    std::fclose(t.in);
    std::fclose(t.out);
  }
  t = Terminal();
}

bool StartCurses(Terminal& t) {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') type = "xterm";
  if (tcgetattr(t.inFd, &gRestoreModes) != 0) return false;
  UseUtf8Characters();
  t.screen = newterm(type, t.out, t.in);
  if (t.screen == nullptr) return false;
  set_term(t.screen);
  char* cup = tigetstr(const_cast<char*>("cup"));
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {  // no cursor addressing
    endwin();
    delscreen(t.screen);
    t.screen = nullptr;
    return false;
  }
  gRestoreFd = t.outFd;
  gResetLength = 0;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) AppendResetString(cap);
  gModesChanged = 1;

  if (t.isStdio) {
    cbreak();  // Ctrl-C still interrupts a program run from this terminal
  } else {
    raw();  // not our controlling terminal: its control keys are keys
  }
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(kEscapeDelayMs);
  SetUpColours(t);
  erase();
  return true;
}

void Render(Terminal& t, bool force) {
  PcScreen& s = LocalScreen();
  if (!force && t.frameValid && s.changes == t.frameChanges && s.bells == t.frameBells) return;
  bool firstFrame = !t.frameValid;
  int rows = std::min(kScreenRows, LINES);
  int cols = std::min(kScreenCols, COLS);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      int i = r * kScreenCols + c;
      if (!t.frameValid || t.frame[i] != s.cells[i]) DrawCell(t, r, c, s.cells[i]);
    }
  }
  std::memcpy(t.frame, s.cells, sizeof(t.frame));
  t.frameValid = true;
  t.frameChanges = s.changes;
  if (s.bells > t.frameBells) beep();  // a reset screen starts counting again
  t.frameBells = s.bells;
  bool cursorShown = s.cursorVisible && s.row <= rows && s.col <= cols;
  if (cursorShown) wmove(stdscr, s.row - 1, s.col - 1);
  if (cursorShown != t.frameCursor || firstFrame) curs_set(cursorShown ? 1 : 0);
  t.frameCursor = cursorShown;
  wrefresh(stdscr);
}

// After a size change or the shell, the terminal shows something else: draw it all.
void Redraw(Terminal& t) {
  t.frameValid = false;
  clearok(curscr, TRUE);
  erase();
  Render(t, true);
}

std::string Extended(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

// PC scan codes of the Alt letters and digits.
int AltScanCode(wint_t ch) {
  static const char* const kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const int kRowStart[] = {16, 30, 44};
  if (ch >= 'A' && ch <= 'Z') ch = ch - 'A' + 'a';
  for (int r = 0; r < 3; ++r) {
    const char* hit = ch < 128 ? std::strchr(kRows[r], static_cast<int>(ch)) : nullptr;
    if (hit != nullptr && ch != 0) return kRowStart[r] + static_cast<int>(hit - kRows[r]);
  }
  if (ch >= '1' && ch <= '9') return 120 + static_cast<int>(ch - '1');
  if (ch == '0') return 129;
  return 0;
}

// A curses function key as a PC key; "" for keys the PC keyboard has no code for.
std::string FunctionKey(wint_t key) {
  if (key >= static_cast<wint_t>(KEY_F(1)) && key <= static_cast<wint_t>(KEY_F(10))) {
    return Extended(59 + static_cast<int>(key - KEY_F(1)));
  }
  switch (key) {
    case KEY_UP: return Extended(72);
    case KEY_DOWN: return Extended(80);
    case KEY_LEFT: return Extended(75);
    case KEY_RIGHT: return Extended(77);
    case KEY_HOME: case KEY_A1: case KEY_FIND: return Extended(71);
    case KEY_END: case KEY_C1: case KEY_SELECT: return Extended(79);
    case KEY_PPAGE: case KEY_A3: return Extended(73);
    case KEY_NPAGE: case KEY_C3: return Extended(81);
    case KEY_IC: return Extended(82);
    case KEY_DC: return Extended(83);
    case KEY_F(11): return Extended(133);
    case KEY_F(12): return Extended(134);
    case KEY_BACKSPACE: return "\b";
    case KEY_ENTER: return "\r";
    default: return "";
  }
}

// A typed character as a PC key.
std::string CharacterKey(wint_t ch) {
  if (ch == '\n' || ch == '\r') return "\r";
  if (ch == 127 || ch == '\b') return "\b";
  int byte = UnicodeToCp437(static_cast<char32_t>(ch));
  if (byte < 0) return "";
  return std::string(1, static_cast<char>(byte));
}

// Esc alone, or Esc and a letter or digit at once: the terminal's form of an Alt key.
std::string AfterEscape() {
  wint_t next = 0;
  int kind = wget_wch(stdscr, &next);
  if (kind == OK) {
    int scan = AltScanCode(next);
    if (scan != 0) return Extended(scan);
    unget_wch(static_cast<wchar_t>(next));
  } else if (kind == KEY_CODE_YES) {
    ungetch(static_cast<int>(next));
  }
  return "\x1b";
}

std::string TerminalKey(Terminal& t) {
  for (;;) {
    wint_t ch = 0;
    int kind = wget_wch(stdscr, &ch);
    if (kind == ERR) return "";
    if (kind == KEY_CODE_YES) {
      if (ch == static_cast<wint_t>(KEY_RESIZE)) {
        Redraw(t);
        continue;
      }
      std::string key = FunctionKey(ch);
      if (!key.empty()) return key;
      continue;  // a key the PC has no code for
    }
    if (ch == 0x1B) return AfterEscape();
    std::string key = CharacterKey(ch);
    if (!key.empty()) return key;
  }
}

std::string PopQueuedKey() {
  std::string& q = gConsole.queued;
  if (q.empty()) return "";
  size_t n = (q[0] == '\0' && q.size() >= 2) ? 2 : 1;
  std::string key = q.substr(0, n);
  q.erase(0, n);
  return key;
}

bool TerminalReady() { return gConsole.active && !gConsole.term.suspended && !gConsole.lost; }

// Sleeps until the terminal has input or `ms` pass (a signal ends it early); false when
// the terminal hung up. Called once the keys waiting were taken, so a hang-up means
// nothing more will come.
bool WaitForTerminal(int ms) {
  pollfd fd = {gConsole.term.inFd, POLLIN, 0};
  int n = ClockSleep({.fds = &fd, .count = 1, .maxMs = ms});
  if (n > 0 && (fd.revents & kBroken)) {
    gConsole.lost = true;
    return false;
  }
  return true;
}

bool Stopped(const ReadLineOptions& options) { return options.stop != nullptr && options.stop(); }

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

// One byte of piped standard input; false at its end or when `options` stop it (then
// asked whenever a signal or 200 ms pass without a byte).
bool ReadStdinByte(char& c, const ReadLineOptions& options) {
  for (;;) {
    if (options.stop != nullptr) {
      if (options.stop()) return false;
      pollfd fd = {STDIN_FILENO, POLLIN, 0};
      if (poll(&fd, 1, kKeyPollMs) <= 0) continue;
    }
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// A line of piped standard input (CR LF and bare LF both end it); false at its end.
bool ReadPipedLine(std::string& line, const ReadLineOptions& options) {
  char c;
  bool any = !line.empty();
  while (ReadStdinByte(c, options)) {
    any = true;
    if (c == '\n') break;
    if (c == '\r') continue;
    if (line.size() < kMaxLineLength) {
      line += c;
      ScreenWrite(LocalScreen(), std::string_view(&c, 1), false);
    }
  }
  if (any) ScreenWrite(LocalScreen(), "", true);
  return any && !Stopped(options);
}

void StopAtExit() { ConsoleStop(); }

// The shell's side of the fork: the console terminal as its standard descriptors.
[[noreturn]] void ExecShell(const Terminal& t) {
  if (!t.isStdio) {
    setsid();
    ioctl(t.inFd, TIOCSCTTY, 0);  // may fail when the terminal has a session; it still works
  }
  dup2(t.inFd, STDIN_FILENO);
  dup2(t.outFd, STDOUT_FILENO);
  dup2(t.outFd, STDERR_FILENO);
  closefrom(3);  // nothing of the door (the caller's line) reaches the shell
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const char* shell = std::getenv("SHELL");
  if (shell != nullptr && *shell != '\0') execl(shell, shell, static_cast<char*>(nullptr));
  execl("/bin/sh", "sh", static_cast<char*>(nullptr));
  _exit(127);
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
  if (gConsole.active) ConsoleStop();
  gConsole.options = options;
  gConsole.lost = false;
  Terminal& t = gConsole.term;
  if (!OpenTerminal(t, options)) return false;
  // Ours before ncurses starts, so that it leaves SIGINT and SIGTERM to us.
  InstallSignalHandlers();
  if (!StartCurses(t)) {
    RemoveSignalHandlers();
    CloseTerminalFiles(t);
    return false;
  }
  gConsole.active = true;
  if (!gConsole.atexitDone) {
    std::atexit(StopAtExit);
    gConsole.atexitDone = true;
  }
  Redraw(t);
  return true;
}

void ConsoleStop() {
  if (!gConsole.active) return;
  Terminal& t = gConsole.term;
  if (!t.suspended) endwin();
  delscreen(t.screen);
  gModesChanged = 0;
  RemoveSignalHandlers();
  CloseTerminalFiles(t);
  gConsole.active = false;
  gConsole.lost = false;
}

bool ConsoleHasTerminal() { return gConsole.active; }

void ConsoleRefresh() {
  if (TerminalReady()) Render(gConsole.term, false);
}

std::string ConsoleReadKey() {
  std::string key = PopQueuedKey();
  if (!key.empty() || !TerminalReady()) return key;
  Render(gConsole.term, false);
  return TerminalKey(gConsole.term);
}

bool ConsoleReadLine(std::string& line, const ReadLineOptions& options) {
  line.clear();
  while (!gConsole.queued.empty()) {
    if (EditLine(line, PopQueuedKey())) return true;
  }
  if (gConsole.active && !gConsole.term.suspended) {
    for (;;) {
      if (Stopped(options) || !TerminalReady()) return false;
      std::string key = ConsoleReadKey();
      if (!key.empty()) {
        if (EditLine(line, key)) return true;
        continue;
      }
      if (!WaitForTerminal(kKeyPollMs)) return false;
    }
  }
  if (gConsole.options.stdioIsCallerLine) return false;
  return ReadPipedLine(line, options);
}

void ConsoleWait(int seconds) {
  if (!PopQueuedKey().empty()) return;
  if (seconds <= 0) return;
  if (!TerminalReady()) {
    SleepSeconds(seconds);
    return;
  }
  int64_t deadline = SteadyMs() + int64_t{seconds} * 1000;
  for (;;) {
    if (!ConsoleReadKey().empty()) return;
    int64_t left = deadline - SteadyMs();
    if (left <= 0) return;
    if (!WaitForTerminal(static_cast<int>(std::min<int64_t>(left, kKeyPollMs)))) {
      ClockSleep({.maxMs = static_cast<int>(left)});  // hung-up terminal: just sleep
      return;
    }
  }
}

void ConsoleRunShell() {
  if (!TerminalReady()) return;
  Terminal& t = gConsole.term;
  def_prog_mode();
  endwin();
  t.suspended = true;

  // Like system(): the sysop's Ctrl-C in the shell must not end the door.
  struct sigaction ignore = {}, oldInt = {}, oldQuit = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  pid_t pid = fork();
  if (pid == 0) ExecShell(t);
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);

  reset_prog_mode();
  t.suspended = false;
  Redraw(t);
}

int ConsoleInputFd() { return TerminalReady() ? gConsole.term.inFd : -1; }

bool ConsoleLost() {
  if (gConsole.lost || !TerminalReady()) return gConsole.lost;
  pollfd fd = {gConsole.term.inFd, POLLIN, 0};
  if (poll(&fd, 1, 0) > 0 && (fd.revents & kBroken)) gConsole.lost = true;
  return gConsole.lost;
}

void ConsoleQueueKeys(const std::string& keys) { gConsole.queued += keys; }
