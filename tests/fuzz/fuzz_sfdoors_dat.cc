// SFDOORS.DAT: read, shown on the status line, written back with 32 lines (33 when it
// had a 33rd) and the texts the door keeps.

#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "dropfiles/drop_text.h"
#include "tests/fuzz/door_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CallerRecord rec;
  ParseSfdoorsDat(bytes, FuzzNow(), rec);
  FUZZ_CHECK(rec.DropFileKind == DropKind::kSfdoorsDat);
  CheckStatusLine(rec);
  // Line 33 when it holds something or the file had it.
  bool line33 = !DropFileLines(bytes, 33, true)[32].empty() || SplitLines(bytes).size() >= 33;
  CheckWrittenBack(bytes, FormatSfdoorsDat(rec), line33 ? 33 : 32, true,
                   {2, 3, 4, 9, 10, 17, 18, 19, 20, 22, 23, 31, 32, 33});
  return 0;
}
