// DOOR32.SYS as any BBS (or anything in its place) wrote it: a comm type and a handle the
// call cannot go without are refused with toolkit error 62 (not there) or 13 (not of its
// form) at the reader's location, before the record changes; anything read is shown on
// the status line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/drop_error.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/drop_formats.h"
#include "dropfiles/drop_text.h"
#include "tests/fuzz/door_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CallerRecord rec;
  try {
    ParseDoor32Sys(bytes, FuzzNow(), rec);
  } catch (const DropFileError& e) {
    FUZZ_CHECK((e.number == 62 || e.number == 13) && e.location == DropFileLocation(DropKind::kDoor32Sys));
    FUZZ_CHECK(rec.DropFileKind == DropKind::kNone && rec.FullName.empty());
    return 0;
  }
  FUZZ_CHECK(rec.DropFileKind == DropKind::kDoor32Sys);
  FUZZ_CHECK(rec.CommType >= 0 && rec.CommType <= 2);
  FUZZ_CHECK(rec.CommHandle >= 0);
  FUZZ_CHECK(rec.ComPort == 0);
  std::vector<std::string> in = DropFileLines(bytes, 11, true);
  FUZZ_CHECK(rec.BaudRate == (rec.CommType == 0 ? std::string("LOCAL") : in[2]));
  FUZZ_CHECK(rec.PortRate == rec.BaudRate);
  FUZZ_CHECK(rec.CommHandle == std::stoll(in[1]));
  FUZZ_CHECK(rec.FullName == in[5] && rec.AliasName == in[6]);
  FUZZ_CHECK(rec.AnsiOn == (rec.Emulation != 0));
  CheckStatusLine(rec);
  return 0;
}
