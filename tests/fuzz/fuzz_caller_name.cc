// The name a caller plays under, from a drop file's real name and alias (the input split
// at its first NUL): trimmed, the alias only where the real name is empty (or LINTEL_NAME
// asks for it), and a name in valid UTF-8 beyond ASCII turned into CP437, which reads
// back the same through its UTF-8.

#include <cstdint>
#include <string>

#include "common/text.h"
#include "lintel/lifecycle/caller_name.h"
#include "term/cp437.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool HasControls(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

bool BeyondAscii(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t nul = input.find('\0');
  std::string real = input.substr(0, nul);
  std::string alias = nul == std::string::npos ? "" : input.substr(nul + 1);

  for (NameChoice choice : {NameChoice::kReal, NameChoice::kAlias}) {
    std::string name = PlayingName(real, alias, choice);
    bool aliasPlayed = !Trim(alias).empty() && (Trim(real).empty() || choice == NameChoice::kAlias);
    FUZZ_CHECK(name == NameAsCp437(Trim(aliasPlayed ? alias : real)));
    FUZZ_CHECK(name.empty() == (Trim(real).empty() && Trim(alias).empty()));
  }

  std::optional<std::string> cp437 = Cp437OfUtf8Text(real);
  if (!BeyondAscii(real)) FUZZ_CHECK(!cp437);
  if (cp437) {
    FUZZ_CHECK(cp437->size() < real.size());  // every character beyond ASCII took 2-4 bytes
    if (BeyondAscii(*cp437) && !HasControls(*cp437)) FUZZ_CHECK(Cp437OfUtf8Text(Cp437ToUtf8(*cp437)) == cp437);
  }
  return 0;
}
