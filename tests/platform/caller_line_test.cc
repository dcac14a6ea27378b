// The caller's line as one object: its codec, keys and output go with the line in force,
// and a line of a test's own making starts afresh.

#include "platform/caller_line.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/serial.h"
#include "platform/wait.h"
#include "tests/fake_line.h"
#include "tests/line_test_util.h"

namespace {

using namespace std::string_literals;

#define IAC "\xff"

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
  EXPECT_EQ(fake.Sent(), "\xc4\xff\xff!");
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
  fake.Sent().clear();
  SendText("\xff");
  EXPECT_EQ(fake.Sent(), "\xff");
  UseFakeLine(nullptr);
}

// Two line objects keep their own keys, output and codec: the one in force is the one
// the calls act on, and putting one in force again starts it afresh.
TEST(CallerLine, EachLineObjectKeepsItsOwnState) {
  FakeLine first;
  FakeLine second;
  UseFakeLine(&first);
  SetCallerTelnet(true);
  first.incoming = "ab";
  EXPECT_EQ(ReadChar(), 'a');  // "b" waits in the first line's queue
  SendText("\xff");
  EXPECT_TRUE(&TheCallerLine() == &first.callerLine);
  EXPECT_EQ(first.callerLine.pending, "\xff\xff");

  UseFakeLine(&second);
  EXPECT_TRUE(&TheCallerLine() == &second.callerLine);
  EXPECT_FALSE(CallerTelnetOn());
  second.incoming = "z";
  EXPECT_EQ(ReadChar(), 'z');
  EXPECT_EQ(ReadChar(), 0);
  EXPECT_EQ(first.Sent(), "");  // what it gathered is not sent once it is out of force
  EXPECT_EQ(first.callerLine.pending, "");
  EXPECT_TRUE(first.callerLine.codec.telnet);  // its codec is its own, left as it was

  UseFakeLine(nullptr);
  EXPECT_TRUE(&TheCallerLine() != &second.callerLine);
  EXPECT_FALSE(CommOpen());
}

using CallerLineTest = PtyLineTest;

TEST_F(CallerLineTest, TelnetLineSendsDoubledAndReadsKeysFromChunks) {
  OpenComm(1, 0, false);
  SetCallerTelnet(true);
  SendNow("a\xff" "b");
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
