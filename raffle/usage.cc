#include "raffle/usage.h"

#include <string_view>
#include <vector>

#include "common/version.h"
#include "dropfiles/drop_formats.h"
#include "raffle/usage_text.h"

namespace {

// The help's entries are filled to this width, their lines indented under the first.
constexpr size_t kUsageWidth = 77;
constexpr size_t kEntryIndent = 11;
constexpr size_t kTerminalWidth = 80;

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
  // The one placeholder of raffle/usage.txt: the drop files of the door's own table.
  constexpr std::string_view kDropFiles = "{drop files}";
  const std::string names = JoinedNames(DropFormatNames(DropListing::kHelp), " and ");
  std::string out;
  std::string_view rest = kUsageSource;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string line(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (size_t at = line.find(kDropFiles); at != std::string::npos) line.replace(at, kDropFiles.size(), names);
    // An entry written on one line past a terminal's width is filled under its name.
    if (line.size() > kTerminalWidth) {
      out += line.substr(0, kEntryIndent) + FilledEntry(line.substr(kEntryIndent), kEntryIndent);
    } else {
      out += line + "\n";
    }
  }
  return out;
}

std::string VersionText() {
  return std::string("raffle (Brindle Raffle) ") + kReleaseVersion + "\n";
}
