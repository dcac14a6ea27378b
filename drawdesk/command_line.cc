/*
 * Turns the words after the program's name into one DeskCommand, and supplies the help, version
 * and usage-error texts. ParseDeskCommand walks the words once from left to right; after "league"
 * it stops judging them and collects them for the league command. A fault does not end the walk:
 * the first one is kept and reported at the end, because a help or version word further on may
 * still win. Nothing here touches files, streams or the working directory, so acting on the result
 * is the caller's part.
 */
#include "drawdesk/command_line.h"

#include "common/version.h"

namespace {

// Shown under an error by DeskUsageErrorText. It repeats the first line of kUsage, so a new
// command has to go into both texts.
const char* const kShortUsage = "Usage: drawdesk [--dir DIR] [draw | reset | status | page]\n";

// The exit statuses promised here are the return values of RunDeskCommand and RunLeagueCommand, so
// a change there belongs here too.
const char* const kUsage =
    "Usage: drawdesk [--dir DIR] [draw | reset | status | page]\n"
    "       drawdesk [--dir DIR] league COMMAND ...\n"
    "       drawdesk -h | --help | --version\n"
    "\n"
    "The sysop's utility of Brindle Raffle, run in the door directory.\n"
    "\n"
    "With no command it opens the menu: draw the winners, edit sysop.cfg, edit\n"
    "raffle.cfg, reset the round, quit. On a terminal it shows colour screens;\n"
    "with input or output piped it prints plain prompts and takes one answer\n"
    "per line of standard input.\n"
    "\n"
    "Commands, for events and cron (they ask nothing, and wait while a door is\n"
    "saving a caller's visit):\n"
    "  draw     draw three winners from sold.dat and record them as one step:\n"
    "           both bulletins, winner.dat, raffle.log, and the next round\n"
    "           (sold.dat and players.dat emptied, tickleft.dat full); prints\n"
    "           the tickets sold and the winners\n"
    "  reset    reset the round: raffle.log, tempwin.dat, players.dat and\n"
    "           sold.dat empty, winner.dat \"Nobody\", tickleft.dat 0; prints\n"
    "           nothing\n"
    "  status   print the round's state: tickets in the round, sold and left,\n"
    "           players, the lock date, the last winners\n"
    "  page     write the standings page for the board's web site (the HTML\n"
    "           file standings.cfg names; draw and reset rewrite it too);\n"
    "           prints its path\n"
    "\n"
    "League commands (a raffle shared by several boards; every setting in\n"
    "league.cfg; packets in a folder per link that the mailer moves):\n"
    "  league keygen              make this board's key pair (board.key, 0600)\n"
    "                             and print its public key\n"
    "  league create LEAGUE BOARD make this board the hub of a new league\n"
    "  league add BOARD KEY INBOUND OUTBOUND\n"
    "                             (hub) add a member: its public key and the\n"
    "                             folders its packets arrive in and leave from\n"
    "  league join LEAGUE BOARD HUB HUBKEY INBOUND OUTBOUND\n"
    "                             make this board a member of HUB's league\n"
    "  league open TOTAL PER-CALLER \"YYYY-MM-DD HH:MM:SS\"\n"
    "                             (hub) open a round closing then (UTC)\n"
    "  league exchange            read the inbound folders, apply what checks,\n"
    "                             write what is due to the outbound folders\n"
    "  league status              the league round as this board knows it\n"
    "  league draw                (hub) draw the round after its close\n"
    "  league leave               leave the league: local rounds again\n"
    "  league mailer [--test [--wait SECONDS]]\n"
    "                             print the binkd.cfg lines of this board's\n"
    "                             links; --test: a member pings the hub through\n"
    "                             binkd and says what failed (exit 2)\n"
    "\n"
    "Options:\n"
    "  --dir DIR    work in the door directory DIR (before or after the command)\n"
    "  -h, --help   print this help and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  done\n"
    "  1  a file missing, malformed or not writable (nothing changed; the file\n"
    "     and the problem on standard error), or a wrong command line\n"
    "  2  no draw: sold.dat holds no three tickets of three different callers\n"
    "     with three different ticket codes, or the board plays in a league,\n"
    "     whose hub draws (nothing changed); a league command refused (the\n"
    "     reason on standard error, nothing changed)\n"
    "\n"
    "Environment:\n"
    "  TERM                the terminal type the menu draws for\n"
    "  LINTEL_CLOCK_START  \"YYYY-MM-DD HH:MM:SS\": the clock starts there (tests)\n";

// Writes `action` only when it returns true, which lets the parser pass an unset variable. The
// match is exact, so "Draw" is no command. "league" is left out because it takes words of its own
// and the parser handles it.
bool IsCommand(const std::string& word, DeskAction& action) {
  if (word == "draw") {
    action = DeskAction::kDraw;
  } else if (word == "reset") {
    action = DeskAction::kReset;
  } else if (word == "status") {
    action = DeskAction::kStatus;
  } else if (word == "page") {
    action = DeskAction::kPage;
  } else {
    return false;
  }
  return true;
}

// Builds from a fresh DeskCommand, so a directory or league words gathered earlier do not leak
// into a help, version or error result.
DeskCommand Only(DeskAction action) {
  DeskCommand command;
  command.action = action;
  return command;
}

}  // namespace

