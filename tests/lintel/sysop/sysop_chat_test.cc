#include "lintel/sysop/sysop_chat.h"

#include <optional>
#include <string>

#include "lintel/input/prompts.h"
#include "lintel/input/read_input.h"
#include "lintel/output/status_line.h"
#include "lintel/sysop/sysop_keys.h"
#include "lintel/output/text_output.h"
#include "tests/door_fixture.h"
#include "tests/lintel/sysop/sysop_fixture.h"

namespace {

const std::string kF10("\0D", 2);
const std::string kUp("\0H", 2);
// A local key without a command: lets a pass go by on the keyboard side.
const std::string kNoCommand("\0\x01", 2);
const std::string kNothing("\0", 1);  // the fake line's "nothing came in this pass"
const std::string R = ESC "[0m";
const std::string kClear = ESC "[1;37;40m" ESC "[2J" ESC "[H";

TEST(ChatMinutesTest, MinutesFromStartToEnd) {
  struct Case {
    int start, end, minutes;
  } cases[] = {
      {600, 607, 7},       // 10:00 to 10:07
      {1438, 3, 5},        // 23:58 to 00:03
      {600, 600, 0},       // within one minute
      {1439, 0, 1},        // 23:59 to 00:00
      {0, 1439, 1439},     // a whole day but one minute
      {601, 600, 1439},    // ends the minute before it began: it passed midnight
  };
  for (const Case& c : cases) EXPECT_EQ(ChatMinutes(c.start, c.end), c.minutes) << c.start << " " << c.end;
}

class SysopChatTest : public SysopScreenTest {
 protected:
  // The answer the chat interrupts: "Say: " on row 5, echoed in 10 on 0.
  std::optional<std::string> Answer() { return ReadInput({.prompt = "Say: ", .promptRow = 5, .promptCol = 1}); }
  static std::string Echo(int row, int col, const std::string& ch) { return Shown(row, col, 10, ch); }
  static std::string Prompt(int row, int col) { return Shown(row, col, 11, ""); }
};

// The sysop types "ab" into the caller's answer, breaks in with F10, both sides type a
// line, Esc ends the chat, the caller presses a key to go on and finishes the answer.
TEST_F(SysopChatTest, BothSidesTypeAndTheAnswerGoesOn) {
  ConsoleQueueKeys("ab" + kF10 + "ok\r" + kNoCommand + kNoCommand + kNoCommand + "\x1b");
  line.incoming = kNothing + kNothing + kNothing + kNothing + kNothing + kNothing + "hi\r" + kNothing + "x" + "c\r";
  std::string before = line.Sent();
  EXPECT_EQ(Answer(), "abc");
  EXPECT_FALSE(gDoor.ChatActive);
  EXPECT_EQ(gDoor.Caller.MinutesCharged, 0);

  const std::string& sent = line.Sent();
  std::string answerStart = Shown(5, 1, 11, "Say: ") + Echo(5, 6, "a") + Echo(5, 7, "b");
  std::string chat = kClear + At(1, 1) + ESC "[1;37;40m" "Sysop CHAT active at 10:00" + R + "\r\n" +
                     Prompt(3, 1) + Echo(3, 1, "o") + Echo(3, 2, "k") + "\r\n" +
                     Prompt(4, 1) + Echo(4, 1, "h") + Echo(4, 2, "i") + "\r\n" +
                     Prompt(5, 1) + "\r\n\r\n" +
                     At(7, 1) + ESC "[1;37;40m" "Sysop CHAT ended at 10:00" + R + "\r\n";
  ASSERT_EQ(sent.substr(before.size(), answerStart.size() + chat.size()), answerStart + chat);

  // Afterwards the picture is back and the cursor is where the answer left off.
  std::string back = At(5, 8) + ESC "[1;37;40m" + R;
  std::string end = back + Echo(5, 8, "c") + "\r\n";
  ASSERT_GE(sent.size(), end.size());
  EXPECT_EQ(sent.substr(sent.size() - end.size()), end);
  size_t restore = sent.rfind(kClear);
  ASSERT_NE(restore, std::string::npos);

  // The caller's screen with the chat left out is the screen with the chat.
  std::string withoutChat = before + answerStart + Echo(5, 8, "c") + "\r\n";
  PcScreen expected = CallerTerminal(withoutChat);
  PcScreen shown = CallerTerminal(sent);
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(ScreenRowText(shown, row), ScreenRowText(expected, row)) << row;
  uint16_t a[kScreenCells], b[kScreenCells];
  ScreenReadCells(expected, a);
  ScreenReadCells(shown, b);
  for (int i = 0; i < 23 * kScreenCols; ++i) ASSERT_EQ(b[i], a[i]) << "cell " << i;

  // The sysop's screen too.
  EXPECT_EQ(LocalRow(1), RowWith(1, "Title"));
  EXPECT_EQ(LocalAttr(1, 1), MakeAttribute(14, 1));
  EXPECT_EQ(LocalRow(3), std::string(80, ' '));
  EXPECT_EQ(LocalRow(5), RowWith(1, "Say: abc"));
  EXPECT_EQ(LocalRow(25).substr(59, 9), "HOME=Help");
}

// A chat from a pause: the pause's answer is to end without a line end, the chat's lines
// each with one, and the pause still ends without one afterwards.
TEST_F(SysopChatTest, ChatFromAPauseEndsEachLine) {
  ConsoleQueueKeys(kF10 + "ok\r" + kNoCommand + "\x1b");
  line.incoming = kNothing + kNothing + kNothing + kNothing + kNothing + kNothing + "x" + "y";
  EXPECT_EQ(PressEnter(), "y");
  EXPECT_FALSE(gDoor.SkipInputNewLine);
  EXPECT_NE(line.Sent().find(Echo(3, 2, "k") + "\r\n" + Prompt(4, 1)), std::string::npos);
  // From the screen given back on: the line ends of its rows 1-22 and no more.
  std::string after = line.Sent().substr(line.Sent().rfind(kClear));
  size_t lineEnds = 0;
  for (size_t at = after.find("\r\n"); at != std::string::npos; at = after.find("\r\n", at + 2)) ++lineEnds;
  EXPECT_EQ(lineEnds, 22u);
}

TEST_F(SysopChatTest, TimeKeysWorkInAChatAndF10DoesNotStartAnother) {
  ConsoleQueueKeys(kF10 + kUp + kF10 + "\x1b");
  line.incoming = kNothing + kNothing + kNothing + kNothing + "x" + "\r";
  std::optional<std::string> answer = Answer();
  EXPECT_EQ(gDoor.Caller.MinutesCharged, -5);
  size_t first = line.Sent().find("Sysop CHAT active");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(line.Sent().find("Sysop CHAT active", first + 1), std::string::npos);
  EXPECT_EQ(answer, "");
}

TEST_F(SysopChatTest, TheCallersEscDoesNotEndTheChat) {
  ConsoleQueueKeys(kF10 + kNoCommand + kNoCommand + kNoCommand + kNoCommand + "\x1b");
  line.incoming = kNothing + "\x1b" "z\r" + kNothing + kNothing + "x" + "\r";
  Answer();
  EXPECT_NE(line.Sent().find(Echo(3, 1, "z")), std::string::npos);
  EXPECT_NE(line.Sent().find("Sysop CHAT ended"), std::string::npos);
}

// However long a line gets, the chat goes on: an answer needing more lines than it may
// wrap onto is finished there.
TEST_F(SysopChatTest, AVeryLongLineDoesNotEndTheChat) {
  std::string words;
  while (words.size() < 24 * 80) words += "word ";
  std::string local = kF10;
  for (size_t i = 0; i < words.size() + 1; ++i) local += kNoCommand;
  ConsoleQueueKeys(local + "\x1b");
  line.incoming = kNothing + words + "\r" + kNothing + "x" + "\r";
  std::optional<std::string> answer = Answer();
  EXPECT_NE(line.Sent().find("Sysop CHAT ended"), std::string::npos);
  EXPECT_FALSE(gDoor.ChatActive);
  EXPECT_EQ(answer, "");
}

TEST_F(SysopChatTest, ChatWithTheLocalScreenOffShowsItAndLeavesItBlank) {
  DispatchSysopKey(std::string("\0C", 2));  // F9: local screen off
  ConsoleQueueKeys(kF10 + "hello\r" + "\x1b");
  line.incoming = kNothing + kNothing + kNothing + kNothing + kNothing + kNothing + kNothing + kNothing + "x\r";
  Answer();
  EXPECT_FALSE(gDoor.Caller.LocalScreenOn);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(LocalRow(row), std::string(80, ' ')) << row;
  EXPECT_EQ(LocalScreen().scrollBottom, 25);
  EXPECT_NE(line.Sent().find(Echo(3, 1, "h")), std::string::npos);
  // The caller gets the picture from before the chat back, though the sysop saw none of it.
  PcScreen shown = CallerTerminal(line.Sent());
  EXPECT_EQ(ScreenRowText(shown, 1), RowWith(1, "Title"));
  EXPECT_EQ(ScreenRowText(shown, 5), RowWith(1, "Say: "));
  uint16_t cells[kScreenCells];
  ScreenReadCells(shown, cells);
  EXPECT_EQ(cells[0] >> 8, MakeAttribute(14, 1));
}

TEST_F(SysopChatTest, HangUpInAChatEndsTheDoor) {
  line.carrierGone = true;
  EndsTheDoor([] { SysopChat(); });
  EXPECT_EQ(LocalRow(10).substr(19, 16), "Carrier lost ...");
}

}  // namespace
