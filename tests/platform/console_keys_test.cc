// The local console on a real terminal (a pty named by LINTEL_CONSOLE): choosing the
// terminal, decoding its keys into PC keys, reading a line, and restoring its modes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "tests/temp_dir.h"

using namespace std::string_literals;

namespace {

// A pty pair; the test holds the master as the sysop's terminal.
struct Pty {
  // -1 stands for a descriptor that is not open.
  int master = -1;
  int slave = -1;
  std::string slaveName;

  Pty() {
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal. The slave can be
    // opened only after grantpt and unlockpt.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    slaveName = ptsname(master);
    // The test keeps its own slave descriptor, so the modes can still be read after the console
    // has stopped or the child using it has died.
    slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
    // Without this, Drain would block once it had read everything instead of ending.
    fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    close(slave);
    close(master);
  }
  void Type(const std::string& bytes) const {
    EXPECT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Takes what the program drew, so that its writes never block.
  std::string Drain() const {
    std::string drawn;
    char buf[4096];
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0) drawn.append(buf, n);
    return drawn;
  }
};

termios ModesOf(int fd) {
  termios t = {};
  tcgetattr(fd, &t);
  return t;
}

class ConsoleOnPty : public ::testing::Test {
 protected:
  // The variables have to be set before ConsoleStart, and TERM settles which byte sequences count
  // as keys. The last drain throws away the opening drawing, so a test sees only what it causes
  // itself.
  void SetUp() override {
    setenv("LINTEL_CONSOLE", pty.slaveName.c_str(), 1);
    setenv("TERM", "xterm", 1);
    ConsoleOptions options;
    options.stdioIsCallerLine = true;  // never this test's own terminal
    ASSERT_TRUE(ConsoleStart(options));
    ScreenReset(LocalScreen());
    pty.Drain();
  }
  void TearDown() override {
    ConsoleStop();
    unsetenv("LINTEL_CONSOLE");
  }

  // The next key, waiting for it up to a deadline.
  std::string NextKey() {
    // An empty string from ConsoleReadKey means no key yet. The poll is cut into slices of 50 ms
    // so that the key is asked for again even when no byte follows, as after a lone Esc. The text
    // for a timeout equals no expected key, so it fails the comparison.
    int64_t deadline = MonotonicMs() + 5000;
    while (MonotonicMs() < deadline) {
      pty.Drain();
      std::string key = ConsoleReadKey();
      if (!key.empty()) return key;
      pollfd fd = {ConsoleInputFd(), POLLIN, 0};
      poll(&fd, 1, 50);
    }
    return "timed out";
  }

