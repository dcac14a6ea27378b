// The caller's byte path.
#include "platform/caller_codec.h"

#include <algorithm>

namespace {

using State = AnsiOutTracker::State;

// Longest parameter text the local screen's interpreter keeps; a longer sequence is
// skipped there, so it is no erase here either.
constexpr size_t kMaxParams = 32;
const char kHome[] = "\x1b[H";

enum class ByteKind {
  kGlyph,  // shown as a character: the charset applies
  kAsIs,   // a control or a byte of an escape sequence
  kErase,  // the final byte of an erase of the whole screen
};

bool IsPrivate(const std::string& params) {
  return !params.empty() && (params[0] == '?' || params[0] == '<' || params[0] == '=' || params[0] == '>');
}

// ED with a first parameter of 2 (the form the PC screen carries out as an erase).
bool ErasesScreen(const std::string& params) {
  if (IsPrivate(params)) return false;
  int value = 0;
  bool given = false;
  for (char c : params) {
    if (c == ';' || c == ':') break;
    if (c >= '0' && c <= '9') {
      value = std::min(9999, value * 10 + (c - '0'));
      given = true;
    }
  }
  return given && value == 2;
}

// Moves the tracker over one byte and tells what the byte is.
ByteKind Track(AnsiOutTracker& t, unsigned char ch) {
  switch (t.state) {
    case State::kText:
      if (ch == 0x1B) {
        t.state = State::kEscape;
        return ByteKind::kAsIs;
      }
      return StaysControl(ch) ? ByteKind::kAsIs : ByteKind::kGlyph;
    case State::kEscape:
      if (ch == '[') {
        t.state = State::kCsi;
        t.params.clear();
      } else if (ch >= 0x20 && ch <= 0x2F) {
        t.state = State::kEscapeIntermediate;
      } else if (ch >= 0x80) {
        t.state = State::kText;  // a lone ESC before text
        return ByteKind::kGlyph;
      } else if (ch >= 0x30) {
        t.state = State::kText;  // a two-byte escape sequence
      }
      return ByteKind::kAsIs;  // ESC again, or a control: still after the escape
    case State::kEscapeIntermediate:
      if (ch == 0x1B) {
        t.state = State::kEscape;
      } else if (ch >= 0x80) {
        t.state = State::kText;
        return ByteKind::kGlyph;
      } else if (ch >= 0x30) {
        t.state = State::kText;
      }
      return ByteKind::kAsIs;
    case State::kCsi:
    case State::kCsiIgnore:
      if (ch == 0x1B) {
        t.state = State::kEscape;
      } else if (ch >= 0x20 && ch <= 0x2F) {
        t.state = State::kCsiIgnore;  // intermediate bytes: not a sequence the screen knows
      } else if (ch >= 0x30 && ch <= 0x3F) {
        if (t.state == State::kCsi) {
          if (t.params.size() < kMaxParams) {
            t.params += static_cast<char>(ch);
          } else {
            t.state = State::kCsiIgnore;
          }
        }
      } else if (ch >= 0x40 && ch <= 0x7E) {
        bool erase = t.state == State::kCsi && ch == 'J' && ErasesScreen(t.params);
        t.state = State::kText;
        t.params.clear();
        return erase ? ByteKind::kErase : ByteKind::kAsIs;
      } else if (ch >= 0x80) {
        t.state = State::kText;  // text breaks off a malformed sequence and is shown
        t.params.clear();
        return ByteKind::kGlyph;
      }
      return ByteKind::kAsIs;  // controls inside a sequence act at once
  }
  return ByteKind::kAsIs;
}

CallerCodec gLineCodec;

}  // namespace

std::string CallerEncode(CallerCodec& c, std::string_view doorBytes) {
  std::string out;
  out.reserve(doorBytes.size() + doorBytes.size() / 4);
  const bool utf8 = c.charset == CallerCharset::kUtf8;
  for (char ch : doorBytes) {
    unsigned char b = static_cast<unsigned char>(ch);
    switch (Track(c.out, b)) {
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
  if (c.charset == CallerCharset::kUtf8) {
    Utf8ToCp437(c.utf8In, received, keys);
  } else {
    keys.append(received);
  }
}

CallerCodec& LineCodec() { return gLineCodec; }

void SetCallerTelnet(bool on) {
  gLineCodec.telnet = on;
  gLineCodec.telnetIn = TelnetDecoder{};
}

bool CallerTelnetOn() { return gLineCodec.telnet; }

void SetCallerCharset(CallerCharset charset) {
  gLineCodec.charset = charset;
  gLineCodec.utf8In = Utf8Decoder{};
}

CallerCharset CallerCharsetInUse() { return gLineCodec.charset; }

void ResetCallerCodec() { gLineCodec = CallerCodec{}; }
