#include "common/ticket_lines_strict.h"

#include "common/data_file.h"
#include "common/line_forms.h"

std::vector<TicketLine> ParseTicketLinesStrict(const std::string& file, std::string_view text) {
  LineReader r = ReaderOfText(file, text);
  std::vector<TicketLine> tickets;
  tickets.reserve(r.lines.size());
  for (size_t i = 0; i < r.lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    r.line = i;
    r.col = 0;
    r.afterComma = false;
    if (r.lines[i].find_first_not_of(' ') == std::string::npos)
      throw DataFileError(file, number, "empty line (a ticket needs a name and a ticket code)");
    TicketLine t;
    t.name = ReadTextField(r, "name");
    if (r.line != i) throw DataFileError(file, number, "ticket code is missing");
    t.code = ReadTextField(r, "ticket code");
    if (r.line == i) throw DataFileError(file, number, "more than a name and a ticket code");
    tickets.push_back(std::move(t));
  }
  return tickets;
}

std::vector<TicketLine> ReadTicketLinesStrict(const std::string& file) {
  return ParseTicketLinesStrict(file, ReadDataFile(file));
}
