/*
 * Checks the small helpers for text and numbers: trimming, lenient reading of numbers, rounding
 * into integer ranges, line splitting, path endings and printed numbers. NumericValue and the
 * conversions are also tested together, because an overlong number passes through both and must
 * still end at the limit of the range.
 */
#include "common/text.h"

#include <gtest/gtest.h>

TEST(Text, TrimOnlyBlanks) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");
  EXPECT_EQ(Trim("    "), "");
}

TEST(Text, NumericValue) {
  // Reading stops at the first character that cannot continue the number, so "1 2" gives 1;
  // without digits the result is 0.
  struct { const char* text; double value; } cases[] = {
      {"12abc", 12}, {"", 0}, {"  -7", -7}, {"+3", 3}, {"2.5", 2.5}, {"abc", 0}, {"1 2", 1}, {".5", 0.5},
  };
  for (auto& c : cases) EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << c.text;
}

TEST(Text, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(ToInt16(2.5), 2);
  EXPECT_EQ(ToInt16(3.5), 4);
  EXPECT_EQ(ToInt16(-2.5), -2);
  EXPECT_EQ(ToInt16(2.6), 3);
}

TEST(Text, TooLargeForTheFieldIsHeldAtTheEnd) {
  EXPECT_EQ(ToInt16(70000), 32767);
  EXPECT_EQ(ToInt16(-70000), -32768);
  EXPECT_EQ(ToInt32(1e12), 2147483647);
}

TEST(Text, NumberTooLongForADoubleIsHeldAtTheEnd) {
  // 400 digits in a drop-file field are beyond a double: still the largest value, not 0.
  std::string digits(400, '9');
  EXPECT_EQ(ToInt16(NumericValue(digits)), 32767);
  EXPECT_EQ(ToInt32(NumericValue("-" + digits)), -2147483648);
  EXPECT_EQ(RoundHalfEven(NumericValue(digits)), INT64_MAX);
}

TEST(Text, SplitLinesTakesEveryLineEnd) {
  // CR LF counts as one line end, while the two LFs after c leave an empty line between them.
  std::vector<std::string> want = {"a", "b", "c", "", "d"};
  EXPECT_EQ(SplitLines("a\r\nb\rc\n\nd"), want);
  EXPECT_EQ(SplitLines("a\r\n"), std::vector<std::string>{"a"});
  EXPECT_TRUE(SplitLines("").empty());
}

TEST(Text, ReplaceEndInKind) {
  struct Case {
    const char* path;
    size_t n;
    const char* end;
    const char* out;
  };
  for (const Case& c : {
           // The last n characters give way to the new ending, which turns lower case when the
           // letters it replaces are all lower case. With mixed case, as in Users.Sys, it stays as
           // given.
           Case{"/bbs/node1/users.sys", 9, "PCBOARD.SYS", "/bbs/node1/pcboard.sys"},
           Case{"/BBS/NODE1/USERS.SYS", 9, "PCBOARD.SYS", "/BBS/NODE1/PCBOARD.SYS"},
           Case{"/bbs/node1/Users.Sys", 9, "PCBOARD.SYS", "/bbs/node1/PCBOARD.SYS"},
           Case{"/bbs/pcboard.sys", 3, "DAT", "/bbs/pcboard.dat"},
           Case{"/bbs/7/userinfo.dat", 12, "DOOR.SYS", "/bbs/7/door.sys"},
           Case{"/bbs/7/12345678.123", 12, "DOOR.SYS", "/bbs/7/DOOR.SYS"},  // no letters: as given
           Case{"a.sys", 9, "PCBOARD.SYS", "pcboard.sys"},                  // shorter than n: all of it
       }) {
    EXPECT_EQ(ReplaceEndInKind(c.path, c.n, c.end), c.out) << c.path;
  }
}

TEST(Text, PrintedNumber) {
  // A number that is not negative gets a blank in place of the sign, and a blank follows either
  // way.
  EXPECT_EQ(PrintedNumber(250), " 250 ");
  EXPECT_EQ(PrintedNumber(-3), "-3 ");
}
