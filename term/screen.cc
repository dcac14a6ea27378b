// The PC text screen and its ANSI interpreter: a pure state machine over PcScreen.

#include "term/screen.h"

#include <algorithm>
#include <cstring>

#include "term/ansi_parser.h"

namespace {

// ANSI colour numbers (red = 1, ..., as in SGR 31) to PC colour numbers (red = 4).
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

uint16_t Cell(uint8_t ch, uint8_t attr) { return static_cast<uint16_t>(ch | attr << 8); }

// Blanks take the current colours without blinking.
uint16_t BlankCell(const PcScreen& s) { return Cell(' ', MakeAttribute(s.fg & 15, s.bg)); }

uint16_t& CellAt(PcScreen& s, int row, int col) {
  return s.cells[(row - 1) * kScreenCols + (col - 1)];
}

void FillCells(PcScreen& s, int row, int firstCol, int lastCol, uint16_t cell) {
  std::fill(&CellAt(s, row, firstCol), &CellAt(s, row, lastCol) + 1, cell);
}

void FillRows(PcScreen& s, int firstRow, int lastRow, uint16_t cell) {
  for (int r = firstRow; r <= lastRow; ++r) FillCells(s, r, 1, kScreenCols, cell);
}

void ScrollAreaUp(PcScreen& s) {
  int bottom = s.scrollBottom;
  std::memmove(&CellAt(s, 1, 1), &CellAt(s, 2, 1), sizeof(uint16_t) * kScreenCols * (bottom - 1));
  FillCells(s, bottom, 1, kScreenCols, BlankCell(s));
}

void CarriageReturn(PcScreen& s) {
  s.col = 1;
  s.wrapPending = false;
}

// Down one row; on the area's last row the area scrolls instead. Below the area the
// cursor stops at row 25.
void LineFeed(PcScreen& s) {
  s.wrapPending = false;
  if (s.row == s.scrollBottom) {
    ScrollAreaUp(s);
  } else if (s.row < kScreenRows) {
    ++s.row;
  }
}

// Left one column without erasing. After column 80 was written the cursor is logically
// past it, so the first step back only cancels the pending wrap.
void CursorBack(PcScreen& s) {
  if (s.wrapPending) {
    s.wrapPending = false;
  } else if (s.col > 1) {
    --s.col;
  }
}

void PutGlyph(PcScreen& s, uint8_t ch) {
  if (s.wrapPending) {
    CarriageReturn(s);
    LineFeed(s);
  }
  CellAt(s, s.row, s.col) = Cell(ch, MakeAttribute(s.fg, s.bg));
  if (s.col < kScreenCols) {
    ++s.col;
  } else {
    s.wrapPending = true;
  }
}

// The controls both kinds of write carry out; false when `ch` is none of them.
bool CommonControl(PcScreen& s, uint8_t ch) {
  switch (ch) {
    case '\r': CarriageReturn(s); return true;
    case '\n': LineFeed(s); return true;
    case '\b': CursorBack(s); return true;
    case '\a': ++s.bells; return true;
    default: return false;
  }
}

// Controls inside ANSI text: the common ones, TAB, and NUL (ignored, as terminals do).
bool AnsiControl(PcScreen& s, uint8_t ch) {
  if (CommonControl(s, ch)) return true;
  if (ch == '\t') {
    s.wrapPending = false;
    s.col = std::min(kScreenCols, ((s.col - 1) / 8 + 1) * 8 + 1);
    return true;
  }
  return ch == 0;
}

void SelectGraphicRendition(PcScreen& s, const AnsiArgs& p) {
  for (int i = 0; i < p.count; ++i) {
    int n = p.Get(i, 0);
    if (n == 0) {  // reset
      s.fg = 7;
      s.bg = 0;
    } else if (n == 1) {  // bold: the bright colours
      s.fg |= 8;
    } else if (n == 5 || n == 6) {  // slow and fast blink
      s.fg |= 16;
    } else if (n == 22) {  // normal intensity
      s.fg &= ~8;
    } else if (n == 25) {  // blink off
      s.fg &= ~16;
    } else if (n >= 30 && n <= 37) {  // foreground colour
      s.fg = (s.fg & 24) | kAnsiToPc[n - 30];
    } else if (n == 39) {  // default foreground
      s.fg = (s.fg & 24) | 7;
    } else if (n >= 40 && n <= 47) {  // background colour
      s.bg = kAnsiToPc[n - 40];
    } else if (n == 49) {  // default background
      s.bg = 0;
    }
  }
}

void EraseInLine(PcScreen& s, int mode) {
  uint16_t blank = BlankCell(s);
  switch (mode) {
    case 0: FillCells(s, s.row, s.col, kScreenCols, blank); break;  // cursor to end
    case 1: FillCells(s, s.row, 1, s.col, blank); break;            // start to cursor
    case 2: FillCells(s, s.row, 1, kScreenCols, blank); break;      // whole row
    default: break;
  }
}

// Carries out a complete control sequence ESC [ params final.
void DispatchCsi(PcScreen& s, const AnsiCsi& seq) {
  if (AnsiPrivate(seq)) return;  // private modes of other terminals
  AnsiArgs p = AnsiReadArgs(seq.params);
  int lowest = s.row <= s.scrollBottom ? s.scrollBottom : kScreenRows;
  switch (seq.final) {
    case 'A':  // CUU cursor up
      s.row = std::max(1, s.row - p.Count(0));
      break;
    case 'B':  // CUD cursor down, not out of the area
      s.row = std::min(lowest, s.row + p.Count(0));
      break;
    case 'C':  // CUF cursor forward
      s.col = std::min(kScreenCols, s.col + p.Count(0));
      break;
    case 'D':  // CUB cursor back
      s.col = std::max(1, s.col - p.Count(0));
      break;
    case 'H':  // CUP cursor position
    case 'f':  // HVP, the same
      s.row = std::clamp(p.Get(0, 1), 1, s.scrollBottom);
      s.col = std::clamp(p.Get(1, 1), 1, kScreenCols);
      break;
    case 's':  // save cursor position
      s.savedRow = s.row;
      s.savedCol = s.col;
      break;
    case 'u':  // restore cursor position
      s.row = std::clamp(s.savedRow, 1, kScreenRows);
      s.col = std::clamp(s.savedCol, 1, kScreenCols);
      break;
    case 'J':  // ED erase display: only the whole-screen form, which also homes
      if (AnsiErasesScreen(seq)) {
        FillRows(s, 1, s.scrollBottom, BlankCell(s));
        s.row = 1;
        s.col = 1;
      }
      break;
    case 'K':  // EL erase in line
      EraseInLine(s, p.Get(0, 0));
      break;
    case 'm':  // SGR select graphic rendition
      SelectGraphicRendition(s, p);
      break;
    default:
      return;  // unknown sequences change nothing
  }
  s.wrapPending = false;
}

// The interpreter's side of the parser: the screen is the `user`.
void OnGlyph(void* user, uint8_t ch) { PutGlyph(*static_cast<PcScreen*>(user), ch); }

// Outside a sequence a control the screen does not carry out is a PC glyph; inside one it
// is dropped.
void OnControl(void* user, uint8_t ch, bool inSequence) {
  PcScreen& s = *static_cast<PcScreen*>(user);
  if (!AnsiControl(s, ch) && !inSequence) PutGlyph(s, ch);
}

void OnCsi(void* user, const AnsiCsi& seq) { DispatchCsi(*static_cast<PcScreen*>(user), seq); }

constexpr AnsiCallbacks kInterpreter = {.glyph = OnGlyph, .control = OnControl, .csi = OnCsi};

}  // namespace

