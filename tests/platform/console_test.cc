// The local console without a terminal: the screen in memory, queued keys, piped lines.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "tests/fake_clock.h"

using namespace std::string_literals;

namespace {

// Every test runs without a terminal, even when the test binary itself runs in one.
class ConsoleNoTerminal : public ::testing::Test {
 protected:
  // The key queue and the local screen belong to the whole process, so whatever an earlier test
  // left in them is drained and reset here. ConsoleStart must return false, because standard input
  // counts as the caller's line and the environment may not supply a console.
  void SetUp() override {
    ConsoleOptions options;
    options.stdioIsCallerLine = true;
    options.allowConsoleEnv = false;
    EXPECT_FALSE(ConsoleStart(options));
    while (!ConsoleReadKey().empty()) {
    }
    ScreenReset(LocalScreen());
  }
  // Runs after a failed assertion too, so neither stray keys nor a faked time reach the next test.
  void TearDown() override {
    while (!ConsoleReadKey().empty()) {
    }
    ConsoleStop();
    ClearFakeClock();
  }
};

TEST_F(ConsoleNoTerminal, NoTerminalMeansNoDescriptorAndNoShell) {
  EXPECT_FALSE(ConsoleHasTerminal());
  EXPECT_EQ(ConsoleInputFd(), -1);
  ScreenWrite(LocalScreen(), "kept", false);
  // With no terminal both calls must simply return and leave the screen in memory as it was
  // written.
  ConsoleRunShell();
  ConsoleRefresh();
  EXPECT_EQ(ScreenRowText(LocalScreen(), 1).substr(0, 4), "kept");
}

TEST_F(ConsoleNoTerminal, LocalScreenIsOneScreen) {
  ScreenWrite(LocalScreen(), "x", false);
  EXPECT_EQ(&LocalScreen(), &LocalScreen());
  // Columns count from 1, so one character written at column 1 leaves the cursor at column 2.
  EXPECT_EQ(LocalScreen().col, 2);
}

TEST_F(ConsoleNoTerminal, QueuedKeysComeOneAtATime) {
  // Seven bytes make five keys, since an extended key is a NUL and a code that must come out
  // together. The s suffix keeps the NULs, where a plain literal would end at the first one.
  ConsoleQueueKeys("a\0H\r"s + "\0-"s + "\x1b");
  EXPECT_EQ(ConsoleReadKey(), "a");
  EXPECT_EQ(ConsoleReadKey(), "\0H"s);
  EXPECT_EQ(ConsoleReadKey(), "\r");
  EXPECT_EQ(ConsoleReadKey(), "\0-"s);
  EXPECT_EQ(ConsoleReadKey(), "\x1b");
  EXPECT_EQ(ConsoleReadKey(), "");
}

TEST_F(ConsoleNoTerminal, ReadLineFromQueuedKeysEditsAndEchoes) {
  ScreenSetCursor(LocalScreen(), 3, 5);
  // Two backspaces cut "Jonn" to "Jo", "hn" makes it "John", and the extended key adds nothing to
  // the line.
  ConsoleQueueKeys("Jonn\b\bhn\0K"s + " Doe\rrest");
  std::string line;
  ASSERT_TRUE(ConsoleReadLine(line));
  EXPECT_EQ(line, "John Doe");
  // Input starts at column 5, so the row reads four blanks, eight letters and two blanks.
  EXPECT_EQ(ScreenRowText(LocalScreen(), 3).substr(0, 14), "    John Doe  ");
  EXPECT_EQ(LocalScreen().row, 4) << "Enter ends the line";
  EXPECT_EQ(LocalScreen().col, 1);
  EXPECT_EQ(ConsoleReadKey(), "r") << "keys after Enter stay queued";
}

TEST_F(ConsoleNoTerminal, ReadLineBackspaceOnEmptyLineErasesNothing) {
  ScreenWrite(LocalScreen(), "Name: ", false);
  // Both backspaces meet an empty line and must not eat into the six characters of the prompt.
  ConsoleQueueKeys("\b\bA\r");
  std::string line;
  ASSERT_TRUE(ConsoleReadLine(line));
  EXPECT_EQ(line, "A");
  EXPECT_EQ(ScreenRowText(LocalScreen(), 1).substr(0, 8), "Name: A ");
}

TEST_F(ConsoleNoTerminal, ReadLineCapsItsLength) {
  // The 45 characters past the limit of 255 are dropped, but Enter is still taken and ends the
  // line.
  ConsoleQueueKeys(std::string(300, 'x') + "\r");
  std::string line;
  ASSERT_TRUE(ConsoleReadLine(line));
  EXPECT_EQ(line, std::string(255, 'x'));
}

TEST_F(ConsoleNoTerminal, ReadLineOnTheCallersLineEndsWithoutKeys) {
  // The old value shows that a failed read clears the caller's string.
  std::string line = "old";
  EXPECT_FALSE(ConsoleReadLine(line));
  EXPECT_EQ(line, "");
  ConsoleQueueKeys("half");
  EXPECT_FALSE(ConsoleReadLine(line)) << "a line without Enter is not an answer";
}

// Standard input replaced by a pipe for the length of a test.
struct PipedStdin {
  int saved = -1;
  explicit PipedStdin(const std::string& text) {
    int fds[2];
    // The text is written before anyone reads, so it must fit in the pipe's buffer. Closing the
    // write end makes the reader see the end of input after the text.
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fds[1]);
    saved = dup(STDIN_FILENO);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
  }
  ~PipedStdin() {
    dup2(saved, STDIN_FILENO);
    close(saved);
  }
};

