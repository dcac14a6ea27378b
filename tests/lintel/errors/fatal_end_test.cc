/*
 * Checks the single line a door writes to standard error when it cannot go on. FatalEndLine words
 * it from a story (what failed, which file, why), an error number and whether the failure was
 * logged. NoteFatalEnd keeps the cause in the door state until that is reset, and TellFailuresAs
 * adds a story to failures thrown by the step it runs. The child tests follow the whole path from
 * a failing body to the text on standard error.
 */
#include "lintel/errors/fatal_end.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "lintel/state/door_state.h"
#include "lintel/errors/error_trap.h"
#include "platform/errors.h"
#include "tests/trap_child.h"

namespace {

const ClockTime kStart{2024, 3, 4, 10, 20, 30};

TEST(FatalEndLine, LeavesOutWhatIsNotKnown) {
  struct {
    FatalEnd end;
    // Empty parts take their punctuation with them: without a file the colon follows the first
    // part directly, and with neither part the reason stands alone. Number 0 drops "(error n)",
    // and an unlogged end drops the mention of the log.
    const char* line;
  } cases[] = {
      {{{"cannot read the drop file", "NODE1/DOOR.SYS", "File not found"}, 53, true},
       "raffle: cannot read the drop file NODE1/DOOR.SYS: File not found (error 53); logged in LINTEL.ERR\n"},
      {{{"cannot read the drop file", "NODE1/DOOR.SYS", "File not found"}, 53, false},
       "raffle: cannot read the drop file NODE1/DOOR.SYS: File not found (error 53)\n"},
      {{{"the raffle cannot open", "", "sold.dat line 4: name without its closing quote"}, 13, true},
       "raffle: the raffle cannot open: sold.dat line 4: name without its closing quote (error 13); logged in "
       "LINTEL.ERR\n"},
      {{{"", "", "cannot open COM1 (/dev/ttyS0): No such file or directory"}, 53, true},
       "raffle: cannot open COM1 (/dev/ttyS0): No such file or directory (error 53); logged in LINTEL.ERR\n"},
      {{{"", "", "no door configuration file was named"}, 0, false},
       "raffle: no door configuration file was named\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(FatalEndLine("raffle", c.end), c.line);
}

TEST(FatalEnd, TheFirstNotedIsTheCause) {
  // A noted end outlives the call that noted it, so one left by an earlier test would otherwise
  // count as the first.
  ResetDoorState();
  EXPECT_FALSE(PendingFatalEnd().has_value());
  NoteFatalEnd({.story = {.reason = "first"}, .number = 53});
  // The later note is dropped as a whole: neither its reason nor its 70 replaces what the first
  // one set.
  NoteFatalEnd({.story = {.reason = "second"}, .number = 70});
  ASSERT_TRUE(PendingFatalEnd().has_value());
  EXPECT_EQ(PendingFatalEnd()->story.reason, "first");
  EXPECT_EQ(PendingFatalEnd()->number, 53);
  ResetDoorState();
  EXPECT_FALSE(PendingFatalEnd().has_value());
}

TEST(TellFailuresAs, GivesAStoryToFailuresWithoutOne) {
  auto caught = [](const std::function<void()>& step) {
    try {
      TellFailuresAs({.what = "cannot read the drop file", .file = "NODE1/DOOR.SYS"}, step);
    } catch (const ToolkitError& e) {
      return e;
    }
    return ToolkitError{};
  };
  // A failure without a story takes what and file from the wrapper, and its reason from the text
  // for number 62.
  ToolkitError bare = caught([] { RaiseError(62, 30); });
  EXPECT_EQ(bare.number, 62);
  EXPECT_EQ(bare.location, 30);
  EXPECT_EQ(bare.story.what, "cannot read the drop file");
  EXPECT_EQ(bare.story.file, "NODE1/DOOR.SYS");
  EXPECT_EQ(bare.story.reason, "Input Past End");

  // A story given where the error was raised is kept; the wrapper's drop file does not replace
  // PCBOARD.DAT.
  ToolkitError own = caught([] { RaiseError(53, 51, {.what = "cannot read the BBS file", .file = "PCBOARD.DAT"}); });
  EXPECT_EQ(own.story.what, "cannot read the BBS file");
  EXPECT_EQ(own.story.file, "PCBOARD.DAT");

  // The path in the platform error wins over the wrapper's file. EACCES gives number 70, and the
  // reason is the text for 70, not the error's message.
  ToolkitError platform = caught([] { throw PlatformError{EACCES, "node1/door.sys", "node1/door.sys: cannot x"}; });
  EXPECT_EQ(platform.number, 70);
  EXPECT_EQ(platform.location, 0);
  EXPECT_EQ(platform.story.file, "node1/door.sys");
  EXPECT_EQ(platform.story.reason, "Permission denied");

  // With no path the wrapper's file is used. The code 68 stands although errno is 0, and here the
  // reason is the error's own message.
  ToolkitError coded = caught([] { throw PlatformError{0, "", "cannot open COM16: Device unavailable", 68}; });
  EXPECT_EQ(coded.number, 68);
  EXPECT_EQ(coded.story.file, "NODE1/DOOR.SYS");
  EXPECT_EQ(coded.story.reason, "cannot open COM16: Device unavailable");
}

// The door's end in a child whose standard error is a file of the door directory.
class FatalEndChild : public DoorDirTest {
 protected:
  // Returns what the child wrote to standard error while running the body, with the words as the
  // door's command line. The redirection is made in the child's setup step, so it is in place
  // before the body starts and leaves the test's own standard error alone.
  std::string StandardError(const std::vector<std::string>& words, const std::function<void()>& body) {
    std::filesystem::path err = dir / "stderr";
    RunTrapChild(
        dir, kStart,
        [&] {
          // O_TRUNC empties the file left by the previous call, since one test calls this several
          // times in the same directory.
          int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
          dup2(fd, STDERR_FILENO);
          // After dup2 standard error refers to the same open file, so this descriptor is no
          // longer needed.
          close(fd);
          gDoor.ProgramName = "raffle";
          gDoor.Command = ParseDoorCommand(words);
          ConsoleQueueKeys(" ");  // ends the error screen's wait
        },
        body);
    return ReadWholeFile(err);
  }
};

// Failures that reach the trap without a story still get a reason: the text for the number, the
// platform error's message without its path, or the exception's what() behind a general opening.
TEST_F(FatalEndChild, EveryWayOfEndingTellsOneLine) {
  struct {
    const char* name;
    std::function<void()> body;
    const char* told;
  } cases[] = {
      {"a toolkit error with its story",
       [] { RaiseError(53, 10, {.what = "cannot read the door configuration file", .file = "x.cfg"}); },
       "raffle: cannot read the door configuration file x.cfg: File not found (error 53); logged in LINTEL.ERR\n"},
      {"a toolkit error alone", [] { RaiseError(63, 52); },
       "raffle: Bad record number (error 63); logged in LINTEL.ERR\n"},
      {"a platform error", [] { throw PlatformError{EIO, "/dev/ttyS0", "cannot set up COM1: Input/output error"}; },
       "raffle: cannot set up COM1: Input/output error (error 57); logged in LINTEL.ERR\n"},
      {"a fault of the program", [] { throw std::out_of_range("vector index"); },
       "raffle: ended by an unexpected failure: vector index (error 5); logged in LINTEL.ERR\n"},
      {"a quiet end after a noted one",
       [] {
         // No number is given, so the line has neither an error number nor a mention of the log.
         // The note alone brings the line out: the same quiet end without one, in the last case,
         // tells nothing.
         NoteFatalEnd({.story = {.reason = "no door configuration file was named"}});
         EndDoorProgram(0);
       },
       "raffle: no door configuration file was named\n"},
      {"a normal end", [] { EndDoorProgram(0); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StandardError({"RAFFLE.CFG"}, c.body), c.told);
  }
}

TEST_F(FatalEndChild, NothingWhereStandardErrorIsTheCaller) {
  // The same failure serves both runs, so only the command words can make the difference.
  auto fails = [] { RaiseError(53, 10, {.what = "cannot read", .file = "x.cfg"}); };
  EXPECT_EQ(StandardError({"RAFFLE.CFG", "/FD"}, fails), "");
  // A local run's standard input and output are not the caller's, even with /FD.
  EXPECT_EQ(StandardError({"LOCAL", "/FD"}, fails), "raffle: cannot read x.cfg: File not found (error 53); logged in "
                                                "LINTEL.ERR\n");
}

}  // namespace
