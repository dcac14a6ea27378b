// The text helpers every reader goes through: line splitting, trimming, numeric values
// and their storage in 16- and 32-bit fields.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/text.h"
#include "tests/fuzz/fuzz_support.h"

// Runs one input through the helpers as raw text, comparing line splitting with an independent
// count, then reads the same text as a number and checks its rounding and clamping.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> lines = SplitLines(text);
  size_t ends = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair counts once, at its LF: "a\r\n\rb" has two ends plus an open last line, so
    // three lines.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\r' || text[i] == '\n') ++ends;
  }
  bool openLast = !text.empty() && text.back() != '\r' && text.back() != '\n';
  FUZZ_CHECK(lines.size() == ends + (openLast ? 1 : 0));
  std::string joined;
  for (const std::string& l : lines) {
    FUZZ_CHECK(l.find_first_of("\r\n") == std::string::npos);
    joined += l + "\r\n";
  }
  // Rejoining closes an open last line too, which must not add an empty one.
  FUZZ_CHECK(SplitLines(joined) == lines);

  std::string trimmed = Trim(text);
  FUZZ_CHECK(Trim(trimmed) == trimmed);
  FUZZ_CHECK(trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' '));
  FUZZ_CHECK(ToUpper(ToLower(text)) == ToUpper(text));

  double v = NumericValue(text);
  // Must hold first: NaN would fail each comparison below and skip those checks.
  FUZZ_CHECK(!std::isnan(v));
  int16_t small = ToInt16(v);
  int32_t wide = ToInt32(v);
  if (v >= -32768 && v <= 32767) FUZZ_CHECK(small == RoundHalfEven(v));
  // 32767.5 lands here and clamps, though half-even rounding would give 32768.
  if (v > 32767) FUZZ_CHECK(small == 32767);
  if (v < -32768) FUZZ_CHECK(small == -32768);
  if (v >= -2147483648.0 && v <= 2147483647.0) FUZZ_CHECK(wide == RoundHalfEven(v));
  if (std::isfinite(v) && std::fabs(v) < 1e15) FUZZ_CHECK(std::fabs(static_cast<double>(RoundHalfEven(v)) - v) <= 0.5);
  return 0;
}
