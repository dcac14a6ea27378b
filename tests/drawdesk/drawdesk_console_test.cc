/*
 * Runs the console's plain mode on string streams, so the prompts, re-asked answers and printed
 * text can be compared exactly.
 */
#include "drawdesk/desk_console.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(DeskConsole, PlainPromptsRedoAndPositions) {
  std::istringstream in("abc\n1,2\r\n 4 \n\"a, b\"\nx,y\nz\n");
  std::ostringstream out;
  DeskStartPlain(in, out);
  DeskPrint("half");
  DeskAt(5, 4);  // a positioned text starts a line of its own
  DeskPrint("at 5");
  DeskClear();
  // "abc" and "1,2" are each refused with a redo; " 4 " passes with its blanks.
  EXPECT_EQ(AskNumber("N> "), 4);
  EXPECT_EQ(AskText("T> "), "a, b");
  EXPECT_EQ(AskText("T> "), "z");
  EXPECT_EQ(out.str(),
            "half\nat 5\nN> \nRedo from start\nN> \nRedo from start\nN> \nT> \nT> \nRedo from start\nT> \n");
  // The six input lines are used up, so the prompt is still printed before InputEnded is thrown.
  EXPECT_THROW(AskLine("more> "), InputEnded);
  DeskStop();
  EXPECT_EQ(out.str().substr(out.str().size() - 7), "more> \n");
}

TEST(DeskConsole, NoEscapesAndNoColoursWhenPlain) {
  std::istringstream in("");
  std::ostringstream out;
  DeskStartPlain(in, out);
  DeskColor(12, 0);
  DeskPrintLine("red");
  DeskClear();
  DeskColor(15, 0);
  DeskPrintLine("white");
  EXPECT_FALSE(DeskOnTerminal());
  EXPECT_EQ(out.str(), "red\nwhite\n");
}
