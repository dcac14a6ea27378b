// The caller's character set.
#include "term/caller_charset.h"

#include "term/cp437.h"

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// A finished character: its CP437 byte, if it has one above ASCII.
void PutCharacter(char32_t c, std::string& keys) {
  if (c < 0x80) {
    keys += static_cast<char>(c);
    return;
  }
  int byte = UnicodeToCp437(c);
  if (byte >= 0x80) keys += static_cast<char>(byte);
}

// A lead byte: how many continuation bytes follow and the range of the first of them
// (which rules out overlong forms, the UTF-16 surrogates and values past U+10FFFF).
void StartSequence(Utf8Decoder& d, unsigned char b) {
  d.low = 0x80;
  d.high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    d.left = 1;
    d.code = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    d.left = 2;
    d.code = b & 0x0F;
    if (b == 0xE0) d.low = 0xA0;
    if (b == 0xED) d.high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    d.left = 3;
    d.code = b & 0x07;
    if (b == 0xF0) d.low = 0x90;
    if (b == 0xF4) d.high = 0x8F;
  }
  // Anything else (a stray continuation byte, 0xC0, 0xC1, 0xF5-0xFF) is never a lead: dropped.
}

}  // namespace

std::optional<CallerCharset> CharsetNamed(std::string_view name) {
  if (SameIgnoringCase(name, "utf8") || SameIgnoringCase(name, "utf-8")) return CallerCharset::kUtf8;
  if (SameIgnoringCase(name, "cp437")) return CallerCharset::kCp437;
  return std::nullopt;
}

const char* CharsetName(CallerCharset charset) { return charset == CallerCharset::kUtf8 ? "utf8" : "cp437"; }

bool StaysControl(unsigned char ch) {
  switch (ch) {
    case 0x00:  // NUL, which the display files send and terminals pass over
    case 0x07:  // BEL
    case 0x08:  // BS
    case 0x09:  // TAB
    case 0x0A:  // LF
    case 0x0C:  // FF, the clear of callers without ANSI
    case 0x0D:  // CR
    case 0x1B:  // ESC
      return true;
    default:
      return false;
  }
}

void AppendGlyphUtf8(std::string& out, unsigned char ch) {
  char one = static_cast<char>(ch);
  out += Cp437ToUtf8(std::string_view(&one, 1));
}

void Utf8ToCp437(Utf8Decoder& d, std::string_view received, std::string& keys) {
  for (char ch : received) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (d.left > 0) {
      if (b >= d.low && b <= d.high) {
        d.code = (d.code << 6) | (b & 0x3F);
        d.low = 0x80;
        d.high = 0xBF;
        if (--d.left == 0) PutCharacter(d.code, keys);
        continue;
      }
      d.left = 0;  // the sequence broke off: dropped, and this byte starts afresh
    }
    if (b < 0x80) {
      keys += ch;
    } else {
      StartSequence(d, b);
    }
  }
}
