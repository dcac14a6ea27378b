// CHAIN.TXT: read into the caller record and shown on the status line (it is not written
// back).

#include <cstdint>
#include <string_view>

#include "dropfiles/drop_text.h"
#include "tests/fuzz/door_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CallerRecord rec;
  ParseChainTxt(bytes, rec);
  FUZZ_CHECK(rec.DropFileKind == DropKind::kChainTxt && rec.NodeNumber == 1);
  CheckStatusLine(rec);
  return 0;
}