DeskCommand ParseDeskCommand(const std::vector<std::string>& words) {
  DeskCommand command;
  std::string error;
  bool dirGiven = false;
  std::string commandWord;
  // Later faults are ignored: "drwa --foo" reports only the unknown command 'drwa'.
  auto fault = [&](const std::string& what) {
    if (error.empty()) error = what;
  };
  // Serves both spellings of --dir, before and after "league", so one directory on each side of
  // that word still counts as given twice. An empty value is a fault because an empty
  // DeskCommand::dir already means the working directory.
  auto takeDir = [&](const std::string& dir) {
    if (dirGiven) {
      fault("--dir given twice");
    } else if (dir.empty()) {
      fault("--dir needs a directory");
    }
    dirGiven = true;
    command.dir = dir;
  };
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    DeskAction action;
    // From here on words are kept in order without being judged: "league mailer --test" gives
    // leagueWords "mailer" and "--test". Even -h and --version are collected rather than answered,
    // because this branch comes before their tests.
    if (command.action == DeskAction::kLeague) {
      // The league command's own words; only --dir is still drawdesk's.
      if (word == "--dir" && i + 1 < words.size()) {
        takeDir(words[++i]);
      } else if (word.starts_with("--dir=")) {
        takeDir(word.substr(6));
      } else {
        command.leagueWords.push_back(word);
      }
      continue;
    }
    // Returning at once drops any fault found so far, so "drwa --help" prints the help.
    if (word == "-h" || word == "--help") return Only(DeskAction::kHelp);
    if (word == "--version") return Only(DeskAction::kVersion);
    if (word == "--dir") {
      if (i + 1 == words.size()) {
        fault("--dir needs a directory");
      } else {
        // The increment consumes the value, so the loop does not judge it as a word: in "--dir -h"
        // the directory is named "-h" and no help is printed.
        takeDir(words[++i]);
      }
    } else if (word.starts_with("--dir=")) {
      // Six is the length of "--dir=", so "--dir=/bbs" gives "/bbs", and a bare "--dir=" gives the
      // empty text that takeDir refuses.
      takeDir(word.substr(6));
    } else if (word == "league" && command.action == DeskAction::kMenu) {
      command.action = DeskAction::kLeague;
      commandWord = word;
    } else if (IsCommand(word, action)) {
      // kMenu doubles as "no command seen yet". For "draw reset" the second word finds kDraw in
      // place and the fault names both; repeating the same command is refused in the same way.
      if (command.action != DeskAction::kMenu) {
        fault("one command at a time, not both " + commandWord + " and " + word);
      } else {
        command.action = action;
        commandWord = word;
      }
    } else if (word.size() > 1 && word[0] == '-') {
      fault("unknown option '" + word + "'");
    } else {
      fault("unknown command '" + word + "'");
    }
  }
  // This can be known only after the walk, since "league --dir X" also leaves no league words. It
  // upholds RunLeagueCommand's precondition that the list has a first word.
  if (error.empty() && command.action == DeskAction::kLeague && command.leagueWords.empty())
    fault("league needs a command (keygen, create, add, join, open, exchange, status, draw, leave)");
  if (!error.empty()) {
    DeskCommand wrong = Only(DeskAction::kUsageError);
    wrong.error = error;
    return wrong;
  }
  return command;
}

std::string DeskUsageText() { return kUsage; }

std::string DeskVersionText() { return std::string("drawdesk (Brindle Raffle) ") + kReleaseVersion + "\n"; }

std::string DeskUsageErrorText(const std::string& error) {
  return "drawdesk: " + error + "\n" + kShortUsage + "Run 'drawdesk --help' for more.\n";
}
