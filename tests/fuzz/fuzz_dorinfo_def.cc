// DORINFOx.DEF: read (the node from the file's name), shown on the status line, written
// back with 12 lines (13 when it had a 13th) and the texts the door keeps.

#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "dropfiles/drop_text.h"
#include "tests/fuzz/door_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CallerRecord rec;
  rec.DropFilePath = "/bbs/node3/DORINFO3.DEF";
  ParseDorinfoDef(bytes, FuzzNow(), rec);
  FUZZ_CHECK(rec.DropFileKind == DropKind::kDorinfoDef);
  FUZZ_CHECK(rec.NodeNumber == 3);
  FUZZ_CHECK(rec.ComPort >= 0 && rec.ComPort <= 15);
  CheckStatusLine(rec);
  // Line 13 when it holds something or the file had it.
  bool line13 = !DropFileLines(bytes, 13, true)[12].empty() || SplitLines(bytes).size() >= 13;
  CheckWrittenBack(bytes, FormatDorinfoDef(rec), line13 ? 13 : 12, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13});
  return 0;
}
