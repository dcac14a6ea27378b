/*
 * Checks how typed answers become numbers, ticket counts, single-precision values, text, and yes
 * or no. The value parsers return whether the answer is acceptable and hand the value back through
 * their second argument. A blank answer is accepted as zero or as empty text.
 */
#include "drawdesk/answers.h"

#include <gtest/gtest.h>

TEST(DeskAnswers, Numbers) {
  struct { const char* answer; bool ok; double value; } cases[] = {
      {"", true, 0},      {"   ", true, 0},    {"5", true, 5},      {" 2.5 ", true, 2.5},
      {"-3", true, -3},   {"+4", true, 4},     {".5", true, 0.5},   {"7.", true, 7},
      {"abc", false, 0},  {"1,2", false, 0},   {"5a", false, 0},    {"1.2.3", false, 0},
      {"-", false, 0},    {".", false, 0},     {"1e3", false, 0},   {"1 2", false, 0},
  };
  for (auto& c : cases) {
    // No case expects -99, so a blank answer has to store its 0 and cannot pass by leaving v
    // alone.
    double v = -99;
    EXPECT_EQ(NumberAnswer(c.answer, v), c.ok) << c.answer;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.answer;
    }
  }
}

TEST(DeskAnswers, TicketCountsAndSinglesExactly) {
  TicketCount t = 0;
  EXPECT_TRUE(TicketCountAnswer(" 500", t));
  EXPECT_EQ(t, 5000000);
  EXPECT_TRUE(TicketCountAnswer("2.5", t));
  EXPECT_EQ(t, 25000);
  EXPECT_TRUE(TicketCountAnswer("", t));
  EXPECT_EQ(t, 0);
  EXPECT_FALSE(TicketCountAnswer("ten", t));
  // About 1e20, which is beyond a 64-bit integer even before the scaling to ten-thousandths.
  EXPECT_FALSE(TicketCountAnswer("99999999999999999999", t));
  float f = 0;
  EXPECT_TRUE(SingleAnswer("7", f));
  EXPECT_EQ(f, 7.0f);
  EXPECT_TRUE(SingleAnswer("-1.5", f));
  EXPECT_EQ(f, -1.5f);
  EXPECT_FALSE(SingleAnswer("3x", f));
}

TEST(DeskAnswers, TooSmallToHoldIsZeroTooLargeIsRefused) {
  // This is 1e-401, far below the smallest positive double of about 4.9e-324, so the conversion
  // underflows. That must count as zero and not as an answer out of range.
  std::string tiny = "." + std::string(400, '0') + "1";
  double v = -99;
  EXPECT_TRUE(NumberAnswer(tiny, v));
  EXPECT_EQ(v, 0.0);
  float f = -99;
  EXPECT_TRUE(SingleAnswer("-0." + std::string(60, '0') + "5", f));
  EXPECT_EQ(f, 0.0f);
  TicketCount t = -1;
  EXPECT_TRUE(TicketCountAnswer(tiny, t));
  EXPECT_EQ(t, 0);
  EXPECT_FALSE(NumberAnswer("1" + std::string(400, '0'), v));
  EXPECT_FALSE(SingleAnswer("1" + std::string(40, '0'), f));
  // This is 1e40, over the largest float of about 3.4e38 though well within a double. The leading
  // zeros and the fraction must not hide its size.
  EXPECT_FALSE(SingleAnswer("0001" + std::string(40, '0') + ".5", f));
}

TEST(DeskAnswers, TextIsOneField) {
  // Quotes keep commas and blanks, and whatever follows the closing quote is dropped unless it
  // holds a comma. A comma outside quotes would begin a second field, so the answer is refused, as
  // is a quote left open.
  struct { const char* answer; bool ok; const char* text; } cases[] = {
      {"hello", true, "hello"},
      {"   My BBS   ", true, "My BBS"},
      {"\"My, BBS\"", true, "My, BBS"},
      {"  \"  kept blanks \"  ", true, "  kept blanks "},
      {"\"abc\"xyz", true, "abc"},
      {"", true, ""},
      {"    ", true, ""},
      {"\"\"", true, ""},
      {"My, BBS", false, ""},
      {"\"a\",b", false, ""},
      {"a,", false, ""},
      {"\"open", false, ""},
  };
  for (auto& c : cases) {
    std::string text = "unchanged";
    EXPECT_EQ(TextAnswer(c.answer, text), c.ok) << c.answer;
    if (c.ok) {
      EXPECT_EQ(text, c.text) << c.answer;
    }
  }
}

TEST(DeskAnswers, YesAndNoInEitherCase) {
  EXPECT_TRUE(IsYes("y"));
  EXPECT_TRUE(IsYes("Y"));
  EXPECT_FALSE(IsYes("yes"));
  EXPECT_FALSE(IsYes(""));
  EXPECT_TRUE(IsNo("n"));
  EXPECT_TRUE(IsNo("N"));
  EXPECT_FALSE(IsNo("no"));
}

TEST(DeskAnswers, PrintedSingles) {
  // A number that is not negative has a blank where the minus sign would stand, and one more blank
  // follows every number.
  EXPECT_EQ(PrintedSingle(3), " 3 ");
  EXPECT_EQ(PrintedSingle(2.5f), " 2.5 ");
  EXPECT_EQ(PrintedSingle(-1), "-1 ");
  EXPECT_EQ(PrintedSingle(0), " 0 ");
}
