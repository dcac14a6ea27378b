/*
 * Checks the text form of a round change and its reading back. JournalText writes a header, one
 * entry for each step and a commit line with a hash of everything before it. ParseJournal calls
 * the result complete only when that text is whole and unaltered, and a journal cut short gives no
 * steps.
 */
#include "common/round_journal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

RoundChange Sample() {
  RoundChange change;
  change.steps.push_back(WriteStep("sold.dat", 34, "\"ANN\",\"ABCD1\"\r\n", true));
  // The explicit length 3 keeps the zero byte and the line end in the string; such bytes must pass
  // through the journal unchanged.
  change.steps.push_back(WriteStep("players.dat", 62, std::string("R\0\n", 3), false));
  // The names contain a blank, so the journal gives their lengths, 21 and 16, and a reader need
  // not split at blanks.
  change.steps.push_back(RenameStep("bull/.win ner.ans.new", "bull/win ner.ans"));
  change.steps.push_back(CutStep("tempwin.dat", 0));
  return change;
}

}  // namespace

TEST(RoundJournal, WrittenByteForByte) {
  std::string body =
      "raffle journal\n"
      "write 8 sold.dat 34 1 15\n\"ANN\",\"ABCD1\"\r\n\n"
      "write 11 players.dat 62 0 3\nR" + std::string("\0", 1) + "\n\n"
      "rename 21 bull/.win ner.ans.new 16 bull/win ner.ans\n"
      "cut 11 tempwin.dat 0\n";
  // FNV-1a 64 of the body, worked out beside the code.
  uint64_t h = 14695981039346656037u;
  for (unsigned char c : body) h = (h ^ c) * 1099511628211u;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(h));
  EXPECT_EQ(JournalText(Sample()), body + "commit " + hash + "\n");
}

TEST(RoundJournal, ReadsBackTheChange) {
  ParsedJournal parsed = ParseJournal(JournalText(Sample()));
  ASSERT_TRUE(parsed.complete);
  EXPECT_EQ(parsed.change.steps, Sample().steps);
  ParsedJournal empty = ParseJournal(JournalText({}));
  EXPECT_TRUE(empty.complete);
  EXPECT_TRUE(empty.change.steps.empty());
}

TEST(RoundJournal, AJournalCutShortAtAnyByteIsIncomplete) {
  std::string whole = JournalText(Sample());
  for (size_t n = 0; n < whole.size(); ++n) {
    ParsedJournal parsed = ParseJournal(std::string_view(whole).substr(0, n));
    EXPECT_FALSE(parsed.complete) << "cut at " << n;
    EXPECT_TRUE(parsed.change.steps.empty()) << "cut at " << n;
  }
}

TEST(RoundJournal, AnyChangedByteMakesItIncomplete) {
  std::string whole = JournalText(Sample());
  for (size_t i = 0; i < whole.size(); ++i) {
    std::string bad = whole;
    // Turns a letter into its other case, so a hash digit a that became A must be refused too.
    bad[i] = static_cast<char>(bad[i] ^ 0x20);
    EXPECT_FALSE(ParseJournal(bad).complete) << "byte " << i;
  }
  EXPECT_FALSE(ParseJournal(whole + "x").complete);
}
