// The caller's 400-byte record of the BBS user file, read for both PCBoard kinds. A short
// record is refused with toolkit error 62; a record read is written back with every byte
// the door does not write as it was, and the fields read and written back unchanged.

#include <cstdint>
#include <string>
#include <string_view>

#include "dropfiles/drop_error.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/drop_pcboard.h"
#include "tests/fuzz/door_checks.h"

namespace {

void ReadAs(std::string_view bytes, DropKind kind) {
  CallerRecord rec;
  rec.DropFileKind = kind;
  try {
    ParsePcbUser(bytes, kind, kUserFileLocation, rec);
  } catch (const DropFileError& e) {
    FUZZ_CHECK(e.number == 62 && e.location == kUserFileLocation && bytes.size() < kPcbUserSize);
    return;
  }
  FUZZ_CHECK(bytes.size() >= kPcbUserSize);
  CheckStatusLine(rec);
  std::string out = UpdatePcbUser(rec);
  std::vector<ByteRange> written = {{25, 48},   {61, 86},   {87, 92},   {98, 99},
                                    {101, 106}, {107, 114}, {123, 152}, {185, 190}};
  std::vector<ByteRange> same = {{101, 106}, {185, 190}};
  if (kind == DropKind::kPcboardSys) {
    for (ByteRange r : std::vector<ByteRange>{{98, 99}, {107, 114}, {123, 152}}) same.push_back(r);
  }
  CheckRecordKept(bytes, out, kPcbUserSize, written, same);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReadAs(bytes, DropKind::kPcboardSys);
  ReadAs(bytes, DropKind::kUsersSys);
  return 0;
}
