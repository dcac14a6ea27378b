/*
 * Converts between raw bytes and trimmed, recased, numeric or split forms, without consulting the
 * locale. The functions share no state and return new values, so call order does not matter.
 * ToInt16 and ToInt32 both pass through RoundHalfEven, which puts rounding ahead of the range
 * check.
 */
#include "common/text.h"

#include <cmath>
#include <limits>

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string ReplaceEndInKind(std::string_view path, size_t n, std::string_view end) {
  // Without the length test a short path would wrap the unsigned subtraction. With n = 3 and end
  // "TXT", "door.sys" becomes "door.txt" and "DOOR.SYS" becomes "DOOR.TXT".
  size_t keep = path.size() < n ? 0 : path.size() - n;
  std::string_view replaced = path.substr(keep);
  // The first test needs a lower-case letter, the second rules out capitals; a part with no
  // letters, such as "123", therefore takes `end` as given.
  bool lower = ToUpper(replaced) != replaced && ToLower(replaced) == replaced;
  return std::string(path.substr(0, keep)) + (lower ? ToLower(end) : std::string(end));
}

std::string ToUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string ToLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

double NumericValue(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  // "-2.5x" gives 2, then 5 * 0.1 added, then the sign: -2.5. Exponents are not read, so "1e3"
  // gives 1.
  double value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') value = value * 10 + (s[i++] - '0');
  if (i < s.size() && s[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      value += (s[i++] - '0') * scale;
      scale /= 10;
    }
  }
  return negative ? -value : value;
}

int64_t RoundHalfEven(double v) {
  if (std::isnan(v)) return 0;  // infinities are held at the ends below, as any value too large
  // The bounds sit just inside the int64_t range, because casting a double outside it is
  // undefined.
  if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::nearbyint(v));  // default rounding mode: to even
}

namespace {
template <typename T>
T Clamped(double v) {
  // Rounding first matters at the edge: 32767.5 rounds to 32768, which the check then holds at
  // 32767 for a 16-bit field.
  int64_t r = RoundHalfEven(v);
  if (r > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
  if (r < std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
  return static_cast<T>(r);
}
}  // namespace

int16_t ToInt16(double v) { return Clamped<int16_t>(v); }
int32_t ToInt32(double v) { return Clamped<int32_t>(v); }

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      // Skips the LF of a CR LF pair, which would otherwise add an empty line: "a\r\n\r\nb" gives
      // "a", "" and "b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

std::string IntText(int64_t v) { return std::to_string(v); }

std::string PrintedNumber(int64_t v) {
  return (v < 0 ? "-" + std::to_string(-v) : " " + std::to_string(v)) + " ";
}
