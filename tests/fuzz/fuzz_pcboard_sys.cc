// PCBOARD.SYS, 128 bytes, read as PCBOARD.SYS alone and as the one beside USERS.SYS.
// A short record is refused with toolkit error 62; a record read is shown on the status
// line and written back with every byte the door does not write as it was, and the
// fields read and written back unchanged.

#include <cstdint>
#include <string>
#include <string_view>

#include "dropfiles/drop_error.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/drop_formats.h"
#include "dropfiles/drop_pcboard.h"
#include "tests/fuzz/door_checks.h"

namespace {

void ReadAs(std::string_view bytes, DropKind kind) {
  CallerRecord rec;
  rec.DropFileKind = kind;
  try {
    if (!ParsePcbSys(bytes, kind, DropFileLocation(DropKind::kPcboardSys), rec)) return;  // no caller
  } catch (const DropFileError& e) {
    FUZZ_CHECK(e.number == 62 && e.location == DropFileLocation(DropKind::kPcboardSys) && bytes.size() < kPcbSysSize);
    return;
  }
  FUZZ_CHECK(bytes.size() >= kPcbSysSize);
  FUZZ_CHECK(!rec.BaudRate.empty());
  CheckStatusLine(rec);
  std::string out = UpdatePcbSys(rec);
  std::vector<ByteRange> written = {{0, 8}, {11, 12}, {54, 55}, {63, 64}, {109, 110}};
  std::vector<ByteRange> same = {{12, 12}, {63, 64}};
  if (kind == DropKind::kPcboardSys) {
    written.push_back({80, 83});
    same.push_back({54, 55});
  }
  CheckRecordKept(bytes, out, kPcbSysSize, written, same);
  for (size_t flag = 0; flag < 8; flag += 2) {
    bool on = bytes.substr(flag, 2) == "-1";
    FUZZ_CHECK(out.substr(flag, 2) == (on ? "-1" : " 0"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReadAs(bytes, DropKind::kPcboardSys);
  ReadAs(bytes, DropKind::kUsersSys);
  return 0;
}
