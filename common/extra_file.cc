/*
 * Reads name and allowance pairs into a list in file order and looks a caller up in it, with both
 * sides in upper case.
 */
#include "common/extra_file.h"

#include "common/data_file.h"
#include "common/line_forms.h"
#include "common/text.h"

std::vector<ExtraAllowance> ParseExtraFile(const std::string& file, std::string_view text) {
  LineReader r = ReaderOfText(file, text);
  std::vector<ExtraAllowance> entries;
  // Blank lines at the end stop the loop here instead of failing as a missing name.
  while (!NoMoreFields(r)) {
    ExtraAllowance e;
    e.name = ToUpper(ReadTextField(r, "name"));
    e.tickets = ReadTicketCountField(r, "allowance");
    entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<ExtraAllowance> ReadExtraFile(const std::string& file) { return ParseExtraFile(file, ReadDataFile(file)); }

bool ExtraAllowanceFor(const std::vector<ExtraAllowance>& entries, std::string_view name, TicketCount& tickets) {
  std::string upper = ToUpper(name);
  bool found = false;
  // The scan runs to the end so that a later entry overwrites an earlier one; tickets stays
  // unchanged when no name matches.
  for (const ExtraAllowance& e : entries) {
    if (e.name == upper) {
      tickets = e.tickets;
      found = true;
    }
  }
  return found;
}
