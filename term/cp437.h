// The PC character set (code page 437) in Unicode, for showing the PC screen on a
// Unicode terminal and for taking typed characters back. Files and the caller's line
// stay in CP437 bytes; only the local rendering translates.
#pragma once

#include <cstdint>
#include <string>
#include <optional>
#include <string_view>

// The glyph of a CP437 byte, with 0x01-0x1F and 0x7F as their PC pictures (smileys,
// arrows, the house); 0 shows as a blank.
char32_t Cp437ToUnicode(uint8_t ch);
// CP437 bytes as UTF-8 text, glyph by glyph.
std::string Cp437ToUtf8(std::string_view bytes);
// The CP437 byte of a typed character: ASCII and controls as they are, the letters and
// signs of 0x80-0xFF by their glyph; -1 when the set has no such character.
int UnicodeToCp437(char32_t c);

// A text in valid UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing above
// U+10FFFF) with characters beyond ASCII, as CP437: each character its byte, '?' where the
// set has none. nullopt for ASCII text and for text that is not valid UTF-8 (taken to be
// CP437 already).
std::optional<std::string> Cp437OfUtf8Text(std::string_view text);
