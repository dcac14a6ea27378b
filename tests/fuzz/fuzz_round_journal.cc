// raffle.jnl: whatever the bytes, reading never fails; the records read write back to a
// journal that reads as the same records.

#include <cstdint>
#include <string>

#include "common/round_journal.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ParsedJournal parsed = ParseJournal(text);
  FUZZ_CHECK(parsed.end <= text.size());
  FUZZ_CHECK(parsed.records.empty() == (parsed.end == 0));
  std::string again;
  for (const JournalRecord& r : parsed.records)
    again += JournalText(r.change, r.tag) + (r.done ? std::string(kJournalDoneLine) : "");
  ParsedJournal back = ParseJournal(again);
  FUZZ_CHECK(back.end == again.size() && back.records.size() == parsed.records.size());
  for (size_t i = 0; i < back.records.size(); ++i)
    FUZZ_CHECK(back.records[i].change.steps == parsed.records[i].change.steps &&
               back.records[i].done == parsed.records[i].done);
  return 0;
}
