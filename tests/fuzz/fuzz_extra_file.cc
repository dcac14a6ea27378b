// extra.dat, typed by the sysop: names and allowances. Names come back in upper case, the
// later line of a name wins, and lines written back in the written form read the same.

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_file.h"
#include "common/extra_file.h"
#include "common/line_forms.h"
#include "common/text.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ExtraAllowance> entries;
  try {
    entries = ParseExtraFile(kExtraFile, text);
  } catch (const DataFileError& e) {
    FUZZ_CHECK(e.line >= 1);
    return 0;
  }
  std::string written;
  bool writable = true;
  for (size_t i = 0; i < entries.size(); ++i) {
    const ExtraAllowance& e = entries[i];
    FUZZ_CHECK(e.name == ToUpper(e.name));
    TicketCount tickets = 0;
    FUZZ_CHECK(ExtraAllowanceFor(entries, ToLower(e.name), tickets));
    size_t last = i;
    for (size_t j = i + 1; j < entries.size(); ++j)
      if (entries[j].name == e.name) last = j;
    FUZZ_CHECK(tickets == entries[last].tickets);
    if (e.name.find('"') != std::string::npos) writable = false;
    written += WrittenLine({Quoted(e.name), TicketCountText(e.tickets)});
  }
  if (writable) FUZZ_CHECK(ParseExtraFile(kExtraFile, written) == entries);
  return 0;
}
