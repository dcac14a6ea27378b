/*
 * Answers the two informational options and builds their texts. InfoRequestOf decides from the raw
 * arguments, before main parses the door command. UsageText joins two fixed blocks around one
 * entry put together at run time, because that entry lists the drop file formats; FilledEntry
 * wraps it, since its length changes with those names.
 */
#include "raffle/usage.h"

#include <string_view>
#include <vector>

#include "common/version.h"
#include "dropfiles/drop_formats.h"

namespace {

// Ends in the middle of a line, right after the CONFIG label, because FilledEntry supplies the
// rest of that line and its line end. A newline added here would put the entry's first words at
// the left margin.
constexpr const char* kUsageBeforeConfig =
    "Usage: raffle CONFIG [/FD] [/N] [--drop-file PATH]\n"
    "                                  a caller's visit, as the BBS starts it\n"
    "       raffle LOCAL               a test visit at the sysop's own keyboard\n"
    "       raffle STATUS              write status.txt (for a bulletin) and end\n"
    "       raffle --help | -h         show this help\n"
    "       raffle --version           show the version\n"
    "\n"
    "Brindle Raffle, a raffle door. Run it in the door directory (the folder of\n"
    "sysop.cfg and the round's files); drawdesk sets the round up and draws it.\n"
    "\n"
    "  CONFIG   ";
// The CONFIG entry goes on from here, naming the drop files the door reads.
constexpr const char* kUsageAfterConfig =
    "  --drop-file PATH  the call's drop file, instead of the one line 1 names\n"
    "  /FD      the caller is on standard input and output (the BBS's own driver)\n"
    "  /N       an IRQ number such as /5: accepted, changes nothing on Linux\n"
    "  LOCAL    no drop file and no line; the door asks for the name to play under\n"
    "  STATUS   the date check, the tickets left and the players, to status.txt\n"
    "\n"
    "The words are taken in any case; /FD and LOCAL count only as words of their\n"
    "own. The exit status is 0 when a visit ends, 1 after a fatal problem, which\n"
    "is shown on the console, logged in LINTEL.ERR in the door directory and in\n"
    "the system log (journalctl -t raffle), and told in one line on standard\n"
    "error (not when that is the caller's connection, as under /FD). SIGHUP and\n"
    "SIGTERM end any visit as a hang-up does: a save under way is finished first.\n"
    "\n"
    "Environment:\n"
    "  LINTEL_COM<n>     COM port n's tty (else /dev/ttyS<n-1>; needed above 15)\n"
    "  LINTEL_CONSOLE    the terminal of the sysop's console when standard input and\n"
    "                    output are not one, e.g. /dev/pts/3 to watch a /FD call\n"
    "  LINTEL_CHARSET    the caller's character set: cp437, utf8 or utf-8 (else the\n"
    "                    door asks the caller's terminal once colour is chosen)\n"
    "  LINTEL_NAME       real (the default) or alias: the name played under; the\n"
    "                    alias is played whenever the real name is empty\n"
    "  %NAME% in line 1 of CONFIG is replaced by the variable NAME, every time\n"
    "                    (PCBNODE, WCNODEID, a node number the BBS sets...); an\n"
    "                    unset PCBDRIVE, PCBDIR, PCBNODE or WCNODEID gives nothing\n"
    "  PCBDAT            the path of PCBOARD.DAT (else beside the drop file)\n"
    "  IRQ               the IRQ number when the command line holds %IRQ%\n"
    "  SHELL             the sysop's shell for F5 (else /bin/sh)\n"
    "  TERM              the type of the console's terminal (else xterm)\n"
    "  LINTEL_CLOCK_START  for tests only: the date and time the clock starts at\n";

// The help's entries are filled to this width, their lines indented under the first.
constexpr size_t kUsageWidth = 77;
// The length of the label that closes kUsageBeforeConfig: 2 blanks, the 6 letters of CONFIG and 3
// blanks make 11. It is both the starting column of the first line and the indent of the later
// ones, so label and number must change together.
constexpr size_t kEntryIndent = 11;

// `text` filled word by word into lines of kUsageWidth; the first line goes on after
// `firstWidth` characters already written, the others start with the entry's indent.
std::string FilledEntry(const std::string& text, size_t firstWidth) {
  std::string out;
  // Counts the characters on the current line, the label included, so the first line wraps at the
  // same right edge as the others.
  size_t column = firstWidth;
  bool lineStarted = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    // The last word has no blank after it and ends with the text; start then passes the size,
    // which ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    // Two blanks in a row give an empty word, dropped here so that words are parted by a single
    // blank.
    if (word.empty()) continue;
    // The 1 is the blank that would part the word from the line. From column 70 a word of 6
    // letters reaches 77 and stays; one of 7 would reach 78 and moves down. The lineStarted test
    // lets a word too long for any line stand on a fresh one, instead of leaving an empty line
    // before it.
    if (lineStarted && column + 1 + word.size() > kUsageWidth) {
      out += "\n" + std::string(kEntryIndent, ' ');
      column = kEntryIndent;
      lineStarted = false;
    }
    if (lineStarted) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineStarted = true;
  }
  return out + "\n";
}

}  // namespace

InfoRequest InfoRequestOf(int argc, char** argv) {
  // argc counts the program's name, so 2 means one word. "--help LOCAL" gives kNone and goes on to
  // the door command's parser.
  if (argc != 2) return InfoRequest::kNone;
  // As a string_view the word is compared by its characters; comparing the char pointers would
  // compare addresses.
  std::string_view word = argv[1];
  if (word == "--help" || word == "-h") return InfoRequest::kHelp;
  if (word == "--version") return InfoRequest::kVersion;
  return InfoRequest::kNone;
}

std::string UsageText() {
  std::string config =
      "the door configuration file (e.g. raffle.cfg): line 1 the path of the drop file the BBS writes for the "
      "call, line 2 the BBS's name, lines 3 and 4 the sysop's first and last name. Drop files read: " +
      JoinedNames(DropFormatNames(DropListing::kHelp), " and ") +
      "; most are written back when the caller leaves. Given as one argument, a path with blanks is taken whole; "
      "when the current folder has no sysop.cfg and CONFIG's folder has one, the door works in CONFIG's folder";
  return kUsageBeforeConfig + FilledEntry(config, kEntryIndent) + kUsageAfterConfig;
}

std::string VersionText() {
  return std::string("raffle (Brindle Raffle) ") + kReleaseVersion + "\n";
}
