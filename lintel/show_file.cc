/*
 * Sends a display file to the caller and feeds the same text to the local mirror. One
 * cursor-moving line decides for the whole file: it then goes out in one piece, otherwise in pages
 * with a pause after each full one. This output bypasses PrintText, so CursorRow and CursorCol are
 * kept up by hand.
 */
#include "lintel/show_file.h"

#include <string_view>
#include <vector>

#include "common/text.h"
#include "lintel/caller_picture.h"
#include "lintel/door_state.h"
#include "lintel/prompts.h"
#include "lintel/text_output.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "term/ansi_parser.h"

namespace {

// From row 1, 21 lines leave the cursor on row 22, clear of the pause prompt on row 23.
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
  // Joined without line ends, which would move the cursor in the middle of the drawing.
  std::string joined;
  for (const std::string& line : lines) joined += line;
  MirrorAnsi(joined);
  MirrorLineEnd();
  if (!d.Caller.LocalOnly) SendText(joined + std::string(1, '\0'));
  // The row comes from the line count, held to 23: 5 lines give 5, 40 give 23.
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
    // Without the length 3 the literal would end at its leading NUL and the line end would be
    // lost.
    if (!d.Caller.LocalOnly) SendText(line + std::string("\0\r\n", 3));
    d.CursorRow++;
    d.CursorCol = 1;
    if (++onPage == kPageLines) {
      // E ends only the paging; ShowFile's closing pause still follows when pauseAtEnd is set.
      if (ToUpper(PressEnterOrExit()) == "E") return;
      ClearScreen();
      MirrorPlace(d.CursorRow, d.CursorCol);
      onPage = 0;
    }
  }
}

}  // namespace

void ShowFile(const std::string& fileName, const ShowOptions& options) {
  const std::string name = Trim(fileName);
  if (!PathExists(name)) {
    NewLines(1);
    PrintText("File not found!", {.fg = kBrightRed, .bell = true, .newline = true, .center = true});
    ConsoleRefresh();
    Delay(2);
    return;
  }
  if (options.clearFirst) {
    ClearScreen();
  } else {
    PrintText("", {.fg = kBrightWhite, .row = 1, .col = 1});
  }
  std::vector<std::string> lines = SplitLines(ReadFile(ResolvePath(name)));
  bool animated = false;
  for (const std::string& line : lines) {
    if (MovesCursor(line)) {
      animated = true;
      break;
    }
  }
  if (animated) {
    ShowAnimated(lines);
  } else {
    ShowInPages(lines);
  }
  if (options.pauseAtEnd) PressEnter();
}
