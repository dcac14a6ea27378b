// The door's command tail, as the BBS passes it (upper-cased): the configuration path up
// to the first blank, the IRQ, and the switches /FD and LOCAL as words of their own.

#include <cstdint>
#include <string>

#include "common/text.h"
#include "lintel/door_init.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool IsWord(const std::string& tail, const std::string& word) {
  size_t start = 0;
  for (;;) {
    size_t end = tail.find(' ', start);
    if (tail.substr(start, end == std::string::npos ? std::string::npos : end - start) == word) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string tail = ToUpper(std::string(reinterpret_cast<const char*>(data), size));
  TailSettings t = ParseCommandTail(tail);
  FUZZ_CHECK(t.configPath.find(' ') == std::string::npos);
  FUZZ_CHECK(tail.compare(0, t.configPath.size(), t.configPath) == 0);
  FUZZ_CHECK(t.configPath.size() == tail.size() || tail[t.configPath.size()] == ' ');
  FUZZ_CHECK(t.useFossil == IsWord(tail, "/FD"));
  FUZZ_CHECK(t.localRun == IsWord(tail, "LOCAL"));
  if (tail.find_first_of("/*") == std::string::npos) FUZZ_CHECK(t.irqNumber == 0);
  FUZZ_CHECK(t.irqNumber >= -32768 && t.irqNumber <= 32767);
  return 0;
}
