// The PC text screen in memory: 80 x 25 cells of CP437 character and attribute, a
// cursor, the current colour, a scrolling area, and an ANSI interpreter. Pure state:
// bytes in, cells out; nothing here touches a terminal. Both programs draw on one
// such screen (LocalScreen() in console.h) and the renderer shows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "term/ansi_parser.h"

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
constexpr int kScreenCells = kScreenRows * kScreenCols;

// Attribute byte: foreground in bits 0-3, background in bits 4-6, blink in bit 7.
// A cell is character | attribute << 8.
constexpr uint8_t MakeAttribute(int fg, int bg) {
  return static_cast<uint8_t>((fg & 15) | ((bg & 7) << 4) | (fg >= 16 ? 0x80 : 0));
}

struct PcScreen {
  uint16_t cells[kScreenCells];
  int row = 1;                // cursor, 1-based
  int col = 1;
  bool cursorVisible = true;
  int fg = 7;                 // 0-31, 16 and above blink
  int bg = 0;                 // 0-7
  int scrollBottom = 25;      // last row of the scrolling area: 23 or 25
  int savedRow = 1;           // position kept by ESC [ s
  int savedCol = 1;
  bool wrapPending = false;   // column 80 was just written: the next glyph starts the next row
  int bells = 0;              // bells rung so far (the renderer beeps for new ones)
  uint64_t changes = 0;       // bumped on every change, so a renderer can skip idle frames
  AnsiParser ansi;            // kept across writes, so a sequence may be split

  bool operator==(const PcScreen&) const = default;
};

// Blank screen in 7 on 0, cursor at 1,1, area rows 1-25, no bells counted.
void ScreenReset(PcScreen& s);
void ScreenSetCursor(PcScreen& s, int row, int col);  // clamped to the screen
void ScreenShowCursor(PcScreen& s, bool visible);
void ScreenSetColor(PcScreen& s, int fg, int bg);
// Plain text at the cursor in the current colour: every byte is a glyph except CR, LF,
// BS and BEL, which are carried out; with `lineEnd` the cursor moves to column 1 of the
// next row, scrolling the area when on its last row. Writing column 80 leaves the cursor
// there; the next glyph wraps to the next row (so filling row 25 never scrolls).
void ScreenWrite(PcScreen& s, std::string_view text, bool lineEnd);
// Text holding ANSI sequences, carried out as a PC ANSI terminal does: SGR 0 1 5 30-37
// 40-47, CUP (f, H), CUU/CUD/CUF/CUB, s, u, 2J (also homes), K / 0K; CR, LF, BS, TAB, BEL.
// Anything else is ignored; a sequence may be split across calls.
void ScreenWriteAnsi(PcScreen& s, std::string_view bytes);
// Makes rows 1..lastRow (23 or 25) the area that clears and scrolls.
void ScreenSetScrollArea(PcScreen& s, int lastRow);
// Clears the scrolling area in the current background; cursor to 1,1.
void ScreenClearArea(PcScreen& s);
// Copies all 2000 cells, row by row.
void ScreenReadCells(const PcScreen& s, uint16_t out[kScreenCells]);
// Puts one cell without moving the cursor.
void ScreenWriteCell(PcScreen& s, int row, int col, uint8_t ch, uint8_t attr);
void ScreenBell(PcScreen& s);
// Blanks the cell before the cursor and moves onto it (from column 1 to column 80 of the
// previous row); reports the new row and column.
void ScreenBackspace(PcScreen& s, int& row, int& col);

// The 8 x 8 dot pattern of a CP437 character (bit 7 of row 0 is the top-left pixel);
// only the characters the error banner needs are guaranteed, others give blanks.
const uint8_t* FontGlyph(uint8_t ch);

// Cell text helpers for tests and tools: the characters of one row (1-based) as bytes.
std::string ScreenRowText(const PcScreen& s, int row);