TEST_F(ConsoleNoTerminal, ReadLineFromPipedInput) {
  // SetUp declared standard input the caller's line. The console is started afresh, after the pipe
  // is in place, so that it reads the pipe.
  ConsoleStop();
  ConsoleOptions options;
  options.allowConsoleEnv = false;
  PipedStdin in("first\r\nsecond\nlast");
  ASSERT_FALSE(ConsoleStart(options));  // a pipe is no terminal
  std::string line;
  ASSERT_TRUE(ConsoleReadLine(line));
  EXPECT_EQ(line, "first");
  ASSERT_TRUE(ConsoleReadLine(line));
  EXPECT_EQ(line, "second");
  // The end of input completes a last line that has no line feed; only the next read fails.
  ASSERT_TRUE(ConsoleReadLine(line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(ConsoleReadLine(line));
  EXPECT_EQ(line, "");
  EXPECT_EQ(ScreenRowText(LocalScreen(), 2).substr(0, 7), "second ");
}

bool Never() { return false; }
bool Always() { return true; }

TEST_F(ConsoleNoTerminal, ReadLineGivesWayWhenItsStopSaysSo) {
  ConsoleStop();
  ConsoleOptions options;
  options.allowConsoleEnv = false;
  // Set up by hand and not with PipedStdin, because the write end has to stay open past the second
  // read.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "typed\n", 6), 6);
  int saved = dup(STDIN_FILENO);
  dup2(fds[0], STDIN_FILENO);
  close(fds[0]);
  ASSERT_FALSE(ConsoleStart(options));
  std::string line;
  ASSERT_TRUE(ConsoleReadLine(line, {.stop = Never}));
  EXPECT_EQ(line, "typed");
  // The pipe stays open with nothing in it: without its stop the read would wait for ever.
  EXPECT_FALSE(ConsoleReadLine(line, {.stop = Always}));
  EXPECT_EQ(line, "");
  close(fds[1]);
  dup2(saved, STDIN_FILENO);
  close(saved);
}

TEST_F(ConsoleNoTerminal, QueuedKeysComeBeforePipedInput) {
  ConsoleStop();
  ConsoleOptions options;
  options.allowConsoleEnv = false;
  PipedStdin in("piped\n");
  ConsoleStart(options);
  // No Enter is queued, so the line goes on from the pipe: "qu" and then "piped".
  ConsoleQueueKeys("qu");
  std::string line;
  ASSERT_TRUE(ConsoleReadLine(line));
  EXPECT_EQ(line, "qupiped");
}

TEST_F(ConsoleNoTerminal, WaitSleepsTheWholeTime) {
  SetFakeClock({2024, 5, 6, 10, 0, 0});
  ConsoleWait(2);
  EXPECT_EQ(SecondOfDay(Now()), 10 * 3600 + 2);
}

TEST_F(ConsoleNoTerminal, WaitEndsEarlyOnAKeyAndTakesIt) {
  SetFakeClock({2024, 5, 6, 10, 0, 0});
  // The wait takes the whole two-byte key and leaves "z", and the clock still stands at 36000
  // seconds.
  ConsoleQueueKeys("\0;"s + "z");
  ConsoleWait(2);
  EXPECT_EQ(SecondOfDay(Now()), 10 * 3600);
  EXPECT_EQ(ConsoleReadKey(), "z");
}

}  // namespace
