// The caller's character set: its names, and a UTF-8 caller's keys in CP437.

#include "term/caller_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "term/cp437.h"
#include "tests/split_feed.h"

namespace {

using namespace std::string_literals;

TEST(CallerCharset, SettingNames) {
  struct Case {
    const char* text;
    // Empty for a text that names no known set.
    std::optional<CallerCharset> charset;
  };
  // Case does not matter and "UTF-8" may have its hyphen, but the whole text has to match: a
  // leading blank or one digit too many is refused.
  const Case cases[] = {
      {"utf8", CallerCharset::kUtf8},   {"UTF-8", CallerCharset::kUtf8}, {"Utf8", CallerCharset::kUtf8},
      {"cp437", CallerCharset::kCp437}, {"CP437", CallerCharset::kCp437}, {"", std::nullopt},
      {"utf", std::nullopt},            {"utf-16", std::nullopt},        {" utf8", std::nullopt},
      {"latin1", std::nullopt},         {"cp4377", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CharsetNamed(c.text), c.charset) << c.text;
  // The names given out are spellings that CharsetNamed accepts, so a written setting can be read
  // back.
  EXPECT_STREQ(CharsetName(CallerCharset::kUtf8), "utf8");
  EXPECT_STREQ(CharsetName(CallerCharset::kCp437), "cp437");
}

TEST(CallerCharset, OnlyTheActingControlsStayControls) {
  std::string kept;
  // An int counter, because an 8-bit one would wrap at 255 and never end the loop.
  for (int b = 0; b < 256; ++b)
    if (StaysControl(static_cast<unsigned char>(b))) kept += static_cast<char>(b);
  // The s suffix keeps the leading NUL; as a plain C string this would be empty.
  EXPECT_EQ(kept, "\0\a\b\t\n\f\r\x1b"s);
  std::string out;
  // Each call adds to `out`. 0xcd becomes a double line and 0x03 a heart, not a control.
  AppendGlyphUtf8(out, 0xcd);
  AppendGlyphUtf8(out, 'A');
  AppendGlyphUtf8(out, 0x03);
  EXPECT_EQ(out, "\u2550A\u2665");
}

// A UTF-8 caller's typing, whole, split at every point and byte by byte.
TEST(Utf8ToCp437, TypedCharactersArriveAsTheirCp437Bytes) {
  struct Case {
    const char* name;
    std::string received;
    std::string keys;
  };
  // Some literals are cut in two so that a letter after a hex escape is not read as another digit:
  // "\x80" "a" is two bytes. Broken input costs only its own bytes. In "\xe2\xc3\xa9" the lone
  // \xe2 is dropped and the complete \xc3\xa9 still gives 0x82.
  const Case cases[] = {
      {"ASCII and controls as they are", "Jane\b\r\x1b[A\0"s, "Jane\b\r\x1b[A\0"s},
      {"letters of the set", "\u00e9\u00c7\u00df\u00f1", "\x82\x80\xe1\xa4"},
      {"signs and box lines of the set", "\u00a3\u2502\u2588\u03c0\u00a0", "\x9c\xb3\xdb\xe3\xff"},
      {"characters without a byte are dropped", "a\u20acb\u65e5c\U0001F600d", "abcd"},
      {"the PC pictures are not typed controls", "\u263a\u25d8\u266a", ""},
      {"C1 controls are dropped", "\u0085\u009b", ""},
      {"stray continuation bytes", "\x80" "a\xbf\xbf" "b", "ab"},
      {"a sequence broken off by ASCII", "\xc3" "a\xe2\x94" "b", "ab"},
      {"a sequence broken off by a new lead", "\xe2\xc3\xa9", "\x82"},
      {"overlong forms", "\xc0\xaf\xc1\xbf\xe0\x80\xaf\xf0\x80\x80\xaf" "x", "x"},
      {"surrogates and beyond U+10FFFF", "\xed\xa0\x80\xf4\x90\x80\x80\xf5\x80" "y", "y"},
      {"bytes never in UTF-8", "\xfe\xff" "z", "z"},
      {"the largest character", "\xf4\x8f\xbf\xbf" "k", "k"},
      {"an unfinished sequence at the end", "ok\xe2\x94", "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // `how` tells in the failure message which way of splitting gave the wrong keys.
    for (const auto& [how, keys] : EverySplit<Utf8Decoder>(c.received, Utf8ToCp437)) EXPECT_EQ(keys, c.keys) << how;
  }
}

TEST(Utf8ToCp437, EveryGlyphOfTheUpperHalfComesBack) {
  std::string upper;
  for (int b = 0x80; b < 256; ++b) upper += static_cast<char>(b);
  Utf8Decoder d;
  std::string keys;
  // Out to UTF-8 and back again. This only works if no two of the 128 upper bytes share a
  // character.
  Utf8ToCp437(d, Cp437ToUtf8(upper), keys);
  EXPECT_EQ(keys, upper);
}

TEST(Utf8ToCp437, AnUnfinishedCharacterCompletesInTheNextRead) {
  Utf8Decoder d;
  std::string keys;
  // The decoder holds the bytes of the unfinished character between calls, so the same one has to
  // be passed for each read.
  Utf8ToCp437(d, "\xe2", keys);
  Utf8ToCp437(d, "\x96", keys);
  EXPECT_EQ(keys, "");
  // The third byte completes U+2588, the full block, which is 0xdb.
  Utf8ToCp437(d, "\x88!", keys);
  EXPECT_EQ(keys, "\xdb!");
}

}  // namespace
