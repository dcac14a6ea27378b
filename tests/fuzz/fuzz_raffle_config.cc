// sysop.cfg as the sysop's editor or drawdesk left it. A file that reads must write back to
// text that reads as the same configuration (drawdesk reads, edits and rewrites it), and
// the lock-date check must answer or refuse with DataFileError.

#include <cstdint>
#include <string>

#include "common/data_file.h"
#include "common/raffle_config.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  RaffleConfig config;
  try {
    config = ParseRaffleConfig(kSysopConfigFile, text);
  } catch (const DataFileError&) {
    return 0;
  }
  RaffleConfig again = ParseRaffleConfig(kSysopConfigFile, RaffleConfigText(config));
  FUZZ_CHECK(again == config);
  try {
    RoundLocked(config, "06-15-2024");
  } catch (const DataFileError& e) {
    FUZZ_CHECK(e.line == 5);
  }
  return 0;
}
