// The terminal probe that tells a UTF-8 terminal from a CP437 one. At column 1 the door
// sends a character whose UTF-8 takes two bytes, then asks for the cursor's position: a
// UTF-8 terminal shows one character and reports column 2; a CP437 terminal (or a BBS that
// turns the door's CP437 into UTF-8 on its way) shows two and reports column 3. Pure parts:
// the request, the reading of the report out of the keys, and what the column tells.
#pragma once

#include <optional>
#include <string>

#include "term/ansi_parser.h"
#include "term/caller_charset.h"

// CR, the test character (U+00A2 as UTF-8), and the request ESC [ 6 n.
std::string CharsetProbeRequest();

// Where the reading of the report ESC [ row ; col R (each number of 1-4 digits) stands
// among the caller's keys.
struct CursorReportScanner {
  AnsiParser parser;
  std::string held;  // the bytes of the sequence being read, which may yet be keys
};

// Takes one key that arrived while the door waits for the report. Keys that are not part
// of it (typed meanwhile, or a sequence that turned out to be none) are appended to `kept`
// in order; returns the reported column once the report is complete.
std::optional<int> ScanCursorReport(CursorReportScanner& s, char key, std::string& kept);
// At the end of the wait: the bytes of an unfinished report, which were keys after all.
std::string UnfinishedReport(CursorReportScanner& s);

// The set a reported column tells: 2 is UTF-8, anything else CP437.
CallerCharset CharsetOfColumn(int col);
