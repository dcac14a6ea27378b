// TRIBBS.SYS: read untrimmed, shown on the status line, written back with its 18 lines and
// the texts the door keeps.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "dropfiles/drop_text.h"
#include "tests/fuzz/door_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CallerRecord rec;
  ParseTribbsSys(bytes, FuzzNow(), rec);
  FUZZ_CHECK(rec.DropFileKind == DropKind::kTribbsSys);
  CheckStatusLine(rec);
  std::string written = FormatTribbsSys(rec);
  CheckWrittenBack(bytes, written, 18, false, {2, 3, 8, 9, 10, 15, 17});
  std::vector<std::string> in = DropFileLines(bytes, 18, false);
  std::vector<std::string> out = SplitLines(written);
  FUZZ_CHECK(out[4] == Trim(in[4]) && out[17] == Trim(in[17]));
  return 0;
}