  Pty pty;
};

TEST_F(ConsoleOnPty, TheNamedTerminalIsUsed) {
  EXPECT_TRUE(ConsoleHasTerminal());
  EXPECT_GE(ConsoleInputFd(), 0);
}

TEST_F(ConsoleOnPty, KeysBecomePcKeys) {
  struct Case {
    const char* name;
    std::string typed;
    std::string key;
  };
  // A key without a character is two bytes, a zero and a code, so up arrow is 0 and 'H'. The s
  // suffix keeps the zero, which would otherwise end the string. Literals such as "\x1b" "a" are
  // split because the hex escape would swallow the letter, and "\0\x31" is spelled so because
  // "\01" would be a single octal escape.
  const std::vector<Case> cases = {
      {"letter", "a", "a"},
      {"capital", "Q", "Q"},
      {"digit", "7", "7"},
      {"up arrow", "\x1bOA", "\0H"s},
      {"down arrow", "\x1bOB", "\0P"s},
      {"left arrow", "\x1bOD", "\0K"s},
      {"right arrow", "\x1bOC", "\0M"s},
      {"home", "\x1bOH", "\0G"s},
      {"end", "\x1bOF", "\0O"s},
      {"delete", "\x1b[3~", "\0S"s},
      {"F1", "\x1bOP", "\0;"s},
      {"F2", "\x1bOQ", "\0<"s},
      {"F3", "\x1bOR", "\0="s},
      {"F4", "\x1bOS", "\0>"s},
      {"F5", "\x1b[15~", "\0?"s},
      {"F6", "\x1b[17~", "\0@"s},
      {"F7", "\x1b[18~", "\0A"s},
      {"F8", "\x1b[19~", "\0B"s},
      {"F9", "\x1b[20~", "\0C"s},
      {"F10", "\x1b[21~", "\0D"s},
      {"Alt-X", "\x1bx", "\0-"s},
      {"Alt-N", "\x1bn", "\0\x31"s},
      {"Alt-Q", "\x1bq", "\0\x10"s},
      {"Alt-A", "\x1b" "a", "\0\x1e"s},
      {"Alt-M", "\x1bm", "\0\x32"s},
      {"Alt-Z capital", "\x1bZ", "\0\x2c"s},
      {"Alt-1", "\x1b" "1", "\0\x78"s},
      {"Alt-0", "\x1b" "0", "\0\x81"s},
      {"Esc alone", "\x1b", "\x1b"},
      {"Enter", "\r", "\r"},
      {"Backspace as DEL", "\x7f", "\b"},
      {"Backspace as Ctrl-H", "\b", "\b"},
      {"Tab", "\t", "\t"},
      {"CP437 letter typed as UTF-8", "\xc3\xa9", "\x82"},
      {"box line typed as UTF-8", "\xe2\x94\x80", "\xc4"},
  };
  // The cases share one console, so a byte left over from one would spoil the next; the second
  // read catches that at the case that caused it.
  for (const Case& c : cases) {
    pty.Type(c.typed);
    EXPECT_EQ(NextKey(), c.key) << c.name;
    EXPECT_EQ(ConsoleReadKey(), "") << c.name << ": one key, nothing left over";
  }
}

TEST_F(ConsoleOnPty, CharacterOutsideThePcSetIsSkipped) {
  // All three bytes of the sign must be dropped together, or a stray one would arrive before the
  // b.
  pty.Type("\xe2\x82\xac" "b");  // the euro sign has no CP437 code
  EXPECT_EQ(NextKey(), "b");
}

TEST_F(ConsoleOnPty, EscFollowedByAnArrowIsTwoKeys) {
  // The first Esc must not be taken as the Alt prefix of what follows, nor may it break up the
  // arrow's sequence.
  pty.Type("\x1b\x1bOA");
  EXPECT_EQ(NextKey(), "\x1b");
  EXPECT_EQ(NextKey(), "\0H"s);
}

TEST_F(ConsoleOnPty, QueuedKeysComeFirst) {
  // The t is typed first and still comes second.
  pty.Type("t");
  ConsoleQueueKeys("q");
  EXPECT_EQ(NextKey(), "q");
  EXPECT_EQ(NextKey(), "t");
}

TEST_F(ConsoleOnPty, ReadLineEditsAndEchoes) {
  ScreenWrite(LocalScreen(), "Name: ", false);
  // The two DELs cut "Ann" down to "A", the l makes "Al", the up arrow adds nothing, and "ice"
  // completes the name before Enter.
  pty.Type("Ann\x7f\x7fl\x1bOAice\r");
  std::string line;
  ASSERT_TRUE(ConsoleReadLine(line));
  EXPECT_EQ(line, "Alice");
  // Prompt and name take 6 + 5 = 11 columns; the twelfth must be blank, so the arrow left no mark.
  // Enter then moves the cursor to row 2.
  EXPECT_EQ(ScreenRowText(LocalScreen(), 1).substr(0, 12), "Name: Alice ");
  EXPECT_EQ(LocalScreen().row, 2);
}

TEST_F(ConsoleOnPty, ReadLineEndsWhenTheTerminalHangsUp) {
  // No Enter is typed, so only the hangup can end the line.
  pty.Type("partial");
  close(pty.master);
  // Keeps the destructor from closing a number that may by then belong to another descriptor.
  pty.master = -1;
  std::string line;
  EXPECT_FALSE(ConsoleReadLine(line));
}

TEST_F(ConsoleOnPty, WaitEndsEarlyOnAKeyAndTakesIt) {
  pty.Type("k");
  int64_t start = MonotonicMs();
  ConsoleWait(30);
  // The limit lies well under the full 30 seconds but leaves a slow machine plenty of room.
  EXPECT_LT(MonotonicMs() - start, 25000) << "the key ended the wait";
  pty.Type("z");
  EXPECT_EQ(NextKey(), "z") << "the key that ended the wait was taken";
}

TEST_F(ConsoleOnPty, RefreshDrawsOnlyWhatChanged) {
  // The first refresh brings the terminal up to date, so the second has no difference to draw.
  ConsoleRefresh();
  pty.Drain();
  ConsoleRefresh();
  EXPECT_EQ(pty.Drain(), "") << "nothing changed, nothing drawn";
  // 0xC4 is the horizontal line in CP437, U+2500, which is the three bytes e2 94 80 in UTF-8. The
  // size limit leaves room for cursor and colour sequences around it.
  ScreenWriteCell(LocalScreen(), 12, 40, 0xC4, 0x07);
  ConsoleRefresh();
  std::string drawn = pty.Drain();
  EXPECT_NE(drawn.find("\xe2\x94\x80"), std::string::npos) << "the line glyph in UTF-8";
  EXPECT_LT(drawn.size(), 40u) << "one cell, not the screen";
}

TEST_F(ConsoleOnPty, RefreshPlacesTheCursorAndRingsTheBell) {
  ScreenSetCursor(LocalScreen(), 7, 33);
  ScreenBell(LocalScreen());
  ConsoleRefresh();
  std::string drawn = pty.Drain();
  // The sequence gives row, then column, both counted from 1.
  EXPECT_NE(drawn.find("\x1b[7;33H"), std::string::npos);
  EXPECT_NE(drawn.find('\a'), std::string::npos);
}

TEST_F(ConsoleOnPty, ShellGetsTheConsoleTerminalAndNothingElse) {
  TempDir dir;
  std::string script = dir.path + "/shell.sh";
  std::string report = dir.path + "/report";
  {
    std::ofstream out(script);
    // The -t tests run before the braces send output to the report; inside them descriptor 1 would
    // be the file. tty names the terminal on standard input, and $$ lists the descriptors of the
    // script's shell, not those of ls.
    out << "#!/bin/sh\n"
        << "t=no; [ -t 0 ] && [ -t 1 ] && [ -t 2 ] && t=all-tty\n"
        << "{ tty; echo $t; ls /proc/$$/fd; } > " << report << "\n";
  }
  chmod(script.c_str(), 0755);
  // Like the caller's line: open in the door, not for the shell.
  int devNull = open("/dev/null", O_RDONLY);
  // Duplicates to 40 or above, clear of the low numbers the script opens itself. F_DUPFD leaves
  // close-on-exec off, so the descriptor would be inherited unless the console closes it for the
  // shell.
  int stray = fcntl(devNull, F_DUPFD, 40);
  close(devNull);
  ASSERT_GE(stray, 40);
  setenv("SHELL", script.c_str(), 1);
  ScreenWrite(LocalScreen(), "before the shell", false);
  ConsoleRunShell();
  close(stray);
  unsetenv("SHELL");

  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 2u) << text.str();
  EXPECT_EQ(lines[0], pty.slaveName);
  EXPECT_EQ(lines[1], "all-tty");
  // From the third line on, each line is one descriptor number.
  for (size_t i = 2; i < lines.size(); ++i) {
    EXPECT_NE(std::stoi(lines[i]), stray) << "the door's descriptor reached the shell";
  }
  // Two lines of terminal checks and at least three descriptors; a shorter report would let the
  // loop above pass without having looked at anything.
  EXPECT_GE(lines.size(), 5u) << "descriptors 0, 1 and 2 are listed";
  EXPECT_FALSE(ModesOf(pty.slave).c_lflag & ICANON) << "the console's modes are back";
  EXPECT_NE(pty.Drain().find("before the shell"), std::string::npos) << "the screen is drawn again";
}

