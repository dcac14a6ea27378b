/*
 * Checks the text form of a journal in both directions: a change goes through JournalText and is
 * compared byte for byte, then through ParseJournal and back into steps. What is read is judged by
 * two results, the complete records found and `end`, the offset just behind the last of them.
 * Damaged, cut and mixed texts must stop the reading at that point. The numbering of generations
 * is checked on its own.
 */
#include "common/round_journal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds a step of each kind. The bytes with a NUL and a line feed, and the paths with a blank, can
// be read back only because the text gives the lengths.
RoundChange Sample() {
  RoundChange change;
  change.steps.push_back(WriteStep("sold.dat", 34, "\"ANN\",\"ABCD1\"\r\n", true));
  change.steps.push_back(WriteStep("players.dat", 62, std::string("R\0\n", 3), false));
  change.steps.push_back(RenameStep("bull/.win ner.ans.new", "bull/win ner.ans"));
  change.steps.push_back(CutStep("tempwin.dat", 0));
  return change;
}

// The body with its commit line: FNV-1a 64 of the body, worked out beside the code.
std::string Committed(const std::string& body) {
  uint64_t h = 14695981039346656037u;
  // The bytes are taken as unsigned: a negative char would be sign-extended and spoil the upper
  // bits of the hash.
  for (unsigned char c : body) h = (h ^ c) * 1099511628211u;
  // 16 hex digits and the closing NUL.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(h));
  return body + "commit " + hash + "\n";
}

}  // namespace

TEST(RoundJournal, WrittenByteForByte) {
  // In "write 8 sold.dat 34 1 15" the path has 8 bytes, the offset is 34, 1 stands for cutAfter,
  // and 15 bytes follow, then a line feed of their own. The NUL is added with an explicit length,
  // as a plain literal would end there.
  std::string body =
      "raffle journal\n"
      "write 8 sold.dat 34 1 15\n\"ANN\",\"ABCD1\"\r\n\n"
      "write 11 players.dat 62 0 3\nR" + std::string("\0", 1) + "\n\n"
      "rename 21 bull/.win ner.ans.new 16 bull/win ner.ans\n"
      "cut 11 tempwin.dat 0\n";
  EXPECT_EQ(JournalText(Sample()), Committed(body));
}

TEST(RoundJournal, ARecordOfTheLogCarriesItsGenerationAndBoot) {
  RoundChange change;
  change.steps.push_back(WriteStep("tickleft.dat", 0, "9\r\n", true));
  std::string body =
      "raffle journal\n"
      "log 00000000000000ff 36f5d2ed-e7cb-4b99-a948-4231fe33b3df\n"
      "write 12 tickleft.dat 0 1 3\n9\r\n\n";
  EXPECT_EQ(JournalText(change, {"00000000000000ff", "36f5d2ed-e7cb-4b99-a948-4231fe33b3df"}), Committed(body));
  // The boot unknown.
  EXPECT_NE(JournalText(change, {"00000000000000ff", ""}).find("\nlog 00000000000000ff -\n"), std::string::npos);
}

TEST(RoundJournal, ReadsBackTheChange) {
  ParsedJournal parsed = ParseJournal(JournalText(Sample()));
  ASSERT_EQ(parsed.records.size(), 1u);
  EXPECT_EQ(parsed.records[0].change.steps, Sample().steps);
  EXPECT_EQ(parsed.records[0].tag.generation, "");
  EXPECT_FALSE(parsed.records[0].done);
  // A change without steps is still a complete record, unlike a text cut short, which gives none.
  ParsedJournal empty = ParseJournal(JournalText({}));
  ASSERT_EQ(empty.records.size(), 1u);
  EXPECT_TRUE(empty.records[0].change.steps.empty());
}

TEST(RoundJournal, AJournalCutShortAtAnyByteIsIncomplete) {
  std::string whole = JournalText(Sample());
  // The last cut takes away only the final line feed, and even that leaves the record incomplete.
  for (size_t n = 0; n < whole.size(); ++n) {
    ParsedJournal parsed = ParseJournal(std::string_view(whole).substr(0, n));
    EXPECT_TRUE(parsed.records.empty()) << "cut at " << n;
    EXPECT_EQ(parsed.end, 0u) << "cut at " << n;
  }
}

TEST(RoundJournal, AnyChangedByteMakesItIncomplete) {
  std::string whole = JournalText(Sample());
  for (size_t i = 0; i < whole.size(); ++i) {
    std::string bad = whole;
    // Flipping one bit always gives a different byte. It also turns a hash digit such as 'a' into
    // 'A', which must be refused too.
    bad[i] = static_cast<char>(bad[i] ^ 0x20);
    EXPECT_TRUE(ParseJournal(bad).records.empty()) << "byte " << i;
  }
  // Bytes after a complete record are one cut short: the record stands, they do not.
  ParsedJournal more = ParseJournal(whole + "x");
  EXPECT_EQ(more.records.size(), 1u);
  EXPECT_EQ(more.end, whole.size());
}

