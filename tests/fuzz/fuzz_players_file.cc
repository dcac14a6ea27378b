// players.dat, fixed 62-byte records, read through the file as the door does (count,
// record by number, search by name) and written back. Every record must decode and encode
// to its own bytes; numbers outside the file must be refused with DataFileError.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/data_file.h"
#include "common/players_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int64_t kMostRecordsRead = 64;

void CheckRefused(int64_t n, const std::string& path) {
  try {
    ReadPlayerRecord(n, path);
  } catch (const DataFileError&) {
    return;
  }
  FUZZ_CHECK(!"a record outside the file was read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = PutWorkFile(kPlayersFile, bytes);
  int64_t count = PlayerRecordCount(path);
  FUZZ_CHECK(count == static_cast<int64_t>(size / kPlayerRecordSize));
  CheckRefused(0, path);
  CheckRefused(count + 1, path);
  for (int64_t n = 1; n <= count && n <= kMostRecordsRead; ++n) {
    std::string_view stored = bytes.substr((n - 1) * kPlayerRecordSize, kPlayerRecordSize);
    PlayerRecord record = ReadPlayerRecord(n, path);
    FUZZ_CHECK(record == DecodePlayerRecord(stored));
    FUZZ_CHECK(EncodePlayerRecord(record) == stored);
    PlayerRecord found;
    int64_t at = FindPlayerRecord(record.name, found, path);
    FUZZ_CHECK(at >= 1 && at <= n && found.name == record.name);
  }
  if (count > 0) {
    PlayerRecord first = ReadPlayerRecord(1, path);
    WritePlayerRecord(count + 1, first, path);
    FUZZ_CHECK(PlayerRecordCount(path) == count + 1);
    FUZZ_CHECK(ReadPlayerRecord(count + 1, path) == first);
  }
  return 0;
}
