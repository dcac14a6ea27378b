// winner.dat: three places of a name and a ticket code. Places whose texts hold no double
// quote must write back to the same winners.

#include <cstdint>
#include <string>

#include "common/data_file.h"
#include "common/winners_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Winners winners;
  try {
    winners = ParseWinners(kWinnersFile, text);
  } catch (const DataFileError& e) {
    FUZZ_CHECK(e.line >= 1);
    return 0;
  }
  for (const TicketLine& w : winners)
    if (w.name.find('"') != std::string::npos || w.code.find('"') != std::string::npos) return 0;
  FUZZ_CHECK(ParseWinners(kWinnersFile, WinnersText(winners)) == winners);
  return 0;
}