void ScreenReset(PcScreen& s) {
  s.fg = 7;
  s.bg = 0;
  FillRows(s, 1, kScreenRows, BlankCell(s));
  s.row = 1;
  s.col = 1;
  s.cursorVisible = true;
  s.scrollBottom = kScreenRows;
  s.savedRow = 1;
  s.savedCol = 1;
  s.wrapPending = false;
  AnsiReset(s.ansi);
  s.bells = 0;
  ++s.changes;
}

void ScreenSetCursor(PcScreen& s, int row, int col) {
  s.row = std::clamp(row, 1, kScreenRows);
  s.col = std::clamp(col, 1, kScreenCols);
  s.wrapPending = false;
  ++s.changes;
}

void ScreenShowCursor(PcScreen& s, bool visible) {
  s.cursorVisible = visible;
  ++s.changes;
}

void ScreenSetColor(PcScreen& s, int fg, int bg) {
  s.fg = fg & 31;
  s.bg = bg & 7;
}

void ScreenWrite(PcScreen& s, std::string_view text, bool lineEnd) {
  for (char c : text) {
    uint8_t ch = static_cast<uint8_t>(c);
    if (!CommonControl(s, ch)) PutGlyph(s, ch);
  }
  if (lineEnd) {
    CarriageReturn(s);
    LineFeed(s);
  }
  ++s.changes;
}

void ScreenWriteAnsi(PcScreen& s, std::string_view bytes) {
  AnsiFeed(s.ansi, bytes, kInterpreter, &s);
  ++s.changes;
}

void ScreenSetScrollArea(PcScreen& s, int lastRow) {
  s.scrollBottom = std::clamp(lastRow, 1, kScreenRows);
}

void ScreenClearArea(PcScreen& s) {
  FillRows(s, 1, s.scrollBottom, BlankCell(s));
  s.row = 1;
  s.col = 1;
  s.wrapPending = false;
  ++s.changes;
}

void ScreenReadCells(const PcScreen& s, uint16_t out[kScreenCells]) {
  std::memcpy(out, s.cells, sizeof(s.cells));
}

void ScreenWriteCell(PcScreen& s, int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return;
  CellAt(s, row, col) = Cell(ch, attr);
  ++s.changes;
}

void ScreenBell(PcScreen& s) {
  ++s.bells;
  ++s.changes;
}

void ScreenBackspace(PcScreen& s, int& row, int& col) {
  if (s.wrapPending) {
    s.wrapPending = false;
  } else if (s.col > 1) {
    --s.col;
  } else if (s.row > 1) {
    --s.row;
    s.col = kScreenCols;
  } else {
    row = s.row;  // nothing before the top-left cell
    col = s.col;
    return;
  }
  CellAt(s, s.row, s.col) = BlankCell(s);
  row = s.row;
  col = s.col;
  ++s.changes;
}

std::string ScreenRowText(const PcScreen& s, int row) {
  if (row < 1 || row > kScreenRows) return "";
  std::string text(kScreenCols, ' ');
  for (int c = 0; c < kScreenCols; ++c) {
    text[c] = static_cast<char>(s.cells[(row - 1) * kScreenCols + c] & 0xFF);
  }
  return text;
}
