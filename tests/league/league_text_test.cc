/*
 * Tests the conversions between values and the words of a line: escaped text, counts, hex, board
 * names and UTC times. The readers are strict and take the spelling their writer makes, so a value
 * has one text form and a file read and written again can keep its bytes. Anything else gives no
 * value.
 */
#include "league/league_text.h"

#include <gtest/gtest.h>

TEST(LeagueText, WordsOfTextRoundTripEveryByte) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(TextOfWord(WordOfText(all)), all);
  struct Case {
    std::string text, word;
  } cases[] = {{"", "%"}, {"ANN LEE", "ANN%20LEE"}, {"100%", "100%25"}, {"\x8e", "%8E"}, {"A,B\"", "A,B\""}};
  // An empty text becomes a lone %, since a word of no characters would leave two blanks together,
  // which Words refuses.
  for (const Case& c : cases) {
    EXPECT_EQ(WordOfText(c.text), c.word);
    EXPECT_EQ(TextOfWord(c.word), c.text);
  }
}

TEST(LeagueText, WordsThatNoWriterMakesAreRefused) {
  // %41 is refused because A is written plain, and %8e because the writer's hex digits are upper
  // case here.
  for (const char* word : {"", "%2", "%zz", "%41", "%8e", "A B", "A%", "%%"}) EXPECT_FALSE(TextOfWord(word)) << word;
}

TEST(LeagueText, LinesSplitAtSingleBlanksOnly) {
  EXPECT_EQ(Words("a b c")->size(), 3u);
  for (const char* line : {"", " a", "a ", "a  b"}) EXPECT_FALSE(Words(line)) << "'" << line << "'";
}

TEST(LeagueText, CountsAreStrict) {
  EXPECT_EQ(Count("0"), 0);
  EXPECT_EQ(Count("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(Count("12", 12), 12);
  // With 12 as the highest value allowed, 13 is refused, and so are a sign, a leading zero and a
  // number past INT64_MAX.
  for (const char* w : {"", "-1", "+1", "01", "1a", "9223372036854775808", "13"}) EXPECT_FALSE(Count(w, 12)) << w;
}

TEST(LeagueText, HexIsLowerCaseOfExactLength) {
  EXPECT_EQ(HexOf("\x01\xab"), "01ab");
  EXPECT_EQ(BytesOfHex("01ab", 2), "\x01\xab");
  EXPECT_FALSE(BytesOfHex("01AB", 2));
  EXPECT_FALSE(BytesOfHex("01a", 2));
  EXPECT_FALSE(BytesOfHex("01abcd", 2));
}

TEST(LeagueText, BoardNames) {
  EXPECT_TRUE(ValidBoardName("Cave-BBS_2.net"));
  EXPECT_TRUE(ValidBoardName(std::string(32, 'a')));
  for (std::string n : {std::string(), std::string(33, 'a'), std::string("a b"), std::string("a/b"),
                        std::string("..%")})
    EXPECT_FALSE(ValidBoardName(n)) << n;
}

TEST(LeagueText, UtcTimes) {
  EXPECT_EQ(UtcText(0), "1970-01-01 00:00:00");
  EXPECT_EQ(UtcOfText("2027-01-02 12:30:05"), 1798893005);
  EXPECT_EQ(UtcText(1798893005), "2027-01-02 12:30:05");
  // Among these are a day that February lacks, hour 24 and a time before 1970, which would be
  // negative.
  for (const char* t : {"2027-02-30 00:00:00", "2027-1-02 12:30:05", "2027-01-02 24:00:00", "2027-01-02T12:30:05",
                        "1969-12-31 23:59:59"})
    EXPECT_FALSE(UtcOfText(t)) << t;
}
