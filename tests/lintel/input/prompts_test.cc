#include "lintel/input/prompts.h"

#include "lintel/output/text_output.h"
#include "tests/door_fixture.h"

namespace {

#define RESET ESC "[0m"

class PromptsTest : public DoorTest {
 protected:
  // What clearing row 23 from column 1 sends: the caller's cursor to row 23, the erase,
  // and the position once more.
  static std::string ClearRow23() {
    std::string to23 = At(23, 1) + ESC "[0;30;40m" RESET;
    return to23 + ESC "[1;37;40m" ESC "[0K" + to23;
  }
  // The blinking bright white span of the prompts.
  static std::string BlinkWhite(const std::string& text) {
    return RESET ESC "[1;37;40m" ESC "[5;37;40m" + text + RESET;
  }
};

TEST_F(PromptsTest, PressEnterWithAnsiCentresOnRow23AndLeavesTheScreenAsFound) {
  gDoor.CursorRow = 10;
  gDoor.CursorCol = 5;
  line.incoming = "x";
  EXPECT_EQ(PressEnter(), "x");
  std::string prompt = At(23, 26) + ESC "[1;31;40m Press (" + BlinkWhite("ENTER") + ESC "[1;31;40m) to Continue " RESET;
  std::string wait = At(23, 53) + ESC "[1;36;40m" RESET;
  EXPECT_EQ(line.Sent(), ClearRow23() + prompt + wait + ClearRow23() + Shown(10, 5, 15, ""));
  EXPECT_EQ(gDoor.CursorRow, 10);
  EXPECT_EQ(gDoor.CursorCol, 5);
  EXPECT_EQ(LocalScreen().row, 10);
  EXPECT_EQ(LocalScreen().col, 5);
  EXPECT_EQ(LocalRow(23), std::string(80, ' '));
  EXPECT_FALSE(gDoor.SkipInputNewLine);
}

TEST_F(PromptsTest, OutputAfterPressEnterGoesOnWhereItWas) {
  PrintText("above", {.fg = kBrightWhite, .row = 5, .col = 1});
  gDoor.CursorRow = 10;
  gDoor.CursorCol = 1;
  line.incoming = "\r";
  PressEnter();
  NewLines(1);
  PrintText("next", {.fg = kBrightWhite});
  // Nothing scrolled: the line end went from row 10, not from the prompt's row 23.
  EXPECT_EQ(LocalRow(5), RowWith(1, "above"));
  EXPECT_EQ(LocalRow(11), RowWith(1, "next"));
}

TEST_F(PromptsTest, PressEnterTakesEnterAsAnEmptyAnswer) {
  line.incoming = "\r";
  EXPECT_EQ(PressEnter(), "");
}

TEST_F(PromptsTest, PressEnterWithoutAnsiStartsALineAndLeavesThePrompt) {
  gDoor.Caller.AnsiOn = false;
  gDoor.CursorRow = 10;
  line.incoming = "\r";
  PressEnter();
  EXPECT_EQ(line.Sent(), "\r\n" + std::string(27, ' ') + " Press (ENTER) to Continue ");
  EXPECT_EQ(gDoor.CursorRow, 11);
  EXPECT_EQ(gDoor.CursorCol, 55);
  EXPECT_EQ(LocalRow(11), std::string(27, ' ') + " Press (ENTER) to Continue " + std::string(26, ' '));
}

TEST_F(PromptsTest, PressEnterWithoutAnsiOnRow23MovesDownOnce) {
  gDoor.Caller.AnsiOn = false;
  gDoor.CursorRow = 23;
  line.incoming = "\r";
  PressEnter();
  // The one line end on the bottom row scrolls the caller's screen with a second one.
  EXPECT_EQ(line.Sent(), "\r\n\r\n" + std::string(27, ' ') + " Press (ENTER) to Continue ");
}

TEST_F(PromptsTest, PressEnterOrExitWithAnsi) {
  gDoor.CursorRow = 22;
  line.incoming = "e";
  EXPECT_EQ(PressEnterOrExit(), "e");
  std::string prompt = At(23, 19) + ESC "[1;31;40m Press (" + BlinkWhite("ENTER") + ESC "[1;31;40m) to Continue or (" +
                       BlinkWhite("E") + ESC "[1;31;40m) to Exit " RESET;
  std::string wait = At(23, 61) + ESC "[1;36;40m" RESET;
  // Clearing row 23 first took the output there, so that is where it goes on.
  EXPECT_EQ(line.Sent(), ClearRow23() + ClearRow23() + prompt + wait + ClearRow23() + Shown(23, 1, 15, ""));
  EXPECT_EQ(LocalRow(23), std::string(80, ' '));
}

TEST_F(PromptsTest, PressEnterOrExitWithoutAnsiEndsItsLine) {
  gDoor.Caller.AnsiOn = false;
  gDoor.CursorRow = 22;
  line.incoming = "\r";
  PressEnterOrExit();
  // Row 23 is cleared first (the erase goes to every caller), which leaves the output
  // there; the prompt's line end then scrolls.
  EXPECT_EQ(line.Sent(), ESC "[1;37;40m" ESC "[0K" + std::string(20, ' ') +
                           "Press (ENTER) to Continue or (E) to Exit\r\n\r\n");
}

}  // namespace
