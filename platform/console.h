// The sysop's local console: the one PC screen of the process, shown on a real terminal
// with ncursesw when there is one, and the local keyboard.
//
// Which terminal: the process's standard input/output when they are a terminal and not
// the caller's line; otherwise the terminal device named by LINTEL_CONSOLE (when
// allowed); otherwise none, and the screen lives in memory only.
#pragma once

#include <string>

#include "term/screen.h"

// The process's one local screen.
PcScreen& LocalScreen();

struct ConsoleOptions {
  bool stdioIsCallerLine = false;  // /FD: standard input/output belong to the caller
  bool allowConsoleEnv = true;     // LINTEL_CONSOLE may name a terminal
};

// Opens the terminal (if any) and puts it in the modes the console needs. Returns true
// when a terminal is in use. Terminal modes are restored by ConsoleStop, at exit and on
// fatal signals.
bool ConsoleStart(const ConsoleOptions& options);
void ConsoleStop();
bool ConsoleHasTerminal();

// Draws the cells changed since the last refresh, rings new bells and places the real
// cursor (hidden when the screen's cursor is off or outside a smaller terminal).
void ConsoleRefresh();

// A key without waiting (pending changes are drawn first): "" for none, one character
// (CP437), or "\0" followed by the PC scan code for arrows (72 80 75 77), Home 71,
// End 79, PgUp 73, PgDn 81, Ins 82, Del 83, F1-F10 59-68, F11 133, F12 134, Alt letters
// (the terminal's Esc + letter: Alt-X 45, Alt-N 49, Alt-Q..P 16-25, A..L 30-38, Z..M
// 44-50) and Alt digits (1-9 120-128, 0 129). Esc is 27, Backspace 8, Enter 13.
std::string ConsoleReadKey();
struct ReadLineOptions {
  // Asked between keys, at least every 200 ms and after every signal; true gives the line up.
  bool (*stop)() = nullptr;
};
// A line typed up to Enter (at most 255 characters), echoed on the local screen
// (Backspace edits), then a line end. Queued keys come first; without a terminal the
// rest comes from standard input when it is not the caller's line. Returns false when
// input ended (end of file, a hung-up terminal, or nothing to read from) or `stop` said so.
bool ConsoleReadLine(std::string& line, const ReadLineOptions& options = {});
// Waits whole seconds; a local key ends the wait early (the key is consumed).
void ConsoleWait(int seconds);
// Runs $SHELL (else /bin/sh) on the terminal, ncurses suspended, and returns when the
// sysop leaves it; the shell gets only the terminal (as descriptors 0-2), and Ctrl-C in
// it does not reach this process. Does nothing without a terminal.
void ConsoleRunShell();
// Descriptor to poll for local keys; -1 when there is no terminal (or it was lost).
int ConsoleInputFd();
// True once the terminal in use went away (hung up, or at its end); from then on nothing
// is drawn on it or read from it. False when no terminal is in use (none, or stopped).
bool ConsoleLost();

// Test hook: keys queued here are returned by ConsoleReadKey before the terminal's.
void ConsoleQueueKeys(const std::string& keys);
