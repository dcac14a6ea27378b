// sold.dat and tempwin.dat read whole, the way common/ticket_stream.h reads them: every line one ticket, a
// name and a ticket code read by field reading within that line. Where field reading
// would carry a field over to the next line (an empty line, a line with one field) or
// take a third field from a line, the file is malformed, and the error names the line;
// a line that does not hold exactly one ticket must never shift the tickets after it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/ticket_lines.h"

// DataFileError when the file is missing or a line is malformed.
std::vector<TicketLine> ReadTicketLinesStrict(const std::string& file);
std::vector<TicketLine> ParseTicketLinesStrict(const std::string& file, std::string_view text);