TEST(ConsoleTerminalChoice, CallersLineWithoutConsoleVariableHasNoTerminal) {
  Pty pty;
  setenv("LINTEL_CONSOLE", pty.slaveName.c_str(), 1);
  ConsoleOptions options;
  options.stdioIsCallerLine = true;
  // First the variable names a good terminal but the option forbids its use; then the option
  // allows it but the variable is gone. Either alone leaves the console without a terminal.
  options.allowConsoleEnv = false;
  EXPECT_FALSE(ConsoleStart(options));
  EXPECT_FALSE(ConsoleHasTerminal());
  EXPECT_EQ(ConsoleInputFd(), -1);
  unsetenv("LINTEL_CONSOLE");
  options.allowConsoleEnv = true;
  EXPECT_FALSE(ConsoleStart(options)) << "no variable, no terminal";
  ConsoleStop();
}

TEST(ConsoleTerminalChoice, ConsoleVariableNamingNoTerminalIsIgnored) {
  // The first path cannot be opened; the second opens but is no terminal.
  for (const char* path : {"/nonexistent/tty", "/dev/null"}) {
    setenv("LINTEL_CONSOLE", path, 1);
    ConsoleOptions options;
    options.stdioIsCallerLine = true;
    EXPECT_FALSE(ConsoleStart(options)) << path;
    ConsoleStop();
  }
  unsetenv("LINTEL_CONSOLE");
}

