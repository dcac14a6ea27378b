// raffle.log: printed lines for the sysop, appended by the door (three lines per call
// that passes the colour question) and by the utility (a block after each draw).
//
// The door's entry:
//   ===============================================================   (63 equals signs)
//   <name> enter the game on <MM-DD-YYYY> at <HH:MM:SS>.
//   Logon from NODE:  <node> 
// (the node as a printed number: "Logon from NODE: " + " 1 ").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr const char* kRaffleLogFile = "raffle.log";

// The 63 equals signs with CR LF; the rule that opens each entry and each draw block.
std::string LogRuleLine();
// The door's three lines for one call.
std::string VisitLogEntry(std::string_view name, std::string_view date, std::string_view time, int64_t node);
// Appends a block of lines with one write (after the line end a last line lacks).
void AppendToLog(const std::string& lines, const std::string& file = kRaffleLogFile);
// Empties the log (the reset).
void EmptyLog(const std::string& file = kRaffleLogFile);
