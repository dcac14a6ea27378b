// drawdesk's command line: no words opens the menu; one command (draw, reset, status, page)
// runs it without a question; --dir DIR (or --dir=DIR), before or after the command,
// works in another door directory; -h/--help and --version print and end. Pure: the
// words in, what to do out.
#pragma once

#include <string>
#include <vector>

enum class DeskAction {
  kMenu,
  kDraw,
  kReset,
  kStatus,
  kPage,
  kLeague,  // drawdesk league ...: the words after "league" in leagueWords
  kHelp,
  kVersion,
  kUsageError,
};

struct DeskCommand {
  DeskAction action = DeskAction::kMenu;
  std::string dir;    // the door directory of --dir; empty for the working directory
  std::string error;  // kUsageError: what is wrong, e.g. "unknown command 'drwa'"
  std::vector<std::string> leagueWords;  // kLeague: the league command and its values

  bool operator==(const DeskCommand&) const = default;
};

// The words after the program's name. Help or version anywhere (except as the value of
// --dir) wins over the rest; otherwise the first word that does not fit is the error.
// Commands are lower-case words; any other word is an unknown command or option.
DeskCommand ParseDeskCommand(const std::vector<std::string>& words);

// --help's text (ends with a line end).
std::string DeskUsageText();
// --version's line: the program, the product and kReleaseVersion.
std::string DeskVersionText();
// What a wrong command line prints on standard error: the error and the short usage.
std::string DeskUsageErrorText(const std::string& error);
