// The telnet framing of a socket line: byte streams in, the caller's keys out.

#include "term/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/split_feed.h"

namespace {

using namespace std::string_literals;

// Macros, not constants, so that the bytes join with neighbouring literals. A separate literal
// also ends the hex escape: "\xff" "b" is two bytes, while "\xffb" would read b as a third hex
// digit.
#define IAC "\xff"
#define SB "\xfa"
#define SE "\xf0"
#define WILL "\xfb"
#define WONT "\xfc"
#define DO "\xfd"
#define DONT "\xfe"
#define NOP "\xf1"
#define AYT "\xf6"
#define NAWS "\x1f"

// Both streams are std::string because they may hold NUL. A row with NUL bytes needs the s suffix,
// which covers all the joined literals; without it the text would end at the first NUL.
struct Case {
  const char* name;
  std::string received;
  std::string keys;
};

// Every stream of the table, whole, split once at every point, and byte by byte: the
// state between pieces must make each give the same keys.
TEST(TelnetDecode, StreamsGiveTheCallersKeysHoweverSplit) {
  const Case cases[] = {
      {"plain keys", "Yes\b!", "Yes\b!"},
      {"doubled IAC is one 255", "a" IAC IAC "b" IAC IAC IAC IAC, "a\xff" "b\xff\xff"},
      {"negotiation taken out", IAC WILL "\x01" "x" IAC WONT "\x03" IAC DO "\x18" IAC DONT "\x22" "y", "xy"},
      {"an option byte of 255 is no data", IAC DO IAC "z", "z"},
      {"window size subnegotiation", "G" IAC SB NAWS "\x00\x50\x00\x18" IAC SE "Q"s, "GQ"},
      {"255 inside a subnegotiation", IAC SB NAWS "\x00\xff\xff\x00\x18" IAC SE "k"s, "k"},
      {"subnegotiation holding SE and CR", IAC SB "\x18\x00" SE "\r\n" IAC SE "m"s, "m"},
      {"other commands", "a" IAC NOP "b" IAC AYT "c" IAC SE "d", "abcd"},
      {"CR NUL is one CR", "1\r\0" "2"s, "1\r2"},
      {"CR LF is one CR", "1\r\n2\r\n", "1\r2\r"},
      {"CR CR NUL", "\r\r\0"s, "\r\r"},
      {"lone LF and NUL stay", "\n\0x"s, "\n\0x"s},
      {"LF after CR LF stays", "\r\n\n", "\r\n"},
      {"CR then a command then LF", "\r" IAC NOP "\n", "\r"},
      {"CR then 255", "\r" IAC IAC, "\r\xff"},
      {"unclosed subnegotiation ended by a command", IAC SB NAWS "\x00\x50" IAC WILL "\x01" "ok"s, "ok"},
      {"negotiation only", IAC DO "\x01" IAC SB NAWS "\x00\x50\x00\x18" IAC SE ""s, ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [how, keys] : EverySplit<TelnetDecoder>(c.received, TelnetDecode)) EXPECT_EQ(keys, c.keys) << how;
    // The split runs compare only keys, so a fresh decoder takes the stream once more to show that
    // no command is left open.
    TelnetDecoder d;
    std::string keys;
    TelnetDecode(d, c.received, keys);
    EXPECT_EQ(d.state, TelnetDecoder::State::kData);  // every stream of the table is whole
  }
}

// The CR is given out before its successor is known. The decoder must then remember it across the
// whole subnegotiation, even with IAC and SE in different pieces, so that the LF in the third
// piece is dropped and only "c" is added.
TEST(TelnetDecode, KeysBeforeAnUnfinishedCommandComeAtOnce) {
  TelnetDecoder d;
  std::string keys;
  TelnetDecode(d, "ab\r" IAC SB NAWS "\x00"s, keys);
  EXPECT_EQ(keys, "ab\r");
  TelnetDecode(d, "\x50\x00\x18" IAC ""s, keys);
  EXPECT_EQ(keys, "ab\r");
  TelnetDecode(d, SE "\n" "c", keys);
  EXPECT_EQ(keys, "ab\rc");
}

// Only 255 grows on the wire: two in a row become four, while 254, 250 and 240 pass unchanged, as
// they mean commands only after an IAC.
TEST(TelnetEncode, DoublesEvery255AndNothingElse) {
  struct EncodeCase {
    std::string bytes;
    std::string wire;
  };
  const EncodeCase cases[] = {
      {"", ""},
      {"plain \x1b[2J\r\n", "plain \x1b[2J\r\n"},
      {"\xff", "\xff\xff"},
      {"a\xff\xff" "b\xfe\xfa\xf0", "a\xff\xff\xff\xff" "b\xfe\xfa\xf0"},
      {"\0\r\xff"s, "\0\r\xff\xff"s},
  };
  for (const EncodeCase& c : cases) EXPECT_EQ(TelnetEncode(c.bytes), c.wire);
}

// CR is left out because the decoder drops an LF or NUL that follows it, so such pairs do not come
// back byte for byte. The other 255 values go out as 256 bytes, the last one doubled.
TEST(TelnetEncode, WhatTheDoorSendsDecodesBackToItself) {
  std::string every;
  for (int b = 0; b < 256; ++b)
    if (b != '\r') every += static_cast<char>(b);
  TelnetDecoder d;
  std::string keys;
  TelnetDecode(d, TelnetEncode(every), keys);
  EXPECT_EQ(keys, every);
}

}  // namespace
