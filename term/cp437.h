// The PC character set (code page 437) in Unicode, for showing the PC screen on a
// Unicode terminal and for taking typed characters back. Files and the caller's line
// stay in CP437 bytes; only the local rendering translates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The glyph of a CP437 byte, with 0x01-0x1F and 0x7F as their PC pictures (smileys,
// arrows, the house); 0 shows as a blank.
char32_t Cp437ToUnicode(uint8_t ch);
// CP437 bytes as UTF-8 text, glyph by glyph.
std::string Cp437ToUtf8(std::string_view bytes);
// The CP437 byte of a typed character: ASCII and controls as they are, the letters and
// signs of 0x80-0xFF by their glyph; -1 when the set has no such character.
int UnicodeToCp437(char32_t c);
