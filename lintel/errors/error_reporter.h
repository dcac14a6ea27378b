// The fatal error reporter: an error screen on the local console only, one line appended
// to LINTEL.ERR, and the end of the program with exit status 1 (kFatalEndStatus).
#pragma once

#include <string>

#include "lintel/errors/fatal_end.h"
#include "lintel/errors/toolkit_error.h"

// The LINTEL.ERR line for (number, location) at the given date and time texts, CR LF included.
std::string ErrorLogLine(int number, int location, const std::string& date, const std::string& time);

// Appends the LINTEL.ERR line for (number, location) with the current date and time
// (after the line end a last line lacks).
// Returns whether it was written; an error log that cannot be written is passed over.
bool AppendErrorLog(int number, int location);

// Clears the area, rings, draws the ERROR! banner, shows the text, waits two seconds (a
// local key ends it), appends to LINTEL.ERR, notes the fatal end for the sysop's stderr
// line (`story`; its reason the error's text when empty) and ends the program. Never returns.
[[noreturn]] void ReportError(int number, int location, const FailureStory& story = {});

// Draws the "ERROR!" banner (rows 8-15 from column 20) on the local screen.
void DrawErrorBanner();

// The error screen of a start-up or an exit that cannot go on, on the local console only:
// cleared, a bell, the ERROR! banner, and `message` at row 20, column 20 with a line end.
void ShowErrorScreen(const std::string& message);
