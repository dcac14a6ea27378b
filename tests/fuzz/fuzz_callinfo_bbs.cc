// CALLINFO.BBS: read, shown on the status line, written back with its 36 lines and the
// texts the door keeps.

#include <cstdint>
#include <string_view>

#include "dropfiles/drop_text.h"
#include "tests/fuzz/door_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CallerRecord rec;
  ParseCallinfoBbs(bytes, rec);
  FUZZ_CHECK(rec.DropFileKind == DropKind::kCallinfoBbs);
  FUZZ_CHECK(rec.NodeNumber >= 1);
  FUZZ_CHECK(rec.ComPort >= 0 && rec.ComPort <= 15);
  CheckStatusLine(rec);
  CheckWrittenBack(bytes, FormatCallinfoBbs(rec), 36, true,
                   {1, 3, 6, 7, 10, 11, 12, 17, 18, 19, 20, 21, 24, 27, 28, 29, 30, 31, 32, 33, 34, 36});
  return 0;
}
