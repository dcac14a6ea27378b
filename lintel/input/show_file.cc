#include "lintel/input/show_file.h"

#include <string_view>
#include <vector>

#include "common/text.h"
#include "lintel/output/caller_picture.h"
#include "lintel/state/door_state.h"
#include "lintel/input/prompts.h"
#include "lintel/output/text_output.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "term/ansi_parser.h"

namespace {

constexpr size_t kPageLines = 21;

// Cursor movements without a count, in either case (so the save-position ESC [ s too): a
// file using them draws in place and must reach the caller in one piece.
void OnCsi(void* user, const AnsiCsi& seq) {
  if (seq.params.empty() && std::string_view("ABCDSabcds").find(seq.final) != std::string_view::npos) {
    *static_cast<bool*>(user) = true;
  }
}

bool MovesCursor(const std::string& line) {
  AnsiParser parser;
  bool moves = false;
  AnsiFeed(parser, line, {.csi = OnCsi}, &moves);
  return moves;
}

void ShowAnimated(const std::vector<std::string>& lines) {
  DoorState& d = gDoor;
  MirrorPlace(d.CursorRow, d.CursorCol);
  std::string joined;
  for (const std::string& line : lines) joined += line;
  MirrorAnsi(joined);
  MirrorLineEnd();
  if (!d.Caller.LocalOnly) SendText(joined + std::string(1, '\0'));
  d.CursorRow = static_cast<int16_t>(lines.size() > 23 ? 23 : lines.size());
}

void ShowInPages(const std::vector<std::string>& lines) {
  DoorState& d = gDoor;
  size_t onPage = 0;
  MirrorPlace(d.CursorRow, d.CursorCol);
  for (const std::string& line : lines) {
    // A line goes on in the colours the caller's terminal was left in, as it does there.
    MirrorAnsi(line);
    MirrorLineEnd();
    if (!d.Caller.LocalOnly) SendText(line + std::string("\0\r\n", 3));
    d.CursorRow++;
    d.CursorCol = 1;
    if (++onPage == kPageLines) {
      if (ToUpper(PressEnterOrExit()) == "E") return;
      ClearScreen();
      MirrorPlace(d.CursorRow, d.CursorCol);
      onPage = 0;
    }
  }
}

// The file as the visit first read it.
const DisplayFile& Displayed(const std::string& name) {
  auto known = gDoor.DisplayFiles.find(name);
  if (known != gDoor.DisplayFiles.end()) return known->second;
  DisplayFile file;
  file.found = PathExists(name);
  if (file.found) {
    file.lines = SplitLines(ReadFile(name));  // found under the name it was asked by, or ignoring case
    for (const std::string& line : file.lines) {
      if (MovesCursor(line)) {
        file.animated = true;
        break;
      }
    }
  }
  return gDoor.DisplayFiles.emplace(name, std::move(file)).first->second;
}

}  // namespace

void ShowFile(const std::string& fileName, const ShowOptions& options) {
  const std::string name = Trim(fileName);
  const DisplayFile& file = Displayed(name);
  if (!file.found) {
    NewLines(1);
    PrintText("File not found!", {.fg = kBrightRed, .bell = true, .newline = true, .center = true});
    FlushLine();  // the caller sees it as the sysop does
    ConsoleRefresh();
    Delay(2);
    return;
  }
  if (options.clearFirst) {
    ClearScreen();
  } else {
    PrintText("", {.fg = kBrightWhite, .row = 1, .col = 1});
  }
  if (file.animated) {
    ShowAnimated(file.lines);
  } else {
    ShowInPages(file.lines);
  }
  if (options.pauseAtEnd) PressEnter();
}
