// CP437 glyphs in Unicode.

#include <gtest/gtest.h>

#include <set>

#include "term/cp437.h"

namespace {

TEST(Cp437, Glyphs) {
  struct Case {
    uint8_t ch;
    char32_t want;
  };
  // Codes below 0x20 stand for pictures here, not controls. 0x00 looks like a blank, and 0xFF is
  // the no-break space, distinct from 0x20.
  const Case cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'}, {0x03, U'♥'}, {0x07, U'•'}, {0x0D, U'♪'}, {0x18, U'↑'},
      {0x19, U'↓'}, {0x1A, U'→'}, {0x1B, U'←'}, {0x1F, U'▼'}, {' ', U' '},  {'A', U'A'},  {'~', U'~'},
      {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9B, U'¢'}, {0xB0, U'░'}, {0xB3, U'│'}, {0xC4, U'─'}, {0xC9, U'╔'},
      {0xCD, U'═'}, {0xDB, U'█'}, {0xE1, U'ß'}, {0xE6, U'µ'}, {0xF8, U'°'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.ch), c.want) << int(c.ch);
}

TEST(Cp437, EveryCodeButZeroHasItsOwnGlyph) {
  std::set<char32_t> seen;
  // Starts at 1 because 0x00 and 0x20 both give a plain space.
  for (int ch = 1; ch < 256; ++ch) {
    // insert reports false in `second` when the character was already there.
    EXPECT_TRUE(seen.insert(Cp437ToUnicode(static_cast<uint8_t>(ch))).second) << "duplicate at " << ch;
  }
}

TEST(Cp437, Utf8IsByteExact) {
  // One byte can become three: 0x18 is the up arrow, E2 86 91.
  EXPECT_EQ(Cp437ToUtf8("A\x18\xc4\x01\xdb"), "A\xE2\x86\x91\xE2\x94\x80\xE2\x98\xBA\xE2\x96\x88");
  EXPECT_EQ(Cp437ToUtf8("\x82t\xe9"), "\xC3\xA9t\xCE\x98");
  EXPECT_EQ(Cp437ToUtf8(""), "");
}

TEST(Cp437, TypedCharactersMapBack) {
  // Only the upper half is tried this way. Low codes do not return from their pictures: a typed
  // tab stays 9.
  for (int ch = 0x80; ch < 256; ++ch) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(ch))), ch);
  }
  EXPECT_EQ(UnicodeToCp437(U'a'), 'a');
  EXPECT_EQ(UnicodeToCp437(U'\t'), 9);
  // The -1 for a character outside the set cannot be confused with byte 0xFF, which is 255.
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(UnicodeToCp437(U'日'), -1);
}

}  // namespace
