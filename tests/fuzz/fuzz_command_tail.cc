// The door's command line, as the BBS passes it: the input split at NUL bytes into the
// program's arguments. The configuration path is a whole word, trimmed; --drop-file's
// path is never a switch or the configuration path; /FD and LOCAL are words of their own.

#include <cstdint>
#include <string>
#include <vector>

#include "common/text.h"
#include "lintel/state/door_command.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  size_t start = 0;
  for (;;) {
    size_t end = input.find('\0', start);
    words.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  DoorCommand c = ParseDoorCommand(words);

  // The words left once --drop-file and its path are taken out, trimmed, empty ones passed over.
  std::vector<std::string> kept;
  bool named = false;
  for (size_t i = 0; i < words.size(); ++i) {
    std::string w = Trim(words[i]);
    std::string upper = ToUpper(w);
    if (upper == "--DROP-FILE") {
      named = true;
      ++i;
      continue;
    }
    if (upper.rfind("--DROP-FILE=", 0) == 0) {
      named = true;
      continue;
    }
    if (!w.empty()) kept.push_back(w);
  }
  FUZZ_CHECK(c.dropFileNamed == named);
  FUZZ_CHECK(c.configPath == (kept.empty() ? "" : kept[0]));
  FUZZ_CHECK(c.configPath == Trim(c.configPath));
  bool fossil = false, local = false;
  for (const std::string& w : kept) {
    fossil = fossil || ToUpper(w) == "/FD";
    local = local || ToUpper(w) == "LOCAL";
  }
  FUZZ_CHECK(c.useFossil == fossil);
  FUZZ_CHECK(c.localRun == local);
  FUZZ_CHECK(!c.localAlone || (c.localRun && kept.size() == 1));
  FUZZ_CHECK(!c.statusReport || kept.size() == 1);
  FUZZ_CHECK(c.irqNumber >= -32768 && c.irqNumber <= 32767);
  return 0;
}
