// drawdesk's command line, the words separated by NUL bytes as the kernel hands them over.
// Every list of words is taken or refused with a reason; help and version only when asked
// for; a command only when its word is there; a directory only from --dir.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "drawdesk/command_line.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool Has(const std::vector<std::string>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool HasDirOption(const std::vector<std::string>& words) {
  return std::any_of(words.begin(), words.end(), [](const std::string& w) { return w.rfind("--dir", 0) == 0; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start <= bytes.size();) {
    size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    words.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  if (size == 0) words.clear();

  DeskCommand c = ParseDeskCommand(words);
  switch (c.action) {
    case DeskAction::kHelp:
      FUZZ_CHECK(Has(words, "--help") || Has(words, "-h"));
      break;
    case DeskAction::kVersion:
      FUZZ_CHECK(Has(words, "--version"));
      break;
    case DeskAction::kUsageError: {
      FUZZ_CHECK(!c.error.empty() && c.dir.empty());
      std::string text = DeskUsageErrorText(c.error);
      FUZZ_CHECK(text.rfind("drawdesk: " + c.error + "\n", 0) == 0);
      break;
    }
    case DeskAction::kDraw:
      FUZZ_CHECK(Has(words, "draw"));
      break;
    case DeskAction::kReset:
      FUZZ_CHECK(Has(words, "reset"));
      break;
    case DeskAction::kStatus:
      FUZZ_CHECK(Has(words, "status"));
      break;
    case DeskAction::kMenu:
      break;
  }
  if (c.action != DeskAction::kUsageError) FUZZ_CHECK(c.error.empty());
  if (!c.dir.empty()) FUZZ_CHECK((HasDirOption(words) && Has(words, c.dir)) || Has(words, "--dir=" + c.dir));
  if (c.action == DeskAction::kMenu) FUZZ_CHECK(words.empty() || HasDirOption(words));
  return 0;
}
