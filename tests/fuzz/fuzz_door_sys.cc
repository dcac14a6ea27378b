// DOOR.SYS as any BBS (or anything in its place) wrote it: read into the caller record,
// shown on the status line, written back with its lines and the texts the door keeps.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.h"
#include "dropfiles/drop_text.h"
#include "tests/fuzz/door_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CallerRecord rec;
  ParseDoorSys(bytes, FuzzNow(), rec);
  FUZZ_CHECK(rec.DropFileKind == DropKind::kDoorSys);
  FUZZ_CHECK(rec.ComPort >= 0 && rec.ComPort <= 15);
  FUZZ_CHECK(!rec.LogonTime.empty());
  CheckStatusLine(rec);

  std::vector<std::string> in = DropFileLines(bytes, 52, true);
  // The short forms only where the file ended there: never fewer lines than it had.
  size_t shortForm = in[32].empty() ? 32 : in[33].empty() ? 33 : 52;
  size_t lines = std::min<size_t>(52, std::max(shortForm, SplitLines(bytes).size()));
  std::string written = FormatDoorSys(rec);
  CheckWrittenBack(bytes, written, lines, true,
                   {1, 2, 5, 10, 11, 12, 13, 14, 22, 23, 24, 25, 27, 32, 33, 34, 35, 36, 37, 39, 40, 43, 45, 50});
  std::vector<std::string> out = SplitLines(written);
  // Line 18, the seconds left, in step with line 19's minutes: at most 59 seconds beyond.
  int64_t seconds = std::strtoll(out[17].c_str(), nullptr, 10);
  int64_t beyond = seconds - int64_t{rec.MinutesLeft} * 60;
  FUZZ_CHECK(out[17] == std::to_string(seconds) && beyond >= 0 && beyond < 60);
  FUZZ_CHECK(out[19] == ToUpper(in[19]));
  if (lines == 52 && !in[43].empty()) FUZZ_CHECK(out[43] == in[43]);
  return 0;
}