// The log: records one after another, each maybe marked done; a kill or a power cut may
// cut the last one short anywhere, and may leave bytes of an earlier journal behind it.
TEST(RoundJournal, ALogReadsUpToItsLastCompleteRecord) {
  const JournalTag tag{"0123456789abcdef", "36f5d2ed-e7cb-4b99-a948-4231fe33b3df"};
  const std::string first = JournalText(Sample(), tag) + std::string(kJournalDoneLine);
  RoundChange save;
  save.steps.push_back(WriteStep("players.dat", 124, std::string(62, 'C'), false));
  const std::string second = JournalText(save, tag);
  ParsedJournal both = ParseJournal(first + second);
  ASSERT_EQ(both.records.size(), 2u);
  EXPECT_TRUE(both.records[0].done);
  EXPECT_FALSE(both.records[1].done);
  EXPECT_EQ(both.records[1].change.steps, save.steps);
  EXPECT_EQ(both.records[1].tag.boot, tag.boot);
  EXPECT_EQ(both.end, first.size() + second.size());
  EXPECT_EQ(ParseJournal(first + second + std::string(kJournalDoneLine)).records[1].done, true);
  // From no byte of the second record to all but its last, `end` stays behind the first one's done
  // line.
  for (size_t n = 0; n < second.size(); ++n) {
    ParsedJournal parsed = ParseJournal(first + second.substr(0, n));
    EXPECT_EQ(parsed.records.size(), 1u) << "cut at " << n;
    EXPECT_EQ(parsed.end, first.size()) << "cut at " << n;
  }
  // Each text holds a record that is complete by itself, so its place behind the first one is what
  // rules it out.
  struct Case {
    const char* what;
    std::string after;
  } cases[] = {
      {"another generation", JournalText(save, {"0123456789abcdee", tag.boot})},
      {"a record without a log line", JournalText(save)},
      {"a done line twice", std::string(kJournalDoneLine) + second},
  };
  for (const Case& c : cases) {
    ParsedJournal parsed = ParseJournal(first + c.after);
    EXPECT_EQ(parsed.records.size(), 1u) << c.what;
    EXPECT_EQ(parsed.end, first.size()) << c.what;
  }
  // A record of earlier versions stands alone.
  EXPECT_EQ(ParseJournal(JournalText(Sample()) + second).records.size(), 1u);
}

TEST(RoundJournal, AJournalStartedAgainGetsAnotherGeneration) {
  EXPECT_EQ(NextJournalGeneration("00000000000000ff"), "0000000000000100");
  // The number wraps to zero and keeps its 16 digits.
  EXPECT_EQ(NextJournalGeneration("ffffffffffffffff"), "0000000000000000");
  // With no generation to count on from, only the form of the result is checked.
  std::string fresh = NextJournalGeneration("");
  EXPECT_EQ(fresh.size(), 16u);
  EXPECT_EQ(fresh.find_first_not_of("0123456789abcdef"), std::string::npos);
}

// A record written whole and marked done in this boot is in the page cache as it was
// written: read without its hash checked. Any other record must match its hash.
TEST(RoundJournal, ARecordMarkedDoneInThisBootIsTakenWithoutItsHash) {
  const std::string boot = "36f5d2ed-e7cb-4b99-a948-4231fe33b3df";
  std::string record = JournalText(Sample(), {"0123456789abcdef", boot});
  std::string badHash = record;
  // The last byte is the line feed, so this changes the final hash digit to another valid digit.
  badHash[badHash.size() - 2] = badHash[badHash.size() - 2] == '0' ? '1' : '0';
  struct Case {
    const char* what;
    std::string bytes;
    // The boot id handed to ParseJournal; a record is spared the hash check only if it names this
    // boot and is marked done.
    std::string trusted;
    size_t records;
  } cases[] = {
      {"done, this boot", badHash + "done\n", boot, 1},
      {"done, another boot", badHash + "done\n", "11111111-2222-3333-4444-555555555555", 0},
      {"done, no boot known", badHash + "done\n", "", 0},
      {"not done, this boot", badHash, boot, 0},
      {"a hash that is no hash", record.substr(0, record.size() - 3) + "zz\ndone\n", boot, 0},
  };
  // The "zz" case shows that even then the commit line must hold hex digits.
  for (const Case& c : cases) EXPECT_EQ(ParseJournal(c.bytes, c.trusted).records.size(), c.records) << c.what;
}
