// extra.dat, kept by the sysop by hand: any number of lines, each a caller's name (quoted
// or not) and a ticket count, read by field reading ("JOHN DOE",25 or JOHN DOE, 25). A
// line gives that caller this allowance in place of ticketsPerPlayer. Names are compared
// in upper case; when a name appears twice, the later line wins. An empty file is valid.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/ticket_count.h"

constexpr const char* kExtraFile = "extra.dat";

struct ExtraAllowance {
  std::string name;  // upper case
  TicketCount tickets = 0;

  bool operator==(const ExtraAllowance&) const = default;
};

// Every line in file order; DataFileError when missing or malformed.
std::vector<ExtraAllowance> ReadExtraFile(const std::string& file = kExtraFile);
std::vector<ExtraAllowance> ParseExtraFile(const std::string& file, std::string_view text);
// The allowance of the last line whose name equals `name` in upper case; false when none.
bool ExtraAllowanceFor(const std::vector<ExtraAllowance>& entries, std::string_view name, TicketCount& tickets);
