// The caller's byte path: the codec's chain, and the line's sends and reads through it.

#include "platform/caller_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/serial.h"
#include "platform/wait.h"
#include "tests/line_test_util.h"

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
      {false, "\xdb\xff\x1b[2J", "\xdb\xff\x1b[2J", IAC "\xfd\x01" "a\r\0"s, IAC "\xfd\x01" "a\r\0"s},
      {true, "\xdb\xff\x1b[2J", "\xdb\xff\xff\x1b[2J", IAC "\xfd\x01" "a\r\0"s, "a\r"},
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

TEST(CallerCodec, SettingTheFramingStartsTheDecoderAfresh) {
  UseFakeLine(nullptr);
  SetCallerTelnet(true);
  EXPECT_TRUE(CallerTelnetOn());
  std::string keys;
  CallerDecode(LineCodec(), IAC "\xfa\x1f", keys);  // a subnegotiation left open
  SetCallerTelnet(true);
  CallerDecode(LineCodec(), "ok", keys);
  EXPECT_EQ(keys, "ok");
  SetCallerTelnet(false);
  EXPECT_FALSE(CallerTelnetOn());
  SetCallerTelnet(true);
  ResetCallerCodec();
  EXPECT_FALSE(CallerTelnetOn());
}

// The fake line carries the real bytes: tests of the door see what goes on the wire.
TEST(CallerCodec, FakeLineSendsAndReadsThroughTheCodec) {
  FakeLine fake;
  UseFakeLine(&fake);
  SetCallerTelnet(true);
  fake.incoming = IAC "\xfb\x18" "x" IAC "\xfa\x1f\x00\x50\x00\x18" IAC "\xf0" "\r\0" IAC IAC "y"s;
  SendText("\xc4\xff!");
  EXPECT_EQ(fake.sent, "\xc4\xff\xff!");
  EXPECT_EQ(ReadChar(), 'x');
  EXPECT_EQ(ReadChar(), '\r');
  EXPECT_EQ(fake.incoming, "\0" IAC IAC "y"s);  // read only as far as the key it gave
  EXPECT_EQ(ReadChar(), 0xff);
  EXPECT_EQ(ReadChar(), 'y');
  EXPECT_EQ(ReadChar(), 0);
  EXPECT_FALSE(WaitForInput(0));

  fake.incoming = IAC "\xfd\x01";
  EXPECT_EQ(ReadChar(), 0);  // only negotiation: no key
  EXPECT_EQ(fake.incoming, "");

  UseFakeLine(&fake);  // a fresh line: the framing is off again
  fake.sent.clear();
  SendText("\xff");
  EXPECT_EQ(fake.sent, "\xff");
  UseFakeLine(nullptr);
}

using CallerLineTest = PtyLineTest;

TEST_F(CallerLineTest, TelnetLineSendsDoubledAndReadsKeysFromChunks) {
  OpenComm(1, 0, false);
  SetCallerTelnet(true);
  SendText("a\xff" "b");
  EXPECT_EQ(ReadBytes(pty.master, 4), "a\xff\xff" "b");

  // Only negotiation arrives: the wait sees input, the read gives no key.
  ASSERT_TRUE(WriteAll(pty.master, IAC "\xfd\x01" IAC "\xfa\x1f\x00\x50\x00\x18" IAC "\xf0"s));
  ASSERT_TRUE(WaitForInput(10000));
  EXPECT_EQ(ReadChar(), 0);

  // Several keys in one chunk: after the first is taken the rest wait in the queue, and
  // the wait reports them ready although the descriptor has nothing new.
  ASSERT_TRUE(WriteAll(pty.master, "QG\r\0"s));
  ASSERT_TRUE(WaitForInput(10000));
  std::string got;
  for (int i = 0; i < 100 && got.size() < 3; ++i) {
    int c = ReadChar();
    if (c != 0) {
      got += static_cast<char>(c);
      if (got.size() < 3) {
        EXPECT_TRUE(WaitForInput(10000));
      }
    } else {
      WaitForInput(100);
    }
  }
  EXPECT_EQ(got, "QG\r");
  EXPECT_EQ(ReadChar(), 0);
}

TEST_F(CallerLineTest, QueuedKeysGoWithTheLine) {
  OpenComm(1, 0, false);
  ASSERT_TRUE(WriteAll(pty.master, "xyz"));
  ASSERT_TRUE(WaitForInput(10000));
  int first = 0;
  for (int i = 0; i < 100 && first == 0; ++i) {
    first = ReadChar();
    if (first == 0) WaitForInput(100);
  }
  EXPECT_EQ(first, 'x');
  CloseComm();
  OpenComm(1, 0, false);
  EXPECT_EQ(ReadChar(), 0);  // nothing of the last line's queue
}

}  // namespace
