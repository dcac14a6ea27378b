// The one output path of the door: every byte the caller receives and every cell the
// mirror shows comes from here. Texts may carry colour codes, turned into ANSI attribute
// sequences for callers with ANSI and colour, removed for everybody else.
#pragma once

#include <string>
#include <utility>

#include "term/pc_colors.h"

enum class CaseChange { kNone, kUpper, kLower };

// How PrintText shows a text. A row or column of 0 keeps the cursor's.
struct TextOptions {
  int fg = kBrightWhite;
  int bg = kBlack;
  bool blink = false;
  bool bell = false;     // rung on the caller's terminal (and the local screen while it mirrors)
  int row = 0;           // 1-23
  int col = 0;           // 1-80
  bool newline = false;  // a line end after the text
  bool center = false;   // centred on the 80-column line (col is then not used)
  CaseChange caseChange = CaseChange::kNone;
  bool colorCodes = false;  // the text's colour codes are carried out (and never shown)
};

// Writes `text` as `options` say, to the local screen when LocalScreenOn and to the caller
// unless LocalOnly. Leaves CursorRow/CursorCol after the text.
void PrintText(const std::string& text, const TextOptions& options = {});

// The attribute sequence for (fg, bg): the foreground piece (with the leading ESC) and the
// background piece; forced to bright white on black when ColorOn is false.
std::pair<std::string, std::string> BuildColorCodes(int fg, int bg);

// Removes the prefixed colour-code openers from a plain copy, from 1-based `start`.
void StripColorCodes(std::string& text, int start);

struct ClearOptions {
  int bg = kBlack;  // 8-15 count as bg - 8, 16-23 as bg - 16, 24-31 as bg - 24, 32 and above as black
};
// Clears both screens in the background and puts the cursor at row 1, column 1.
void ClearScreen(const ClearOptions& options = {});

struct EraseOptions {
  int row = 0;  // 1-23: the cell the erase starts at; a row or column outside clears nothing
  int col = 0;  // 1-80
  int bg = kBlack;
};
// Clears from (row, col) to the end of the line in bg, and leaves the cursor at (row, col)
// (a local-only call leaves it where it was).
void ClearToEol(const EraseOptions& options);

// Moves down `count` lines on both screens (the row-23 rule of the caller's screen).
void NewLines(int count);
