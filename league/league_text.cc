/*
 * Turns values into the words of a league text line and back: escaped text, whole numbers, hex
 * bytes, names and UTC times. Words cuts a line into views, and the other readers each decode one
 * value, giving nullopt rather than accepting a near match. The functions share no changing state,
 * so they can be called in any order.
 */
#include "league/league_text.h"

#include <cstdio>

#include "platform/clock.h"

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Takes one letter case per call, so a hex digit has just one accepted spelling: with `upper`, 'B'
// gives 11 and 'b' gives -1.
int HexDigit(char c, bool upper) {
  if (c >= '0' && c <= '9') return c - '0';
  if (upper && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (!upper && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Plain(unsigned char c) { return c >= 0x21 && c <= 0x7E && c != '%'; }

}  // namespace

std::string WordOfText(std::string_view text) {
  // An empty word would be refused by Words. A lone '%' can't be mistaken for an escape, which has
  // three characters.
  if (text.empty()) return "%";
  std::string out;
  // Unsigned, so that a byte above 0x7F still gives table indexes of 0-15: 0xE9 becomes %E9, from
  // 14 and 9.
  for (unsigned char c : text) {
    if (Plain(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += "0123456789ABCDEF"[c >> 4];
      out += "0123456789ABCDEF"[c & 15];
    }
  }
  return out;
}

std::optional<std::string> TextOfWord(std::string_view word) {
  if (word == "%") return std::string();
  if (word.empty()) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < word.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(word[i]);
    if (Plain(c)) {
      out += static_cast<char>(c);
      continue;
    }
    // Both digits must lie inside the word: in "a%2" the '%' is at 1, and 1 + 2 reaches the size
    // 3, so it is refused.
    if (c != '%' || i + 2 >= word.size()) return std::nullopt;
    int hi = HexDigit(word[i + 1], true);
    int lo = HexDigit(word[i + 2], true);
    if (hi < 0 || lo < 0) return std::nullopt;
    unsigned char b = static_cast<unsigned char>(hi * 16 + lo);
    if (Plain(b)) return std::nullopt;  // one text, one word: a plain byte is never escaped
    out += static_cast<char>(b);
    i += 2;
  }
  return out;
}

std::optional<std::vector<std::string_view>> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t start = 0;
  while (true) {
    size_t blank = line.find(' ', start);
    // The views point into the caller's text, which must outlive them. After a trailing blank,
    // start is the line's size, where substr gives an empty word and so a refusal.
    std::string_view word = line.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
    if (word.empty()) return std::nullopt;
    words.push_back(word);
    if (blank == std::string_view::npos) return words;
    start = blank + 1;
  }
}

std::optional<int64_t> Count(std::string_view word, int64_t limit) {
  if (word.empty() || word.size() > 19 || (word.size() > 1 && word[0] == '0')) return std::nullopt;
  int64_t v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    int d = c - '0';
    // Tested before multiplying, so v can't overflow: after 922337203685477580 a 7 still fits,
    // giving INT64_MAX, while an 8 is refused.
    if (v > (INT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  if (v > limit) return std::nullopt;
  return v;
}

std::string HexOf(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::optional<std::string> BytesOfHex(std::string_view hex, size_t size) {
  // The exact length also keeps hex[i + 1] below inside the text.
  if (hex.size() != size * 2) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i], false);
    int lo = HexDigit(hex[i + 1], false);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

bool ValidBoardName(std::string_view name) {
  if (name.empty() || name.size() > kMaxBoardName) return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string UtcText(int64_t seconds) {
  ClockTime t = TimeAtCivilSeconds(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

std::optional<int64_t> UtcOfText(std::string_view text) {
  if (text.size() != 19) return std::nullopt;
  const char* form = "dddd-dd-dd dd:dd:dd";
  for (size_t i = 0; i < text.size(); ++i) {
    if (form[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != form[i]) return std::nullopt;
  }
  // Reads its digits unchecked, relying on the form test above.
  auto num = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  ClockTime t{.year = num(0, 4), .month = num(5, 2), .day = num(8, 2), .hour = num(11, 2), .minute = num(14, 2),
              .second = num(17, 2)};
  // A day past the month's end is not caught here but by the comparison with UtcText below.
  if (t.year < 1970 || t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59 || t.second > 59)
    return std::nullopt;
  int64_t s = CivilSeconds(t);
  if (UtcText(s) != text) return std::nullopt;  // 02-30 and the like
  return s;
}
