// drawdesk's reading of the door configuration file raffle.cfg, from a real file: the
// first four lines whole, or DataFileError naming the file and the first missing line. The
// four lines written back must read as the same four lines.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/data_file.h"
#include "common/text.h"
#include "drawdesk/door_config_editor.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = PutWorkFile(kDoorConfigFile, bytes);
  const size_t lines = SplitLines(bytes).size();
  DoorConfigLines config;
  try {
    config = ReadDoorConfigLines(path);
  } catch (const DataFileError& e) {
    FUZZ_CHECK(lines < 4 && e.line == static_cast<int>(lines) + 1 && !e.missing);
    return 0;
  }
  FUZZ_CHECK(lines >= 4);
  for (const std::string& line : config) FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
  const std::string again = PutWorkFile("again.cfg", DoorConfigText(config));
  FUZZ_CHECK(ReadDoorConfigLines(again) == config);
  return 0;
}
