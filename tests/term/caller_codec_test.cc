// The caller's byte path: the codec's chain.

#include "term/caller_codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "tests/split_feed.h"

namespace {

using namespace std::string_literals;

#define IAC "\xff"

TEST(CallerCodec, TelnetFramingOnlyWhenOn) {
  struct Case {
    bool telnet;
    std::string door;
    std::string wire;
    std::string received;
    std::string keys;
  };
  const Case cases[] = {
      {false, "\xdb\xff\x1b[2J", "\xdb\xff\x1b[2J\x1b[H", IAC "\xfd\x01" "a\r\0"s, IAC "\xfd\x01" "a\r\0"s},
      {true, "\xdb\xff\x1b[2J", "\xdb\xff\xff\x1b[2J\x1b[H", IAC "\xfd\x01" "a\r\0"s, "a\r"},
      {true, "", "", IAC IAC "\r\n", "\xff\r"},
  };
  for (const Case& c : cases) {
    CallerCodec codec;
    codec.telnet = c.telnet;
    EXPECT_EQ(CallerEncode(codec, c.door), c.wire);
    std::string keys;
    CallerDecode(codec, c.received, keys);
    EXPECT_EQ(keys, c.keys);
  }
}

#define ESC "\x1b"
#define HOME ESC "[H"

// Each send of the door, whole and split at every point (the codec's state carries a
// sequence across sends), as a CP437 and as a UTF-8 caller receive it.
TEST(CallerCodec, EraseHomesAndTheCharsetAppliesToTextOnly) {
  struct Case {
    const char* name;
    std::string door;
    std::string cp437;
    std::string utf8;
  };
  const Case cases[] = {
      {"the door's clear", ESC "[1;37;40m" ESC "[2J", ESC "[1;37;40m" ESC "[2J" HOME, ESC "[1;37;40m" ESC "[2J" HOME},
      {"erase forms the screen carries out", ESC "[02J" ESC "[2;7J", ESC "[02J" HOME ESC "[2;7J" HOME,
       ESC "[02J" HOME ESC "[2;7J" HOME},
      {"no whole-screen erase", ESC "[J" ESC "[0J" ESC "[1J" ESC "[12J" ESC "[?2J" ESC "[ 2J" ESC "[2K",
       ESC "[J" ESC "[0J" ESC "[1J" ESC "[12J" ESC "[?2J" ESC "[ 2J" ESC "[2K",
       ESC "[J" ESC "[0J" ESC "[1J" ESC "[12J" ESC "[?2J" ESC "[ 2J" ESC "[2K"},
      {"a sequence over-long for the screen", ESC "[" + std::string(33, '0') + "2J",
       ESC "[" + std::string(33, '0') + "2J", ESC "[" + std::string(33, '0') + "2J"},
      {"ESC restarts a sequence", ESC "[1" ESC "[2J", ESC "[1" ESC "[2J" HOME, ESC "[1" ESC "[2J" HOME},
      {"a control inside the sequence", ESC "[2\rJ", ESC "[2\rJ" HOME, ESC "[2\rJ" HOME},
      {"box lines", "\xc9\xcd\xbb\xb3\xdb", "\xc9\xcd\xbb\xb3\xdb",
       "\u2554\u2550\u2557\u2502\u2588"},
      {"letters of the upper half", "\x82t\xe1\xff", "\x82t\xe1\xff", "\u00e9t\u00df\u00a0"},
      {"controls stay controls", "\0\a\b\t\n\f\r"s, "\0\a\b\t\n\f\r"s, "\0\a\b\t\n\f\r"s},
      {"the PC pictures of the control range", "\x01\x10\x18\x1a\x7f", "\x01\x10\x18\x1a\x7f",
       "\u263a\u25ba\u2191\u2192\u2302"},
      {"colours and positions", ESC "[1;33;44m" ESC "[10;20f" "\xc4" ESC "[0m",
       ESC "[1;33;44m" ESC "[10;20f" "\xc4" ESC "[0m", ESC "[1;33;44m" ESC "[10;20f" "\u2500" ESC "[0m"},
      {"text breaks off a malformed sequence", ESC "[1\xc4" ESC "\xdb", ESC "[1\xc4" ESC "\xdb",
       ESC "[1\u2500" ESC "\u2588"},
      {"other escape sequences", ESC "(B" ESC "7" ESC "c", ESC "(B" ESC "7" ESC "c", ESC "(B" ESC "7" ESC "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (CallerCharset charset : {CallerCharset::kCp437, CallerCharset::kUtf8}) {
      const std::string& want = charset == CallerCharset::kCp437 ? c.cp437 : c.utf8;
      CallerCodec fresh;
      fresh.charset = charset;
      auto send = [](CallerCodec& codec, std::string_view piece, std::string& wire) {
        wire += CallerEncode(codec, piece);
      };
      for (const auto& [how, wire] : EverySplit(c.door, send, fresh)) {
        EXPECT_EQ(wire, want) << CharsetName(charset) << ", " << how;
      }
    }
  }
}

TEST(CallerCodec, TelnetDoublingComesAfterTheCharset) {
  CallerCodec codec;
  codec.telnet = true;
  EXPECT_EQ(CallerEncode(codec, "\xff" ESC "[2J"), "\xff\xff" ESC "[2J" HOME);
  codec.charset = CallerCharset::kUtf8;
  EXPECT_EQ(CallerEncode(codec, "\xff"), "\u00a0");  // UTF-8 never holds a 255
  std::string keys;
  CallerDecode(codec, "\xff\xfd\x01" "\xc3" "\xff\xff" "\xa9", keys);
  EXPECT_EQ(keys, "");  // a 255 of the framing breaks the character off
  CallerDecode(codec, "\xc3\xff\xfb\x01\xa9" "\r\0"s, keys);
  EXPECT_EQ(keys, "\x82\r");  // a command inside a character is taken out first
}

// After the probe gave up, its report is taken out of the keys whenever it comes; the
// keys around it, and sequences that turn out to be none, reach the door in order.
TEST(CallerCodec, LateReportIsTakenOutOfTheKeys) {
  struct Case {
    const char* name;
    bool telnet;
    std::string received;
    std::string keys;
    int col;           // the column the report told; 0: none was taken out
    std::string held;  // left held at the end, the keys that a quiet while gives back
  };
  const Case cases[] = {
      {"a report alone", false, "\x1b[24;2R", "", 2, ""},
      {"keys around it", false, "ab\r\x1b[5;3Rcd", "ab\rcd", 3, ""},
      {"an arrow key before it", false, "\x1b[A\x1b[1;12R", "\x1b[A", 12, ""},
      {"Esc typed before it", false, "\x1b\x1b[1;2R", "\x1b", 2, ""},
      {"Esc and a letter", false, "\x1bxq", "\x1bxq", 0, ""},
      {"another final", false, "\x1b[2;2Hx", "\x1b[2;2Hx", 0, ""},
      {"a control inside it was typed", false, "\x1b[1\r;2R", "\x1b[1\r;2R", 0, ""},
      {"numbers too long", false, "\x1b[12345;2R", "\x1b[12345;2R", 0, ""},
      {"only one report is taken", false, "\x1b[1;2R\x1b[1;3R", "\x1b[1;3R", 2, ""},
      {"a lone Esc is held", false, "k\x1b", "k", 0, "\x1b"},
      {"an unfinished report is held", false, "y\x1b[3;", "y", 0, "\x1b[3;"},
      {"telnet framing is taken out first", true, "\x1b[" IAC "\xf1" "1;" IAC "\xfb\x01" "2R" IAC IAC, "\xff", 2, ""},
      {"telnet line end before it", true, "\r\0\x1b[9;3R"s, "\r", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallerCodec fresh;
    fresh.telnet = c.telnet;
    AwaitLateReport(fresh, CursorReportScanner{});
    // The column goes after the keys, in braces, wherever the cut put the report.
    auto feed = [](CallerCodec& codec, std::string_view piece, std::string& out) {
      CallerDecode(codec, piece, out);
      if (std::optional<int> col = TakeLateReportColumn(codec)) out += "{" + std::to_string(*col) + "}";
    };
    const std::string told = c.col == 0 ? "" : "{" + std::to_string(c.col) + "}";
    for (auto [how, keys] : EverySplit(c.received, feed, fresh)) {
      size_t at = told.empty() ? std::string::npos : keys.find(told);
      if (at != std::string::npos) keys.erase(at, told.size());
      EXPECT_EQ(keys, c.keys) << how;
      EXPECT_EQ(at != std::string::npos, !told.empty()) << how;
    }
    CallerCodec whole = fresh;
    std::string keys;
    CallerDecode(whole, c.received, keys);
    EXPECT_EQ(CallerKeysHeld(whole), !c.held.empty());
    EXPECT_EQ(ReleaseHeldKeys(whole), c.held);
    EXPECT_FALSE(CallerKeysHeld(whole));
  }
}

TEST(CallerCodec, LateReportWatchGoesOnFromTheProbesReading) {
  // The probe gave up while the report's beginning had come.
  CursorReportScanner scan;
  std::string kept;
  for (char key : "\x1b[2"s) EXPECT_FALSE(ScanCursorReport(scan, key, kept));
  EXPECT_EQ(kept, "");
  CallerCodec codec;
  AwaitLateReport(codec, scan);
  EXPECT_TRUE(CallerKeysHeld(codec));
  std::string keys;
  CallerDecode(codec, "4;2Rok", keys);
  EXPECT_EQ(keys, "ok");
  EXPECT_EQ(TakeLateReportColumn(codec), 2);
  EXPECT_EQ(TakeLateReportColumn(codec), std::nullopt);  // told once
  // The watch has ended: a later sequence of the same form is the caller's.
  keys.clear();
  CallerDecode(codec, "\x1b[1;2R\x1b", keys);
  EXPECT_EQ(keys, "\x1b[1;2R\x1b");
  EXPECT_FALSE(CallerKeysHeld(codec));
}

TEST(CallerCodec, WithoutAGivenUpProbeAReportIsKeys) {
  CallerCodec codec;
  std::string keys;
  CallerDecode(codec, "\x1b[1;2R\x1b", keys);
  EXPECT_EQ(keys, "\x1b[1;2R\x1b");
  EXPECT_FALSE(CallerKeysHeld(codec));
  EXPECT_EQ(TakeLateReportColumn(codec), std::nullopt);
}

}  // namespace
