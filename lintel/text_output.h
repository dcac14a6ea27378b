// The one output path of the door: every byte the caller receives and every cell the
// mirror shows comes from here. Texts may carry colour codes, turned into ANSI attribute
// sequences for callers with ANSI and colour, removed for everybody else.
#pragma once

#include <string>
#include <utility>

// Writes `text` at (row, col) (0 keeps the current position) in fg on bg, to the local
// screen when LocalScreenOn and to the caller unless LocalOnly. blink, bell, newline and
// codes are on when nonzero; center 1 centres on the 80-column line; caseMode 1 upper,
// -1 lower. Leaves CursorRow/CursorCol after the text.
void PrintText(const std::string& text, int fg, int bg, int blink, int bell, int row, int col,
               int newline, int center, int caseMode, int codes);

// The attribute sequence for (fg, bg): the foreground piece (with the leading ESC) and the
// background piece; forced to bright white on black when ColorOn is false.
std::pair<std::string, std::string> BuildColorCodes(int fg, int bg);

// Removes the prefixed colour-code openers from a plain copy, from 1-based `start`.
void StripColorCodes(std::string& text, int start);

// Clears both screens; `bg` is normalised in place (8-15 less 8, ..., 32 and above 0).
void ClearScreen(int& bg);

// Clears from (row, col) to the end of the line in bg; nothing outside rows 1-23.
void ClearToEol(int row, int col, int bg);

// Moves down `count` lines on both screens (the row-23 rule of the caller's screen).
void NewLines(int count);
