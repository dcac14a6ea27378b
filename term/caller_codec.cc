// The caller's byte path.
#include "term/caller_codec.h"

#include <cstdint>
#include <utility>

namespace {

const char kHome[] = "\x1b[H";

enum class ByteKind {
  kGlyph,  // shown as a character: the charset applies
  kAsIs,   // a control or a byte of an escape sequence
  kErase,  // the final byte of an erase of the whole screen
};

// What the parser tells of one byte of the door's output; the `user` is its ByteKind.
void OnGlyph(void* user, uint8_t) { *static_cast<ByteKind*>(user) = ByteKind::kGlyph; }

// Outside a sequence a control the caller's terminal does not act on is a PC glyph.
void OnControl(void* user, uint8_t ch, bool inSequence) {
  if (!inSequence && !StaysControl(ch)) *static_cast<ByteKind*>(user) = ByteKind::kGlyph;
}

void OnCsi(void* user, const AnsiCsi& seq) {
  if (AnsiErasesScreen(seq)) *static_cast<ByteKind*>(user) = ByteKind::kErase;
}

constexpr AnsiCallbacks kOutputReader = {.glyph = OnGlyph, .control = OnControl, .csi = OnCsi};

// Moves the reading of the output over one byte and tells what the byte is.
ByteKind Track(AnsiParser& p, char ch) {
  ByteKind kind = ByteKind::kAsIs;
  AnsiFeed(p, std::string_view(&ch, 1), kOutputReader, &kind);
  return kind;
}

void DecodeCharset(CallerCodec& c, std::string_view received, std::string& keys) {
  if (c.charset == CallerCharset::kUtf8) {
    Utf8ToCp437(c.utf8In, received, keys);
  } else {
    keys.append(received);
  }
}

}  // namespace

std::string CallerEncode(CallerCodec& c, std::string_view doorBytes) {
  std::string out;
  out.reserve(doorBytes.size() + doorBytes.size() / 4);
  const bool utf8 = c.charset == CallerCharset::kUtf8;
  for (char ch : doorBytes) {
    unsigned char b = static_cast<unsigned char>(ch);
    switch (Track(c.out, ch)) {
      case ByteKind::kGlyph:
        if (utf8) {
          AppendGlyphUtf8(out, b);
        } else {
          out += ch;
        }
        break;
      case ByteKind::kAsIs:
        out += ch;
        break;
      case ByteKind::kErase:
        out += ch;
        out += kHome;
        break;
    }
  }
  if (c.telnet) return TelnetEncode(out);
  return out;
}

void CallerDecode(CallerCodec& c, std::string_view received, std::string& keys) {
  std::string framed;
  if (c.telnet) {
    TelnetDecode(c.telnetIn, received, framed);
    received = framed;
  }
  if (!c.lateReportDue) {
    DecodeCharset(c, received, keys);
    return;
  }
  std::string decoded;
  DecodeCharset(c, received, decoded);
  for (size_t at = 0; at < decoded.size(); at++) {
    std::optional<int> col = ScanCursorReport(c.lateReport, decoded[at], keys);
    if (col) {
      c.lateColumn = col;
      c.lateReportDue = false;
      keys.append(decoded, at + 1);
      return;
    }
  }
}

void AwaitLateReport(CallerCodec& c, CursorReportScanner scan) {
  c.lateReportDue = true;
  c.lateReport = std::move(scan);
  c.lateColumn = std::nullopt;
}

std::optional<int> TakeLateReportColumn(CallerCodec& c) { return std::exchange(c.lateColumn, std::nullopt); }

bool CallerKeysHeld(const CallerCodec& c) { return c.lateReportDue && !c.lateReport.held.empty(); }

std::string ReleaseHeldKeys(CallerCodec& c) { return UnfinishedReport(c.lateReport); }

void SetCodecTelnet(CallerCodec& c, bool on) {
  c.telnet = on;
  c.telnetIn = TelnetDecoder{};
}

void SetCodecCharset(CallerCodec& c, CallerCharset charset) {
  c.charset = charset;
  c.utf8In = Utf8Decoder{};
}
