// USERS.SYS: a 258-byte record, 285 from version 1500 on. A short record is refused with
// toolkit error 62; a record read is shown on the status line and written back with every
// byte the door does not write as it was, and the fields read and written back unchanged.

#include <cstdint>
#include <string>
#include <string_view>

#include "dropfiles/drop_error.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/drop_formats.h"
#include "dropfiles/drop_pcboard.h"
#include "tests/fuzz/door_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CallerRecord rec;
  rec.DropFileKind = DropKind::kUsersSys;
  try {
    ParseUsersSys(bytes, DropFileLocation(DropKind::kUsersSys), rec);
  } catch (const DropFileError& e) {
    FUZZ_CHECK(e.number == 62 && e.location == DropFileLocation(DropKind::kUsersSys) && bytes.size() < kUsersSysLongSize);
    return 0;
  }
  bool withAlias = rec.UsersSysVersion >= 1500;
  size_t recordSize = withAlias ? kUsersSysLongSize : kUsersSysShortSize;
  FUZZ_CHECK(bytes.size() >= recordSize);
  CheckStatusLine(rec);
  std::string out = UpdateUsersSys(rec, FuzzNow());
  std::vector<ByteRange> written = {{39, 39}, {134, 139}, {141, 141}, {145, 146}, {149, 157},
                                    {220, 223}, {226, 236}, {250, 257}};
  if (withAlias) written.push_back({259, 284});
  CheckRecordKept(bytes, out, recordSize, written, {{141, 141}, {145, 146}, {149, 157}, {220, 221}, {226, 236}});
  FUZZ_CHECK(out[39] == 1);
  return 0;
}
