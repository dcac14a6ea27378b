// temptick.dat and sold.dat, read by the door's field reading and by the draw's one ticket
// per line. Where the strict reading accepts a file, both readings must give the same
// tickets; tickets whose texts hold no double quote must write back to the same tickets.

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_file.h"
#include "common/ticket_lines.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool Writable(const std::vector<TicketLine>& tickets) {
  for (const TicketLine& t : tickets)
    if (t.name.find('"') != std::string::npos || t.code.find('"') != std::string::npos) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  bool loose = false;
  std::vector<TicketLine> tickets;
  try {
    tickets = ParseTicketLines(kSoldFile, text);
    loose = true;
  } catch (const DataFileError& e) {
    FUZZ_CHECK(e.line >= 1);
  }
  try {
    std::vector<TicketLine> strict = ParseTicketLinesStrict(kSoldFile, text);
    FUZZ_CHECK(loose && strict == tickets);
  } catch (const DataFileError& e) {
    FUZZ_CHECK(e.line >= 1);
  }
  if (loose && Writable(tickets)) {
    std::string written;
    for (const TicketLine& t : tickets) written += TicketLineText(t);
    FUZZ_CHECK(ParseTicketLines(kSoldFile, written) == tickets);
    FUZZ_CHECK(ParseTicketLinesStrict(kSoldFile, written) == tickets);
  }
  return 0;
}
