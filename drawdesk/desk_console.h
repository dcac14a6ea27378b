// The utility's console. On a terminal it draws on the local PC screen (cleared screens,
// positions, colours) and reads each answer as a line typed there. Otherwise it is plain:
// the same prompts and messages go to standard output as text without escape sequences,
// one line of standard input answers each prompt, and positions and colours are dropped
// (a positioned text starts a line of its own).
//
// Every prompt is printed as given, with nothing added. An answer that the convention
// refuses is met with "Redo from start" and the prompt again. When input ends, the
// asking function throws InputEnded: the program then ends cleanly.
#pragma once

#include <iosfwd>
#include <string>

#include "common/ticket_count.h"

struct InputEnded {};

// Starts on the terminal when standard input and output are one; plainly otherwise.
void DeskStart();
// Plain mode over the given streams (tests).
void DeskStartPlain(std::istream& in, std::ostream& out);
// No console (the commands for events): nothing is shown, and a question throws
// InputEnded at once, as at the end of a script.
void DeskStartSilent();
// Restores the terminal (colour 7 on 0 first); safe to call more than once.
void DeskStop();
bool DeskOnTerminal();

void DeskClear();
void DeskColor(int fg, int bg);
// Moves to row, column (1-based).
void DeskAt(int row, int col);
void DeskPrint(const std::string& text);
void DeskPrintLine(const std::string& text = "");
// Shows what was drawn so far (the terminal is otherwise brought up to date when asking).
void DeskShow();

// The typed line as it came, without its line end.
std::string AskLine(const std::string& prompt);
double AskNumber(const std::string& prompt);
TicketCount AskTicketCount(const std::string& prompt);
float AskSingle(const std::string& prompt);
std::string AskText(const std::string& prompt);
