#include "lintel/input/read_input.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "lintel/lifecycle/line_watch.h"
#include "tests/door_fixture.h"

namespace {

class ReadInputTest : public DoorTest {
 protected:
  // An answer of up to maxLength characters (0: any), echoed in 10 on 0, from (row, col).
  std::optional<std::string> Ask(int maxLength, bool stopAtMax, int row, int col, const std::string& prompt = "",
                                 int timeout = 0) {
    return ReadInput({.maxLength = maxLength,
                      .timeout = timeout,
                      .stopAtMax = stopAtMax,
                      .echoFg = kBrightGreen,
                      .prompt = prompt,
                      .promptFg = kBrightCyan,
                      .promptRow = row,
                      .promptCol = col});
  }
  // What the empty or given prompt in 11 on 0 sends.
  static std::string Prompt(int row, int col, const std::string& text = "") { return Shown(row, col, 11, text); }
  static std::string Echo(int row, int col, const std::string& ch) { return Shown(row, col, 10, ch); }
};

TEST_F(ReadInputTest, FirstPrintableKeyEndsAOneKeyAnswer) {
  line.incoming = "\x01\x1b\tyn";
  EXPECT_EQ(Ask(1, true, 5, 10), "y");
  EXPECT_EQ(line.Sent(), Prompt(5, 10) + Echo(5, 10, "y") + "\r\n");
  EXPECT_EQ(line.incoming, "n");
  EXPECT_EQ(gDoor.CursorRow, 6);
  EXPECT_EQ(gDoor.CursorCol, 1);
}

TEST_F(ReadInputTest, EnterOnAnEmptyAnswerGivesEmptyText) {
  line.incoming = "\r";
  EXPECT_EQ(Ask(1, true, 3, 1), "");
  EXPECT_EQ(line.Sent(), Prompt(3, 1) + "\r\n");
}

TEST_F(ReadInputTest, TheSkippedLineEndIsOneShot) {
  line.incoming = "ab";
  EXPECT_EQ(ReadInput({.maxLength = 1, .stopAtMax = true, .promptRow = 3, .promptCol = 1, .lineEnd = false}), "a");
  EXPECT_EQ(line.Sent(), Prompt(3, 1) + Echo(3, 1, "a"));
  EXPECT_FALSE(gDoor.SkipInputNewLine);
  line.Sent().clear();
  EXPECT_EQ(Ask(1, true, 4, 1), "b");
  EXPECT_EQ(line.Sent(), Prompt(4, 1) + Echo(4, 1, "b") + "\r\n");
}

TEST_F(ReadInputTest, SixthKeyAtMaxLengthFiveRingsAndBackspaceFreesAPlace) {
  line.incoming = "abcdef\bg\r";
  EXPECT_EQ(Ask(5, false, 5, 10), "abcdg");
  std::string bell = At(5, 15) + Bright(15) + ESC "[0m" + "\a";
  EXPECT_EQ(line.Sent(), Prompt(5, 10) + Echo(5, 10, "a") + Echo(5, 11, "b") + Echo(5, 12, "c") + Echo(5, 13, "d") +
                           Echo(5, 14, "e") + bell + "\b \b" + Echo(5, 14, "g") + "\r\n");
  EXPECT_EQ(LocalRow(5), RowWith(10, "abcdg"));
}

TEST_F(ReadInputTest, BackspaceOnAnEmptyAnswerSendsNothing) {
  line.incoming = "\b\bx\r";
  EXPECT_EQ(Ask(0, true, 2, 1), "x");
  EXPECT_EQ(line.Sent(), Prompt(2, 1) + Echo(2, 1, "x") + "\r\n");
}

TEST_F(ReadInputTest, LocalBackspaceErasesOnBothScreens) {
  ConsoleQueueKeys("ab\b\r");
  EXPECT_EQ(Ask(0, true, 4, 1), "a");
  EXPECT_EQ(line.Sent(), Prompt(4, 1) + Echo(4, 1, "a") + Echo(4, 2, "b") + "\b \b" + "\r\n");
  EXPECT_EQ(LocalRow(4), RowWith(1, "a"));
}

TEST_F(ReadInputTest, AnswerTypedPastColumn80WrapsItsLastWordAndReturnsOneText) {
  line.incoming = "abc defghij\r";
  EXPECT_EQ(Ask(0, true, 5, 66, "Name: "), "abc defghij");
  std::string expected = Prompt(5, 66, "Name: ") + Echo(5, 72, "a") + Echo(5, 73, "b") + Echo(5, 74, "c") +
                         Echo(5, 75, " ") + Echo(5, 76, "d") + Echo(5, 77, "e") + Echo(5, 78, "f") +
                         Echo(5, 79, "g") +
                         // the word is erased where it began and written again on the next line
                         Shown(5, 76, 10, "    ") + "\r\n" + Echo(6, 1, "defg") + Echo(6, 5, "h") +
                         Echo(6, 6, "i") + Echo(6, 7, "j") + "\r\n";
  EXPECT_EQ(line.Sent(), expected);
  EXPECT_EQ(LocalRow(5), RowWith(66, "Name: abc"));
  EXPECT_EQ(LocalRow(6), RowWith(1, "defghij"));
}

TEST_F(ReadInputTest, BackspaceAtTheStartOfAWrappedLineReopensThePreviousLine) {
  line.incoming = "abc defg" + std::string(5, '\b') + "X\r";
  EXPECT_EQ(Ask(0, true, 5, 66, "Name: "), "abc X");
  std::string sent = line.Sent();
  std::string afterWrap = Echo(6, 1, "defg") + "\b \b\b \b\b \b\b \b" +
                          // the first line comes back after the prompt, behind its blank
                          Shown(5, 76, 15, "") + Echo(5, 76, "X") + "\r\n";
  ASSERT_GE(sent.size(), afterWrap.size());
  EXPECT_EQ(sent.substr(sent.size() - afterWrap.size()), afterWrap);
  EXPECT_EQ(LocalRow(5), RowWith(66, "Name: abc X"));
  EXPECT_EQ(LocalRow(6), std::string(80, ' '));
}

TEST_F(ReadInputTest, AWordLongerThanTheLineDoesNotWrap) {
  std::string word(20, 'w');
  line.incoming = word + "\r";
  EXPECT_EQ(Ask(0, true, 5, 70), word);
  EXPECT_EQ(gDoor.CursorRow, 6);
  // everything after column 79 is echoed in column 80
  EXPECT_NE(line.Sent().find(Echo(5, 80, "w") + Echo(5, 80, "w")), std::string::npos);
}

TEST_F(ReadInputTest, ManyWrappedLinesAreJoinedAndTheTwentyFirstFinishesTheAnswer) {
  // Each line: 70 letters and a blank from column 1, then "ab" ... wraps at column 80.
  std::string text;
  for (int i = 0; i < 25; i++) text += std::string(70, 'a' + i % 26) + " ";
  line.incoming = text + "\r";
  std::optional<std::string> answer = Ask(0, true, 1, 1);
  // 20 wrapped lines, then the answer ends where the next wrap would have been needed.
  ASSERT_TRUE(answer.has_value());
  std::string got = *answer;
  EXPECT_EQ(got.substr(0, 20 * 71), text.substr(0, 20 * 71));
  EXPECT_GT(got.size(), 20u * 71);
  EXPECT_LT(got.size(), 21u * 71 + 10);
  EXPECT_EQ(text.compare(0, got.size(), got), 0);
}

TEST_F(ReadInputTest, WhichCallerKeysReachTheAnswer) {
  struct Case {
    bool fossil;
    const char* typed;
    const char* answer;
  };
  for (const Case& c : {Case{false, "\x80\xe9\x7fz\r", "\x7fz"},  // 128 and above refused, 127 taken
                        Case{true, "*a*b\r", "ab"},                 // the FOSSIL prompt character is dropped
                        Case{false, "*a\r", "*a"}}) {               // on the UART line it is a key
    SCOPED_TRACE(c.typed);
    gDoor.UseFossil = c.fossil;
    line.incoming = c.typed;
    EXPECT_EQ(Ask(0, true, 1, 1), c.answer);
  }
}

TEST_F(ReadInputTest, KeysFromBothSidesInOnePassAreBothTaken) {
  ConsoleQueueKeys("L");
  line.incoming = "r\r";
  EXPECT_EQ(Ask(0, true, 1, 1), "Lr");
}

std::vector<std::string> gLocalKeysSeen;
void NoteLocalKey(const std::string& key) { gLocalKeysSeen.push_back(key); }

// Every key typed at the console reaches the door's handler in turn, the answer's own
// keys too, until the Enter that ends the answer; without a handler a local key is only
// activity.
TEST_F(ReadInputTest, LocalKeysGoToTheDoorsHandler) {
  gLocalKeysSeen.clear();
  gDoor.LocalKeyHandler = NoteLocalKey;
  ConsoleQueueKeys(std::string("L\0;\r", 4));
  EXPECT_EQ(Ask(0, false, 1, 1), "L");
  EXPECT_EQ(gLocalKeysSeen, (std::vector<std::string>{"L", std::string("\0;", 2)}));

  gDoor.LocalKeyHandler = nullptr;
  gDoor.LastActivity = 0;
  ConsoleQueueKeys(std::string("\0;\r", 3));
  EXPECT_EQ(Ask(0, false, 1, 1), "");
  EXPECT_NE(gDoor.LastActivity, 0);
  EXPECT_EQ(gLocalKeysSeen.size(), 2u);
}

TEST_F(ReadInputTest, ColourCodesInTheAnswerAreEchoedAsTyped) {
  line.incoming = "@x@\r";
  EXPECT_EQ(Ask(0, true, 1, 1), "@x@");
  EXPECT_EQ(line.Sent(), Prompt(1, 1) + Echo(1, 1, "@") + Echo(1, 2, "x") + Echo(1, 3, "@") + "\r\n");
}

TEST_F(ReadInputTest, WithoutEchoNothingOfTheKeyIsShown) {
  line.incoming = "q";
  EXPECT_EQ(ReadInput({.maxLength = 1, .stopAtMax = true, .echo = false}), "q");
  EXPECT_EQ(line.Sent(), Prompt(1, 1) + "\r\n");
}

TEST_F(ReadInputTest, LocalOnlyCallReadsOnlyTheKeyboardAndSendsNothing) {
  gDoor.Caller.LocalOnly = true;
  gDoor.Caller.BaudRate = "LOCAL";
  line.incoming = "caller";
  ConsoleQueueKeys("ok\r");
  EXPECT_EQ(Ask(0, true, 2, 1), "ok");
  EXPECT_EQ(line.Sent(), "");
  EXPECT_EQ(line.incoming, "caller");
  EXPECT_EQ(LocalRow(2), RowWith(1, "ok"));
}

TEST_F(ReadInputTest, OwnTimeOutGivesNoAnswerAndNoLineEnd) {
  EXPECT_EQ(Ask(1, true, 4, 1, "", 10), std::nullopt);
  EXPECT_EQ(line.Sent(), Prompt(4, 1));
  EXPECT_EQ(ClockSecond(), 10 * 3600 + 1 + 11);
}

TEST_F(ReadInputTest, OnTheRealClockTheOwnTimeOutComesInItsSecond) {
  ClearFakeClock();
  // The call started now, so a status mark met on the way finds the caller's hour left.
  gDoor.DoorStartMinute = static_cast<int16_t>(MinuteOfDay(Now()));
  gDoor.Caller.LogonMinute = gDoor.DoorStartMinute;
  int32_t start = ClockSecond();
  Ask(1, 1, 4, 1, "", 1);
  EXPECT_EQ(gDoor.InputText, "-1");
  EXPECT_EQ((ClockSecond() - start + 86400) % 86400, 2);  // the first second more than 1 after the start
}

TEST_F(ReadInputTest, NegativeTimeOutCountsByItsSize) {
  EXPECT_EQ(Ask(1, true, 4, 1, "", -5), std::nullopt);
  EXPECT_EQ(ClockSecond(), 10 * 3600 + 1 + 6);
}

TEST_F(ReadInputTest, AKeyDoesNotRestartTheAnswersOwnTimeOut) {
  line.incoming = "ab";
  EXPECT_EQ(Ask(0, true, 4, 1, "", 10), std::nullopt);
  EXPECT_EQ(ClockSecond(), 10 * 3600 + 1 + 11);
}

TEST_F(ReadInputTest, KeyboardTimeoutComesBeforeTheAnswersOwnTimeOut) {
  std::string sent = EndsTheDoor([&] { Ask(1, true, 4, 1, "", 240); });
  std::string text = "Keyboard timeout after 4.0 minutes . . .";
  EXPECT_NE(sent.find(Prompt(4, 1) + "\r\n\r\n" + At(6, 20) + Bright(12) + text + ESC "[0m\a\r\n"), std::string::npos);
  // 241 idle seconds, then the 3-second wait before the farewell
  EXPECT_EQ(ClockSecond(), 10 * 3600 + 1 + 241 + 3);
}

struct TimeoutCase {
  int setting;
  int effective;
  const char* text;
};

TEST_F(ReadInputTest, KeyboardTimeoutTexts) {
  for (const TimeoutCase& c : {TimeoutCase{240, 240, "Keyboard timeout after 4.0 minutes . . ."},
                               TimeoutCase{90, 90, "Keyboard timeout after 1.50 minutes . . ."},
                               TimeoutCase{30, 300, "Keyboard timeout after 5.0 minutes . . ."},
                               TimeoutCase{100, 100, "Keyboard timeout after 1.66 minutes . . ."}}) {
    SCOPED_TRACE(c.setting);
    SetFakeClock(ClockTime{2031, 6, 14, 10, 0, 1});
    gDoor.KeyboardTimeout = static_cast<int16_t>(c.setting);
    gDoor.Caller.AnsiOn = false;
    OpenComm(1, 0, false);  // a fresh call: the last one closed the line
    line.Sent().clear();
    std::string sent = EndsTheDoor([&] { Ask(1, true, 4, 1); });
    EXPECT_EQ(sent.substr(0, std::string("\r\n\r\n").size() + strlen(c.text) + 3),
              std::string("\r\n\r\n") + c.text + "\a\r\n");
    EXPECT_EQ(gDoor.KeyboardTimeout, c.effective);
    EXPECT_EQ(ClockSecond(), 10 * 3600 + 1 + c.effective + 1 + 3);
  }
}

TEST_F(ReadInputTest, CheckTimeCountsIdleSecondsFromTheLastActivity) {
  int32_t now = ClockSecond();
  int32_t last = now - 240;
  CheckTime(last);  // exactly the allowance is not yet too long
  EXPECT_EQ(last, now - 240);
  last = 0;
  CheckTime(last);  // no activity yet: counting starts now
  EXPECT_EQ(last, now);
  last = 86000;  // an idle spell across midnight counts as negative: no time-out
  CheckTime(last);
  EXPECT_EQ(line.Sent(), "");
  last = now - 241;
  EndsTheDoor([&] { CheckTime(last); });
}

TEST_F(ReadInputTest, TimeUsedUpEndsTheDoorWithoutAWait) {
  gDoor.Caller.EntryMinutesLeft = 1;
  gDoor.Caller.AnsiOn = false;
  std::string sent = EndsTheDoor([&] { Ask(1, true, 4, 1); });
  EXPECT_EQ(sent.substr(0, 38), "\r\nSorry, but your time has expired!\a\r\n");
  EXPECT_EQ(ClockSecond(), 10 * 3600 + 1);
}

// The time left is counted again at every pass, not only when the status line is drawn at
// a 30-second mark: a pass after a pause that went past the limit ends the visit before
// it takes another typed-ahead key.
TEST_F(ReadInputTest, TimeLeftIsCountedAgainAtEveryPass) {
  struct Case {
    int startSecond;  // of 10:00
    int pause;        // seconds the answer's handling took (a "No Tries Left!!" is 4)
    bool ends;
  };
  for (const Case& c : {Case{58, 4, true}, Case{59, 1, true}, Case{40, 4, false}, Case{29, 2, false},
                        Case{55, 30, true}}) {
    SCOPED_TRACE(std::to_string(c.startSecond) + "+" + std::to_string(c.pause));
    SetFakeClock(ClockTime{2031, 6, 14, 10, 0, c.startSecond});
    gDoor.Caller.EntryMinutesLeft = 2;  // below 2 from 10:01:00 on
    OpenComm(1, 0, false);
    gDoor.CommOpened = true;
    line.incoming = "G";
    EXPECT_EQ(Ask(1, true, 4, 1), "G");
    AdvanceFakeClock(c.pause);
    const int32_t after = ClockSecond();
    line.incoming = "G";
    line.Sent().clear();
    if (c.ends) {
      std::string sent = EndsTheDoor([&] { Ask(1, true, 4, 1); });
      EXPECT_NE(sent.find("Sorry, but your time has expired!"), std::string::npos);
      EXPECT_EQ(line.incoming, "G") << "the typed-ahead key is not taken";
      EXPECT_EQ(ClockSecond(), after) << "no wait for a 30-second mark";
      EXPECT_EQ(gDoor.Caller.MinutesLeft, 1);
    } else {
      EXPECT_EQ(Ask(1, true, 4, 1), "G");
      EXPECT_EQ(gDoor.Caller.MinutesLeft, 2);
    }
  }
}

// The wall clock set forward or back in the middle of a call (an NTP step, a resumed
// virtual machine, date -s) moves none of its timers: a key is still taken, the minutes
// stay, and the keyboard time-out and the end of the caller's time come at the seconds
// they would have come at.
TEST_F(ReadInputTest, AStepOfTheWallClockMovesNoTimerOfTheCall) {
  struct Case {
    int64_t step;      // seconds the wall clock is set on (back when negative)
    int minutesLeft;   // the caller's minutes at entry
    int startSecond;   // of 10:00
    const char* end;   // what ends the idle answer after the step
    int32_t endSecond; // on the call's clock, the farewell's pause included
  };
  const char* kIdle = "Keyboard timeout after 4.0 minutes . . .";
  const char* kUsedUp = "Sorry, but your time has expired!";
  for (const Case& c : {Case{540, 60, 1, kIdle, 10 * 3600 + 1 + 241 + 3},
                        Case{-86400, 60, 1, kIdle, 10 * 3600 + 1 + 241 + 3},
                        Case{-3600, 60, 1, kIdle, 10 * 3600 + 1 + 241 + 3},
                        Case{86400 * 400, 60, 1, kIdle, 10 * 3600 + 1 + 241 + 3},
                        Case{540, 2, 40, kUsedUp, 10 * 3600 + 60},
                        Case{-86400, 2, 40, kUsedUp, 10 * 3600 + 60}}) {
    SCOPED_TRACE(std::to_string(c.step) + " s, " + std::to_string(c.minutesLeft) + " minutes");
    SetFakeClock(ClockTime{2031, 6, 14, 10, 0, c.startSecond});
    gDoor.Caller.EntryMinutesLeft = static_cast<int16_t>(c.minutesLeft);
    gDoor.Caller.AnsiOn = false;
    OpenComm(1, 0, false);
    gDoor.CommOpened = true;
    line.incoming = "G";
    EXPECT_EQ(Ask(1, true, 4, 1), "G");
    const int minutes = gDoor.Caller.MinutesLeft;
    StepFakeWallClock(c.step);
    line.incoming = "G";
    EXPECT_EQ(Ask(1, true, 4, 1), "G");
    EXPECT_EQ(gDoor.Caller.MinutesLeft, minutes);
    line.Sent().clear();
    std::string sent = EndsTheDoor([&] { Ask(1, true, 4, 1); });
    EXPECT_NE(sent.find(c.end), std::string::npos) << sent;
    EXPECT_EQ(ClockSecond(), c.endSecond);
  }
}

TEST_F(ReadInputTest, IdleRefreshAtFiftySecondsPutsTheLineBackInUse) {
  // A call marked local-only but not a local run: the refresh takes the line up again,
  // and only from then on is the caller read.
  gDoor.Caller.LocalOnly = true;
  line.incoming = "z";
  EXPECT_EQ(Ask(1, true, 4, 1), "z");
  EXPECT_FALSE(gDoor.Caller.LocalOnly);
  EXPECT_EQ(ClockSecond(), 10 * 3600 + 1 + 50);
}

TEST_F(ReadInputTest, NoRefreshInALocalRun) {
  gDoor.Caller.LocalOnly = true;
  gDoor.Caller.BaudRate = "LOCAL";
  gDoor.Command = CommandOf("LOCAL");
  line.incoming = "z";
  EndsTheDoor([&] { Ask(1, true, 4, 1); });
  EXPECT_TRUE(gDoor.Caller.LocalOnly);
  EXPECT_EQ(line.incoming, "z");
}

TEST_F(ReadInputTest, CarrierLostEndsTheDoorWithTheLocalNotice) {
  line.carrierGone = true;
  EndsTheDoor([&] { Ask(1, true, 4, 1); });
  EXPECT_EQ(LocalRow(10), RowWith(20, "Carrier lost ... Loading Night Owl"));
  EXPECT_EQ(LocalAttr(10, 20), 0x0C);
  EXPECT_EQ(LocalAttr(10, 37), 0x0B);
  EXPECT_EQ(line.Sent(), "");  // nothing reaches a dead line, and no farewell is tried
}

TEST_F(ReadInputTest, CarrierLossRaisedBySendingEndsTheDoorAtTheNextPass) {
  SetCarrierLostHandler(OnCarrierLost);
  ArmCarrierNotify(true);
  line.carrierGone = true;
  SendText("x");
  line.carrierGone = false;  // the descriptor's own test would not see it any more
  EndsTheDoor([&] { Ask(1, true, 4, 1); });
  EXPECT_EQ(LocalRow(10), RowWith(20, "Carrier lost ... Loading Night Owl"));
}

// The idle refresh on a real line: the settings the door runs with are put back on the
// tty without closing it.
TEST_F(ReadInputTest, IdleRefreshReappliesTheLineSettingsOnARealTty) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string slaveName = ttyname(slave);
  UseFakeLine(nullptr);
  setenv("LINTEL_COM1", slaveName.c_str(), 1);
  OpenComm(1, 0, false);
  termios t{};
  tcgetattr(slave, &t);
  ASSERT_FALSE(t.c_lflag & ICANON);
  t.c_lflag |= ICANON | ECHO;  // something else on the machine meddled with the line
  tcsetattr(slave, TCSANOW, &t);

  EXPECT_EQ(Ask(1, true, 4, 1, "", 52), std::nullopt);
  tcgetattr(slave, &t);
  EXPECT_FALSE(t.c_lflag & ICANON);
  EXPECT_FALSE(t.c_lflag & ECHO);
  EXPECT_TRUE(CommOpen());

  CloseComm();
  unsetenv("LINTEL_COM1");
  close(slave);
  close(master);
  UseFakeLine(&line);
}

}  // namespace
