// GTUSER.BBS: its one line taken apart at blanks. A line that cannot be taken apart is
// refused with toolkit error 5 (no line at all: 62) at the reader's location; anything
// read is shown on the status line.

#include <cstdint>
#include <string_view>

#include "dropfiles/drop_error.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/drop_formats.h"
#include "dropfiles/drop_text.h"
#include "tests/fuzz/door_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CallerRecord rec;
  try {
    ParseGtuserBbs(bytes, FuzzNow(), rec);
  } catch (const DropFileError& e) {
    FUZZ_CHECK((e.number == 5 || e.number == 62) && e.location == DropFileLocation(DropKind::kGtuserBbs));
    return 0;
  }
  FUZZ_CHECK(rec.DropFileKind == DropKind::kGtuserBbs);
  FUZZ_CHECK(rec.SecurityLevel >= 1 && rec.SecurityLevel <= 63);
  CheckStatusLine(rec);
  return 0;
}
