// The look at a file's end before something is appended to it (sold.dat, temptick.dat,
// raffle.log, LINTEL.ERR): what is appended always starts a line of its own, so a last
// line that a sysop's editor or a copy cut short left without its line end is never run
// together with the first line appended.
#pragma once

#include <string>

#include "common/data_file.h"

// What goes before the bytes appended to a text log: `lineEnd` when the file's last line
// has no line end, else nothing (a missing or empty file, or one ending in CR or LF).
// DataFileError when the file cannot be read.
std::string LogLineEndToAdd(const std::string& file, const char* lineEnd = "\r\n");

// The same for a file of tickets, one a line (common/ticket_lines.h). A last line without
// its line end must be a whole ticket: anything else (a line cut short in a ticket) is
// refused with DataFileError naming that line, before anything is written, so that an
// append never turns a cut-short line into a ticket of the wrong name or code.
std::string TicketLineEndToAdd(const std::string& file);

// Appends `lines` to a text log with one write, the missing line end first (LF for lines
// that end with a LF alone, else CR LF).
void AppendLogLines(const std::string& file, const std::string& lines);
