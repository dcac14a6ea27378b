// raffle.jnl: whatever the bytes, reading never fails; a journal read as complete writes
// back to a journal that reads as the same change.

#include <cstdint>
#include <string>

#include "common/round_journal.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ParsedJournal parsed = ParseJournal(text);
  if (!parsed.complete) {
    FUZZ_CHECK(parsed.change.steps.empty());
    return 0;
  }
  ParsedJournal again = ParseJournal(JournalText(parsed.change));
  FUZZ_CHECK(again.complete && again.change.steps == parsed.change.steps);
  return 0;
}
