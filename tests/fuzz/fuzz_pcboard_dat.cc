// PCBOARD.DAT: the user file's path from line 29 and the exit request of line 78. Fewer
// than 119 lines are refused with toolkit error 62.

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "dropfiles/drop_error.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/drop_pcboard.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines = SplitLines(bytes);
  for (const char* flag : {"", "N"}) {
    CallerRecord rec;
    rec.SysopExitFlag = flag;
    try {
      ParsePcboardDat(bytes, kPcboardDatLocation, rec);
    } catch (const DropFileError& e) {
      FUZZ_CHECK(e.number == 62 && e.location == kPcboardDatLocation && lines.size() < kPcboardDatLines);
      continue;
    }
    FUZZ_CHECK(lines.size() >= kPcboardDatLines);
    FUZZ_CHECK(rec.UsersFilePath == lines[28]);
    bool exitAsked = NumericValue(lines[77]) == -1;
    FUZZ_CHECK(rec.SysopExitFlag == (exitAsked && *flag == '\0' ? "X" : flag));
  }
  return 0;
}
