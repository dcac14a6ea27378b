// The caller's character set: CP437 (what BBS terminal programs speak, and what the door's
// texts, display files and round files hold) or UTF-8 (most terminals of today). Pure
// conversions between the two; the caller's codec applies them on the line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class CallerCharset { kCp437, kUtf8 };

// The set a setting names: "utf8", "utf-8" or "cp437", in any case; nullopt for anything else.
std::optional<CallerCharset> CharsetNamed(std::string_view name);
// "cp437" or "utf8".
const char* CharsetName(CallerCharset charset);

// True for the bytes that a UTF-8 caller receives as themselves outside an escape sequence
// because they act as controls: NUL, BEL, BS, TAB, LF, FF, CR and ESC. Every other byte
// goes as the UTF-8 of its CP437 glyph (the PC pictures of the control range included).
bool StaysControl(unsigned char ch);
// The UTF-8 of the CP437 glyph of `ch` appended to `out`.
void AppendGlyphUtf8(std::string& out, unsigned char ch);

// Where the decoder of a UTF-8 caller's keys stands between two reads.
struct Utf8Decoder {
  char32_t code = 0;     // the character so far
  int left = 0;          // continuation bytes still to come
  unsigned char low = 0x80;   // the range the next continuation byte must lie in (the
  unsigned char high = 0xBF;  // second byte of a sequence is narrower: no overlong forms)
};

// Appends the CP437 bytes of the UTF-8 text `received` to `keys`: ASCII as it is, any
// other character as its CP437 byte from 0x80 up where the set has it; characters without
// one, malformed sequences and stray bytes are dropped. An unfinished sequence waits in `d`.
void Utf8ToCp437(Utf8Decoder& d, std::string_view received, std::string& keys);
