#include "drawdesk/sold_index.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/data_file.h"
#include "common/ticket_lines.h"
#include "tests/data_errors.h"
#include "tests/temp_dir.h"

namespace {

// Every kind of line end and line form sold.dat may hold.
std::string MixedLines(int count) {
  const char* forms[] = {"\"NAME %d\",\"ABCD%d\"\r\n", "\"N%d\",\"CODE%d\"\n", "  \"X, %d\" ,\"Q%d\"\r",
                         "PLAIN %d  ,P%d\r\n", "\"\",\"%d%d\"\r"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, forms[i % 5], i, i * 7);
    text += line;
  }
  return text;
}

// Lines as the door writes them only (more than a piece of a part's reading).
std::string WrittenLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\"CALLER " + std::to_string(i) + "\",\"C" + std::to_string(i * 7) + "\"\r\n";
  return text;
}

// The index must count what the stream reads, and give back each ticket by its number.
void ExpectIndexOf(const std::string& path, const std::string& text, const SoldIndexOptions& options,
                   const std::string& what) {
  std::vector<TicketLine> want = ParseTicketLinesStrict("sold.dat", text);
  SoldIndex index = IndexSold(path, options);
  ASSERT_EQ(index.tickets, static_cast<int64_t>(want.size())) << what;
  EXPECT_EQ(CountSold(path, options), index.tickets) << what;
  EXPECT_EQ(index.length, static_cast<int64_t>(text.size())) << what;
  for (size_t r = 0; r < want.size(); ++r) ASSERT_EQ(SoldTicketAt(index, static_cast<int64_t>(r)), want[r]) << what << " ticket " << r;
}

}  // namespace

TEST(SoldIndex, EveryTicketByItsNumberHoweverTheFileIsSplit) {
  // Several marks per part; the parts' edges fall on every kind of line end.
  TempDir dir;
  const std::string big = MixedLines(5000);
  WriteBytes(dir / "sold.dat", big);
  for (int parts : {1, 2, 3, 8})
    ExpectIndexOf(dir / "sold.dat", big, {.parts = parts, .smallestPart = 1}, "parts " + std::to_string(parts));

  // A small file, in as many parts as it has bytes, is split after every line end; the
  // last line has no line end.
  const std::string small = MixedLines(11) + "\"LAST\",\"END1\"";
  WriteBytes(dir / "sold.dat", small);
  for (int parts : {2, 5, 7, static_cast<int>(small.size())})
    ExpectIndexOf(dir / "sold.dat", small, {.parts = parts, .smallestPart = 1}, "parts " + std::to_string(parts));
  EXPECT_EQ(IndexSold(dir / "sold.dat", {.parts = static_cast<int>(small.size()), .smallestPart = 1}).parts.size(), 12u);

  // The written form alone, over several pieces of each part, the quick check's whole path.
  const std::string written = WrittenLines(12000) + MixedLines(3);
  WriteBytes(dir / "sold.dat", written);
  ExpectIndexOf(dir / "sold.dat", written, {.parts = 1}, "written");

  WriteBytes(dir / "sold.dat", "");
  EXPECT_EQ(IndexSold(dir / "sold.dat").tickets, 0);
  EXPECT_EQ(CountSold(dir / "sold.dat"), 0);
}

TEST(SoldIndex, TellsTheFirstMalformedLineByItsNumberInTheFile) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // after the file's name
  } cases[] = {
      {"two bad lines", MixedLines(40) + "\"A\"\r\n" + MixedLines(40) + "\"B\r\n", " line 41: ticket code is missing"},
      {"an empty line", MixedLines(7) + "\r\n\r\n" + MixedLines(3), " line 8: empty line (a ticket needs a name and a ticket code)"},
      {"the last line", MixedLines(30) + "\"A\",\"B\",\"C\"", " line 31: more than a name and a ticket code"},
      // Past several pieces of a part's reading, after lines of the written form only.
      {"far on", WrittenLines(40000) + "\"A\",\"B\",\"C\"\r\n" + MixedLines(9),
       " line 40001: more than a name and a ticket code"},
      {"a quote too many", MixedLines(20) + "\"A\",\"B\"\"C\",\"D\"\r\n", " line 21: more than a name and a ticket code"},
      {"a line end within a text", MixedLines(12) + "\"A\",\"B\n\"\r\n", " line 13: ticket code without its closing quote"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteBytes(dir / "sold.dat", c.text);
    for (int parts : {1, 2, 4, 7}) {
      const SoldIndexOptions options{.parts = parts, .smallestPart = 1};
      EXPECT_EQ(DataErrorOf([&] { IndexSold(dir / "sold.dat", options); }), dir / "sold.dat" + c.error)
          << c.what << ", parts " << parts;
      EXPECT_EQ(DataErrorOf([&] { CountSold(dir / "sold.dat", options); }), dir / "sold.dat" + c.error)
          << c.what << ", parts " << parts;
    }
  }
  EXPECT_EQ(DataErrorOf([&] { IndexSold(dir / "nothing.dat"); }), dir / "nothing.dat: the file is missing");
}

TEST(SoldIndex, AFileThatChangedAfterwardsIsTold) {
  TempDir dir;
  const std::string text = MixedLines(3000);
  WriteBytes(dir / "sold.dat", text);
  SoldIndex index = IndexSold(dir / "sold.dat", {.parts = 2, .smallestPart = 1});
  EXPECT_EQ(DataErrorOf([&] { SoldTicketAt(index, 3000); }), dir / "sold.dat: holds no ticket 3001");
  WriteBytes(dir / "sold.dat", text.substr(0, text.size() / 2));
  EXPECT_NE(DataErrorOf([&] { SoldTicketAt(index, 2999); }), "no error");
}
