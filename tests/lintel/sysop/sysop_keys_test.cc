/*
 * Presses the sysop's local keys and checks what they do to the caller's record, to rows 24 and 25
 * of the local screen and to the bytes sent out on the line. A key takes one of two paths here:
 * straight into DispatchSysopKey, or onto the console queue, from where ReadInput passes it to the
 * handler set in SetUp. On the second path the fake line has to hold the caller's answer back
 * until the local keys are through. The state is the global gDoor, so a test that loops over cases
 * must first put back the fields it counts from.
 */
#include "lintel/sysop/sysop_keys.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lintel/input/read_input.h"
#include "lintel/output/status_line.h"
#include "lintel/output/text_output.h"
#include "tests/door_fixture.h"

namespace {

// The keys as the local keyboard gives them: the character 0 and the PC scan code.
const std::string kUp("\0H", 2);
// The length 2 is needed in these constants: built from the bare literal, the string would stop at
// its leading zero byte and be empty.
const std::string kDown("\0P", 2);
const std::string kLeft("\0K", 2);
const std::string kRight("\0M", 2);
const std::string kHome("\0G", 2);
const std::string kF1("\0;", 2);
const std::string kF2("\0<", 2);
const std::string kF3("\0=", 2);
const std::string kF4("\0>", 2);
const std::string kF5("\0?", 2);
const std::string kF6("\0@", 2);
const std::string kF7("\0A", 2);
const std::string kF8("\0B", 2);
const std::string kF9("\0C", 2);
const std::string kF10("\0D", 2);
const std::string kAltX("\0-", 2);
// Two literals, because "\01" in one piece is a single octal escape: the byte 1 instead of a zero
// followed by the digit.
const std::string kAltN("\0" "1", 2);
const std::string kEnd("\0O", 2);

// A screen picture as one value, since a bare array can be neither returned nor compared with ==.
// Equality covers characters and colours, but not the cursor or the scroll region.
struct Cells {
  uint16_t cell[kScreenCells];
  bool operator==(const Cells& other) const { return std::memcmp(cell, other.cell, sizeof cell) == 0; }
};

Cells LocalCells() {
  Cells c;
  ScreenReadCells(LocalScreen(), c.cell);
  return c;
}

class SysopKeys : public DoorTest {
 protected:
  // Without the handler, keys queued on the console would not reach DispatchSysopKey during an
  // answer. The status line is drawn first because the tests read their results from it.
  void SetUp() override {
    DoorTest::SetUp();
    gDoor.LocalKeyHandler = DispatchSysopKey;
    DrawStatusLine();
  }
  // One answer of one key from the caller, pressed once the sysop's keys are all in.
  void AnswerWith(const std::string& localKeys, const std::string& callerKey = "y") {
    ConsoleQueueKeys(localKeys);
    size_t keys = 0;
    // Counts keys, not bytes: a zero byte starts a two-byte key, anything else is one byte. Two up
    // arrows are 4 bytes but 2 keys, so the line gets two zero bytes, each a pass with nothing
    // from the caller, and then "y".
    for (size_t i = 0; i < localKeys.size(); i += localKeys[i] == '\0' ? 2 : 1) ++keys;
    line.incoming = std::string(keys, '\0') + callerKey;
    answer = ReadInput({.maxLength = 1, .stopAtMax = true, .promptRow = 5, .promptCol = 1});
  }
  std::optional<std::string> answer;  // what the last AnswerWith returned
  static std::string MinutesLeftShown() { return LocalRow(25).substr(70, 3); }
  // The letters in the brackets after F3, F4 and F7, in that order. They are marks only while the
  // help line is up; on the status line the same columns hold other text.
  static std::string HelpMarks() {
    std::string row = LocalRow(25);
    return std::string{row[11], row[23], row[46]};
  }
};

// Bytes count as unsigned, so "\xff" is 255 and not -1. The up arrow is 0 + 256 * 72 = 18432; the
// empty string gives 0.
TEST(KeyCodeTest, FirstCharacterPlus256TimesTheSecond) {
  struct Case {
    std::string key;
    int code;
  } cases[] = {
      {"", 0}, {"a", 97}, {"\x1b", 27}, {"\xff", 255}, {kUp, 18432}, {kDown, 20480}, {kLeft, 19200},
      {kRight, 19712}, {kHome, 18176}, {kF3, 15616}, {kF10, 17408}, {kAltX, 11520}, {kAltN, 12544},
      {"ab", 97 + 256 * 98}, {"\x01\xff", 1 + 256 * 255},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyCode(c.key), c.code) << c.code;
}

// Each up arrow takes 5 off the minutes charged, and a negative charge adds time: 60 - (-10) = 70.
TEST_F(SysopKeys, TwoUpArrowsGiveTenMoreMinutesShownAtOnce) {
  EXPECT_EQ(MinutesLeftShown(), " 60");
  AnswerWith(kUp + kUp);
  EXPECT_EQ(gDoor.Caller.MinutesCharged, -10);
  EXPECT_EQ(gDoor.Caller.MinutesLeft, 70);
  EXPECT_EQ(MinutesLeftShown(), " 70");
  EXPECT_EQ(answer, "y");
}

TEST_F(SysopKeys, TimeAndLevelKeys) {
  struct Case {
    std::string keys;
    int16_t timeAdjust;
    int32_t level;
    const char* minutesShown;
  } cases[] = {
      {kDown, 5, 100, " 55"},
      {kUp + kDown + kUp, -5, 100, " 65"},
      {kRight + kRight, 0, 102, " 60"},
      {kLeft, 0, 99, " 60"},
  };
  for (const Case& c : cases) {
    // The keys change the running values, so every case starts again from 0 minutes and level 100.
    gDoor.Caller.MinutesCharged = 0;
    gDoor.Caller.SecurityLevel = 100;
    AnswerWith(c.keys);
    EXPECT_EQ(gDoor.Caller.MinutesCharged, c.timeAdjust);
    EXPECT_EQ(gDoor.Caller.SecurityLevel, c.level);
    EXPECT_EQ(MinutesLeftShown(), c.minutesShown);
    // The space at the end catches a digit left over from a longer number: 99 drawn over 102 must
    // not read 992.
    std::string level = "Sec(0)=" + std::to_string(c.level) + " ";
    EXPECT_EQ(LocalRow(25).substr(14, level.size()), level);
  }
}

// A full step would pass the end of the 16-bit range, so the value stops there instead of wrapping
// round: -32766 - 5 gives -32768, and 32765 + 5 gives 32767. The level stops at the 32-bit ends in
// the same way.
TEST_F(SysopKeys, TimeAndLevelStopAtTheEndsOfTheirFields) {
  gDoor.Caller.MinutesCharged = -32766;
  gDoor.Caller.SecurityLevel = INT32_MAX;
  DispatchSysopKey(kUp);
  DispatchSysopKey(kRight);
  EXPECT_EQ(gDoor.Caller.MinutesCharged, -32768);
  EXPECT_EQ(gDoor.Caller.SecurityLevel, INT32_MAX);
  gDoor.Caller.MinutesCharged = 32765;
  gDoor.Caller.SecurityLevel = INT32_MIN;
  DispatchSysopKey(kDown);
  DispatchSysopKey(kLeft);
  EXPECT_EQ(gDoor.Caller.MinutesCharged, 32767);
  EXPECT_EQ(gDoor.Caller.SecurityLevel, INT32_MIN);
}

// 33 keys wait at once, and none may be lost or merged: 30 * 5 = 150 minutes on top of 60 shows
// 210, and the level goes from 0 to 3.
TEST_F(SysopKeys, ABurstOfKeysIsCarriedOutKeyByKey) {
  std::string burst;
  for (int i = 0; i < 30; ++i) burst += kUp;
  burst += kRight + kRight + kRight;
  AnswerWith(burst);
  EXPECT_EQ(gDoor.Caller.MinutesCharged, -150);
  EXPECT_EQ(gDoor.Caller.SecurityLevel, 3);
  EXPECT_EQ(MinutesLeftShown(), "210");
  EXPECT_EQ(answer, "y");
}

TEST_F(SysopKeys, HomeSwitchesBetweenHelpAndStatusLine) {
  std::string status24 = LocalRow(24);
  std::string status25 = LocalRow(25);
  DispatchSysopKey(kHome);
  EXPECT_TRUE(gDoor.HelpLineShown);
  EXPECT_EQ(LocalRow(25), "  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat ");
  EXPECT_EQ(LocalRow(24).substr(2, 16), " \x18 = Add Time   ");
  DispatchSysopKey(kHome);
  EXPECT_FALSE(gDoor.HelpLineShown);
  EXPECT_EQ(LocalRow(24), status24);
  EXPECT_EQ(LocalRow(25), status25);
}

// Each switch flips between -1 and 0 and shows the help line with its new mark, whether
// the status line or the help line was up.
TEST_F(SysopKeys, SwitchKeysFlipAndShowTheHelpLine) {
  struct Case {
    std::string key;
    int16_t CallerRecord::*flag;
    const char* marksAfterFirst;
  } cases[] = {
      {kF3, &CallerRecord::PrinterOn, "YNN"},
      {kF4, &CallerRecord::PageBellOn, "NYN"},
      {kF7, &CallerRecord::CallerAlarmOn, "NNY"},
  };
  for (const Case& c : cases) {
    // The case before left the help line up. Drawing the status line again makes the first press
    // start from the status line and the second from the help line.
    DrawStatusLine();
    DispatchSysopKey(c.key);
    EXPECT_EQ(gDoor.Caller.*c.flag, -1);
    EXPECT_TRUE(gDoor.HelpLineShown);
    EXPECT_EQ(HelpMarks(), c.marksAfterFirst);
    DispatchSysopKey(c.key);
    EXPECT_EQ(gDoor.Caller.*c.flag, 0);
    EXPECT_TRUE(gDoor.HelpLineShown);
    EXPECT_EQ(HelpMarks(), "NNN");
  }
  EXPECT_EQ(line.Sent(), "");
}

// The switch must test for non-zero: a bitwise flip of 1 would give -2, which still counts as on.
TEST_F(SysopKeys, AnyNonZeroSwitchCountsAsOn) {
  gDoor.Caller.PrinterOn = 1;
  DispatchSysopKey(kF3);
  EXPECT_EQ(gDoor.Caller.PrinterOn, 0);
}

// The same key twice clears the flag, and the other key replaces it. With the remaining drop file
// kinds the keys leave it empty.
TEST_F(SysopKeys, ExitFlagKeysOnPcboardCalls) {
  struct Case {
    DropKind kind;
    std::vector<std::string> keys;
    const char* flag;
  } cases[] = {
      {DropKind::kUsersSys, {kAltX}, "X"},
      {DropKind::kUsersSys, {kAltX, kAltX}, ""},
      {DropKind::kUsersSys, {kAltX, kAltN}, "N"},
      {DropKind::kPcboardSys, {kAltN, kAltN}, ""},
      {DropKind::kPcboardSys, {kAltN, kAltX}, "X"},
      {DropKind::kDoorSys, {kAltX}, ""},
      {DropKind::kChainTxt, {kAltN}, ""},
      {DropKind::kNone, {kAltX, kAltN}, ""},
  };
  for (const Case& c : cases) {
    gDoor.Caller.DropFileKind = c.kind;
    gDoor.Caller.SysopExitFlag = "";
    for (const std::string& key : c.keys) DispatchSysopKey(key);
    EXPECT_EQ(gDoor.Caller.SysopExitFlag, c.flag) << "kind " << KindNumber(c.kind);
    if (IsPcboardKind(c.kind)) {
      // The status line shows it at once, blinking black on white.
      EXPECT_EQ(LocalRow(24)[73], *c.flag ? *c.flag : ' ');
      if (*c.flag != '\0') {
        EXPECT_EQ(LocalAttr(24, 74), MakeAttribute(16, 7));
      }
    }
  }
}

// The picture is taken after F9, so the comparison shows that Alt-X draws nothing on the blanked
// screen.
TEST_F(SysopKeys, ExitFlagWithTheLocalScreenOffIsKeptWithoutDrawing) {
  gDoor.Caller.DropFileKind = DropKind::kPcboardSys;
  DispatchSysopKey(kF9);
  Cells blank = LocalCells();
  DispatchSysopKey(kAltX);
  EXPECT_EQ(gDoor.Caller.SysopExitFlag, "X");
  EXPECT_TRUE(LocalCells() == blank);
}

TEST_F(SysopKeys, F9OffBlanksTheLocalScreenAndStopsTheMirror) {
  PrintText("Hello", {.fg = kYellow, .row = 3, .col = 1});
  // Drops the bytes of "Hello", so that the check below sees only what F9 itself sends.
  line.Sent().clear();
  DispatchSysopKey(kF9);
  EXPECT_FALSE(gDoor.Caller.LocalScreenOn);
  const PcScreen& s = LocalScreen();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(LocalRow(row), std::string(80, ' ')) << row;
  EXPECT_EQ(LocalAttr(24, 1), MakeAttribute(7, 0));
  EXPECT_FALSE(s.cursorVisible);
  EXPECT_EQ(s.row, 1);
  EXPECT_EQ(s.col, 1);
  EXPECT_EQ(s.scrollBottom, 25);
  EXPECT_EQ(line.Sent(), "");

  PrintText("Not mirrored", {.fg = kBrightWhite, .row = 4, .col = 1});
  EXPECT_EQ(LocalRow(4), std::string(80, ' '));
  EXPECT_EQ(line.Sent(), Shown(4, 1, 15, "Not mirrored"));
}

TEST_F(SysopKeys, F9TwiceLeavesABlankScreenAboveAFreshStatusLine) {
  PrintText("Hello", {.fg = kYellow, .row = 3, .col = 1});
  DrawStatusLine();
  std::string status24 = LocalRow(24);
  std::string status25 = LocalRow(25);
  line.Sent().clear();
  // A place away from the top left corner, where F9 off leaves the local cursor; switching on
  // again must take the position from gDoor.
  gDoor.CursorRow = 7;
  gDoor.CursorCol = 9;
  DispatchSysopKey(kF9);
  DispatchSysopKey(kF9);
  EXPECT_TRUE(gDoor.Caller.LocalScreenOn);
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(LocalRow(row), std::string(80, ' ')) << row;
  EXPECT_EQ(LocalRow(24), status24);
  EXPECT_EQ(LocalRow(25), status25);
  const PcScreen& s = LocalScreen();
  EXPECT_EQ(s.scrollBottom, 23);
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_EQ(s.row, 7);
  EXPECT_EQ(s.col, 9);
  EXPECT_EQ(line.Sent(), "");

  PrintText("Mirrored", {.fg = kBrightWhite, .row = 4, .col = 1});
  EXPECT_EQ(LocalRow(4), RowWith(1, "Mirrored"));
}

TEST_F(SysopKeys, F9OnRedrawsTheHelpLineAsStatusLine) {
  DispatchSysopKey(kHome);
  DispatchSysopKey(kF9);
  DispatchSysopKey(kF9);
  EXPECT_FALSE(gDoor.HelpLineShown);
  EXPECT_EQ(LocalRow(25).substr(59, 9), "HOME=Help");
}

TEST_F(SysopKeys, F8ThrowsTheCallerBackWithTheFarewell) {
  // The caller sends no key, so the end can only come from F8 while the answer is being read.
  std::string sent = EndsTheDoor([&] { AnswerWith(kF8, ""); });
  EXPECT_NE(sent.find("Thank you for using "), std::string::npos) << sent;
  EXPECT_NE(sent.find("Please wait while "), std::string::npos) << sent;
}

TEST_F(SysopKeys, KeysWithoutACommandChangeNothing) {
  std::vector<std::string> keys = {kF1, kF2, kF6, kEnd, "\x1b", std::string("\0\x01", 2), std::string("\0\xff", 2),
                                   "a", "\x7f", "\x03"};
  // Taken before the keys, so a redraw that alters a single character or colour shows up.
  Cells before = LocalCells();
  CallerRecord rec = gDoor.Caller;
  for (const std::string& key : keys) DispatchSysopKey(key);
  EXPECT_TRUE(LocalCells() == before);
  EXPECT_EQ(gDoor.Caller.MinutesCharged, rec.MinutesCharged);
  EXPECT_EQ(gDoor.Caller.SecurityLevel, rec.SecurityLevel);
  EXPECT_EQ(gDoor.Caller.LocalScreenOn, rec.LocalScreenOn);
  EXPECT_EQ(gDoor.InputText, "");
  EXPECT_FALSE(gDoor.ChatActive);
  EXPECT_EQ(line.Sent(), "");
}

TEST_F(SysopKeys, EscOutsideAChatDoesNotEndTheAnswer) {
  ConsoleQueueKeys("\x1b");
  // The zero byte gives Esc a pass of its own before the caller types; the answer must then hold
  // neither an end nor a trace of it.
  line.incoming = std::string("\0", 1) + "ok\r";
  EXPECT_EQ(ReadInput({.promptRow = 5, .promptCol = 1}), "ok");
}

// The caller's line never reaches the sysop's commands: the same bytes are only typing.
TEST_F(SysopKeys, CallerSendingFunctionKeyBytesOnlyTypes) {
  // Zero bytes and Esc are dropped and the printable rest is kept: H, D, B, ? and - from the five
  // keys, then [A and OP from the two escape sequences.
  line.incoming = kUp + kF10 + kF8 + kF5 + kAltX + "\x1b[A\x1bOP\r";
  // On this kind of call Alt-X from the sysop would set the exit flag, so the empty flag below
  // proves something.
  gDoor.Caller.DropFileKind = DropKind::kPcboardSys;
  EXPECT_EQ(ReadInput({.promptRow = 5, .promptCol = 1}), "HDB?-[AOP");
  EXPECT_EQ(gDoor.Caller.MinutesCharged, 0);
  EXPECT_EQ(gDoor.Caller.SysopExitFlag, "");
  EXPECT_FALSE(gDoor.ChatActive);
  EXPECT_EQ(line.Sent().find("CHAT"), std::string::npos);
  EXPECT_EQ(line.Sent().find("DOS"), std::string::npos);
}

}  // namespace
