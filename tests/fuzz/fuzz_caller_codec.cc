// The caller's byte path, both ways. In: any bytes from a UTF-8 caller (through the
// telnet framing or not) give, however the reads cut them, the keys of the whole, and
// only ASCII or the upper half of CP437. Out: any bytes of the door give the same wire
// bytes however the sends cut them; a CP437 caller receives exactly the door's bytes with
// a cursor-home after erases, a UTF-8 caller valid UTF-8 with the same homes, which reads
// back as the door's bytes but for the controls of the PC pictures.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>

#include "term/caller_codec.h"
#include "term/cp437.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Decodes well-formed UTF-8 (RFC 3629: no overlong form, no surrogate, nothing above
// U+10FFFF) into code points; false at the first malformed byte.
bool DecodeUtf8(const std::string& s, std::u32string& out) {
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
      unsigned char n = static_cast<unsigned char>(s[i + k]);
      if ((n & 0xC0) != 0x80) return false;
      c = (c << 6) | (n & 0x3F);
    }
    static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    out += c;
    i += len;
  }
  return true;
}

// `s` with every cursor-home right after a J taken out (repeatedly, so a home the door
// sent itself after an erase goes too).
std::string WithoutHomes(const std::string& s) {
  std::string out;
  for (char c : s) {
    out += c;
    if (out.size() >= 4 && out.compare(out.size() - 4, 4, "J\x1b[H") == 0) out.resize(out.size() - 3);
  }
  return out;
}

std::string Encoded(CallerCharset charset, const std::string& door, size_t cut) {
  CallerCodec c;
  c.charset = charset;
  std::string wire = CallerEncode(c, std::string_view(door).substr(0, cut));
  return wire + CallerEncode(c, std::string_view(door).substr(cut));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  bool telnet = in.ConsumeBool();
  uint8_t step = in.ConsumeIntegralInRange<uint8_t>(1, 8);
  size_t cut = in.ConsumeIntegral<uint16_t>();
  std::string bytes = in.ConsumeRemainingBytesAsString();
  cut = bytes.empty() ? 0 : cut % (bytes.size() + 1);

  // In.
  CallerCodec whole;
  whole.telnet = telnet;
  whole.charset = CallerCharset::kUtf8;
  std::string keys;
  CallerDecode(whole, bytes, keys);
  FUZZ_CHECK(keys.size() <= bytes.size());
  CallerCodec pieces;
  pieces.telnet = telnet;
  pieces.charset = CallerCharset::kUtf8;
  std::string pieceKeys;
  for (size_t at = 0; at < bytes.size(); at += step) {
    CallerDecode(pieces, std::string_view(bytes).substr(at, step), pieceKeys);
  }
  FUZZ_CHECK_EQ(pieceKeys, keys);
  std::u32string typed;
  if (!telnet && DecodeUtf8(bytes, typed)) {
    std::string expect;
    for (char32_t c : typed) {
      int b = UnicodeToCp437(c);
      if (c < 0x80 || b >= 0x80) expect += static_cast<char>(c < 0x80 ? c : b);
    }
    FUZZ_CHECK_EQ(keys, expect);
  }

  // In, while the charset probe's late report is due: however the reads cut them, the
  // bytes come out whole and in order, but for at most one report ESC [ row ; col R taken
  // out, and those held at the end (which a quiet while gives back).
  CallerCodec lateWhole;
  lateWhole.telnet = telnet;
  AwaitLateReport(lateWhole, CursorReportScanner{});
  std::string lateKeys;
  CallerDecode(lateWhole, bytes, lateKeys);
  CallerCodec latePieces;
  latePieces.telnet = telnet;
  AwaitLateReport(latePieces, CursorReportScanner{});
  std::string latePieceKeys;
  for (size_t at = 0; at < bytes.size(); at += step) {
    CallerDecode(latePieces, std::string_view(bytes).substr(at, step), latePieceKeys);
  }
  FUZZ_CHECK_EQ(latePieceKeys, lateKeys);
  std::optional<int> col = TakeLateReportColumn(lateWhole);
  FUZZ_CHECK(TakeLateReportColumn(latePieces) == col);
  std::string given = lateKeys + ReleaseHeldKeys(lateWhole);
  if (!telnet) {
    if (!col) {
      FUZZ_CHECK_EQ(given, bytes);
    } else {
      FUZZ_CHECK(*col >= 0 && *col <= 9999);
      bool found = false;
      size_t cutOut = bytes.size() - given.size();
      for (size_t at = 0; !found && at + cutOut <= bytes.size(); ++at)
        found = bytes.compare(at, 2, "\x1b[") == 0 && bytes[at + cutOut - 1] == 'R' &&
                bytes.substr(0, at) + bytes.substr(at + cutOut) == given;
      FUZZ_CHECK(found);
    }
  }

  // Out.
  std::string cp437 = Encoded(CallerCharset::kCp437, bytes, 0);
  std::string utf8 = Encoded(CallerCharset::kUtf8, bytes, 0);
  FUZZ_CHECK_EQ(Encoded(CallerCharset::kCp437, bytes, cut), cp437);
  FUZZ_CHECK_EQ(Encoded(CallerCharset::kUtf8, bytes, cut), utf8);
  // The homes are the only bytes added for a CP437 caller, and each follows an erase's J.
  FUZZ_CHECK_EQ(WithoutHomes(cp437), WithoutHomes(bytes));
  // A UTF-8 caller gets valid UTF-8 which maps back, glyph by glyph, onto the CP437 text.
  std::u32string shown;
  FUZZ_CHECK(DecodeUtf8(utf8, shown));
  std::string back;
  for (char32_t c : shown) {
    if (c < 0x80) {
      back += static_cast<char>(c);
    } else {
      int b = UnicodeToCp437(c);
      if (b < 0) {
        for (int low = 1; low < 0x80; ++low)
          if (Cp437ToUnicode(static_cast<uint8_t>(low)) == c) b = low;
      }
      FUZZ_CHECK(b >= 0);
      back += static_cast<char>(b);
    }
  }
  FUZZ_CHECK_EQ(back, cp437);
  return 0;
}
