// tickleft.dat: one ticket count. What reads must write back to the same count.

#include <cstdint>
#include <string>

#include "common/data_file.h"
#include "common/tickets_left.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  TicketCount left = 0;
  try {
    left = ParseTicketsLeft(kTicketsLeftFile, text);
  } catch (const DataFileError&) {
    return 0;
  }
  FUZZ_CHECK(ParseTicketsLeft(kTicketsLeftFile, TicketsLeftText(left)) == left);
  return 0;
}
