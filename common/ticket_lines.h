// temptick.dat and sold.dat: one written line per ticket with two text values, the
// caller's name and the ticket code: "NAME","ABCD123" CR LF. temptick.dat holds the
// tickets of the current call only; sold.dat every ticket sold in the round, in the
// order the calls ended.
#pragma once

#include <string>
#include <vector>

constexpr const char* kTempTicketsFile = "temptick.dat";
constexpr const char* kSoldFile = "sold.dat";

struct TicketLine {
  std::string name;
  std::string code;

  bool operator==(const TicketLine&) const = default;
};

std::string TicketLineText(const TicketLine& ticket);
// All tickets of the file, read by field reading (two text fields each);
// DataFileError when missing or malformed.
std::vector<TicketLine> ReadTicketLines(const std::string& file);
std::vector<TicketLine> ParseTicketLines(const std::string& file, std::string_view text);
// Appends one ticket (one write), after the line end a whole last ticket lacks;
// DataFileError for a last line cut short (common/line_end_check.h).
void AppendTicketLine(const std::string& file, const TicketLine& ticket);
// Appends the tickets as one block (one write), so that another node's lines never fall
// between them; the file's end as AppendTicketLine takes it.
void AppendTicketLines(const std::string& file, const std::vector<TicketLine>& tickets);
