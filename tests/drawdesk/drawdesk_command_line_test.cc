// drawdesk's command line: every form it takes and every word it refuses.
#include "drawdesk/command_line.h"

#include <gtest/gtest.h>

#include "common/version.h"

namespace {

using W = std::vector<std::string>;

// Whole commands are compared, so an error text or league words left in a good command fail the
// test as much as a wrong action does.
DeskCommand Act(DeskAction action, std::string dir = "") { return {.action = action, .dir = dir, .error = "", .leagueWords = {}}; }
// A usage error carries no directory, even when a good --dir came before the fault, as in --dir a
// --dir b.
DeskCommand Wrong(std::string error) { return {.action = DeskAction::kUsageError, .dir = "", .error = error, .leagueWords = {}}; }

}  // namespace

TEST(DeskCommandLine, EveryForm) {
  // No words at all mean the menu, and --dir alone keeps it. The option may stand before or after
  // the command, with its value as the next word or behind '='.
  struct {
    W words;
    DeskCommand expected;
  } cases[] = {
      {{}, Act(DeskAction::kMenu)},
      {{"draw"}, Act(DeskAction::kDraw)},
      {{"reset"}, Act(DeskAction::kReset)},
      {{"status"}, Act(DeskAction::kStatus)},
      {{"page"}, Act(DeskAction::kPage)},
      {{"--dir", "/bbs/doors/raffle"}, Act(DeskAction::kMenu, "/bbs/doors/raffle")},
      {{"--dir", "/bbs/raffle", "draw"}, Act(DeskAction::kDraw, "/bbs/raffle")},
      {{"status", "--dir", "door dir"}, Act(DeskAction::kStatus, "door dir")},
      {{"--dir=/bbs/raffle", "reset"}, Act(DeskAction::kReset, "/bbs/raffle")},
      {{"reset", "--dir=x"}, Act(DeskAction::kReset, "x")},
      // The word after --dir is the directory, whatever it looks like.
      {{"--dir", "-odd"}, Act(DeskAction::kMenu, "-odd")},
      {{"--dir", "draw", "status"}, Act(DeskAction::kStatus, "draw")},
      {{"--dir", "--help"}, Act(DeskAction::kMenu, "--help")},
      {{"--help"}, Act(DeskAction::kHelp)},
      {{"-h"}, Act(DeskAction::kHelp)},
      {{"--version"}, Act(DeskAction::kVersion)},
      // Help and version win over the rest, wrong words included; the first one counts.
      {{"draw", "--help"}, Act(DeskAction::kHelp)},
      {{"drwa", "-h"}, Act(DeskAction::kHelp)},
      {{"--dir", "x", "--version", "--help"}, Act(DeskAction::kVersion)},
      {{"--bogus", "--version"}, Act(DeskAction::kVersion)},
  };
  for (const auto& c : cases) {
    // A vector has no << of its own, so PrintToString names the failing case.
    EXPECT_EQ(ParseDeskCommand(c.words), c.expected) << ::testing::PrintToString(c.words);
  }
}

TEST(DeskCommandLine, WrongWordsAreUsageErrors) {
  // Commands are matched with their case, so DRAW is unknown. A word that starts with '-' is
  // reported as an option, except a lone '-', which counts as a command just as the empty word
  // does. Repeating --dir or a command is refused even when both times say the same.
  struct {
    W words;
    std::string error;
  } cases[] = {
      {{"drwa"}, "unknown command 'drwa'"},
      {{"DRAW"}, "unknown command 'DRAW'"},
      {{"draw", "now"}, "unknown command 'now'"},
      {{""}, "unknown command ''"},
      {{"-"}, "unknown command '-'"},
      {{"--force", "draw"}, "unknown option '--force'"},
      {{"-d", "x"}, "unknown option '-d'"},
      {{"--directory=x"}, "unknown option '--directory=x'"},
      {{"--dir"}, "--dir needs a directory"},
      {{"draw", "--dir"}, "--dir needs a directory"},
      {{"--dir="}, "--dir needs a directory"},
      {{"--dir", ""}, "--dir needs a directory"},
      {{"--dir", "a", "--dir", "b"}, "--dir given twice"},
      {{"--dir=a", "draw", "--dir=a"}, "--dir given twice"},
      {{"draw", "reset"}, "one command at a time, not both draw and reset"},
      {{"status", "status"}, "one command at a time, not both status and status"},
      // The first fault is the one told.
      {{"drwa", "--force"}, "unknown command 'drwa'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseDeskCommand(c.words), Wrong(c.error)) << ::testing::PrintToString(c.words);
  }
}

TEST(DeskCommandLine, Texts) {
  EXPECT_EQ(DeskVersionText(), std::string("drawdesk (Brindle Raffle) ") + kReleaseVersion + "\n");
  EXPECT_EQ(DeskUsageErrorText("unknown command 'drwa'"),
            "drawdesk: unknown command 'drwa'\n"
            "Usage: drawdesk [--dir DIR] [draw | reset | status | page]\n"
            "Run 'drawdesk --help' for more.\n");
  std::string usage = DeskUsageText();
  EXPECT_TRUE(usage.starts_with("Usage: drawdesk [--dir DIR] [draw | reset | status | page]\n"));
  // The line end before each entry ties the match to the start of a line, and the texts behind
  // most entries can change without touching this test.
  for (const char* part : {"\n  draw ", "\n  reset ", "\n  status ", "\n  --dir DIR ", "\n  -h, --help ",
                           "\n  --version ", "\n  0  done\n", "\n  1  ", "\n  2  no draw", "\n  TERM ",
                           "\n  LINTEL_CLOCK_START "}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  // Fits a terminal of 80 columns (the last line ends with a line end too).
  size_t start = 0;
  // Each round measures one line without its line end, and 79 leaves the last column free.
  for (size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
  }
  // start ends one past the last line end, so equality shows that no unmeasured text follows it.
  EXPECT_EQ(start, usage.size());
}
