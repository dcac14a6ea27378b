// USERINFO.DAT: read, shown on the status line, written back with its 19 lines and the
// texts the door keeps.

#include <cstdint>
#include <string_view>

#include "dropfiles/drop_text.h"
#include "tests/fuzz/door_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CallerRecord rec;
  ParseUserinfoDat(bytes, rec);
  FUZZ_CHECK(rec.DropFileKind == DropKind::kUserinfoDat);
  CheckStatusLine(rec);
  CheckWrittenBack(bytes, FormatUserinfoDat(rec), 19, true, {1, 2, 3, 4, 6, 7, 9, 12, 14, 15, 16, 19});
  return 0;
}