TEST(ConsoleModes, StopRestoresTheTerminalModes) {
  Pty pty;
  termios before = ModesOf(pty.slave);
  // If line mode were off from the start, finding it unchanged at the end would prove nothing.
  ASSERT_TRUE(before.c_lflag & ICANON);
  setenv("LINTEL_CONSOLE", pty.slaveName.c_str(), 1);
  setenv("TERM", "xterm", 1);
  ConsoleOptions options;
  options.stdioIsCallerLine = true;
  ASSERT_TRUE(ConsoleStart(options));
  pty.Drain();
  EXPECT_FALSE(ModesOf(pty.slave).c_lflag & ICANON) << "keys come one at a time";
  EXPECT_FALSE(ModesOf(pty.slave).c_lflag & ECHO);
  ConsoleStop();
  termios after = ModesOf(pty.slave);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  unsetenv("LINTEL_CONSOLE");
}

// A child process takes the console and dies of `sig`; the terminal's modes must be back.
void ExpectModesRestoredOnSignal(int sig) {
  // The signal has to kill a process, so a forked child takes it while the parent keeps the pty
  // and compares the modes. The child leaves through _exit, which runs none of the exit handlers
  // it inherited from the test. Its codes are 3 for a console that did not start, 4 for a signal
  // that did not kill, and 5 for a signal that already has a handler.
  Pty pty;
  termios before = ModesOf(pty.slave);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    struct sigaction current = {};
    sigaction(sig, nullptr, &current);
    if (current.sa_handler != SIG_DFL) _exit(5);  // a sanitizer's handler owns this signal
    setenv("LINTEL_CONSOLE", pty.slaveName.c_str(), 1);
    setenv("TERM", "xterm", 1);
    ConsoleOptions options;
    options.stdioIsCallerLine = true;
    if (!ConsoleStart(options)) _exit(3);
    raise(sig);
    _exit(4);
  }
  int status = 0;
  // WNOHANG lets draining and waiting take turns; a plain wait could hang with the child blocked
  // on a full terminal.
  for (;;) {  // drain the child's drawing until it is gone
    pty.Drain();
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    usleep(10000);
  }
  // With a handler already in place there is nothing to judge, so this signal is passed over.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 5) return;
  ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << ", exit " << WEXITSTATUS(status);
  // Restoring the modes must not swallow the signal: the child still has to die of the one it
  // raised.
  EXPECT_EQ(WTERMSIG(status), sig);
  termios after = ModesOf(pty.slave);
  EXPECT_EQ(after.c_lflag, before.c_lflag) << "signal " << sig;
  EXPECT_EQ(after.c_iflag, before.c_iflag) << "signal " << sig;
}

TEST(ConsoleModes, FatalSignalsRestoreTheTerminalModes) {
  // Each signal gets a pty and a child of its own, so no round starts from modes another left
  // behind.
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) ExpectModesRestoredOnSignal(sig);
}

}  // namespace
