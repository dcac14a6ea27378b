// sold.dat counted in parts read side by side and read again by ticket number. Split in
// any number of parts, the file must give what one reading of it in memory gives: the
// same tickets by number, or the same first malformed line with the same problem; counted
// alone, the same count or the same line and problem.

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_file.h"
#include "common/ticket_lines.h"
#include "drawdesk/sold_index.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int parts = 1 + data[0] % 8;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string path = PutWorkFile("sold.dat", text);

  std::vector<TicketLine> want;
  int wantLine = 0;
  std::string wantProblem;
  try {
    want = ParseTicketLinesStrict("sold.dat", text);
  } catch (const DataFileError& e) {
    FUZZ_CHECK(e.line >= 1);
    wantLine = e.line;
    wantProblem = e.problem;
  }
  int64_t counted = -1;
  try {
    counted = CountSold(path, {.parts = parts, .smallestPart = 1});
  } catch (const DataFileError& e) {
    FUZZ_CHECK(wantLine == e.line);
    FUZZ_CHECK_EQ(wantProblem, e.problem);
  }
  SoldIndex index;
  try {
    index = IndexSold(path, {.parts = parts, .smallestPart = 1});
  } catch (const DataFileError& e) {
    FUZZ_CHECK(wantLine == e.line);
    FUZZ_CHECK_EQ(wantProblem, e.problem);
    return 0;
  }
  FUZZ_CHECK(wantLine == 0);
  FUZZ_CHECK(counted == index.tickets);
  FUZZ_CHECK(index.tickets == static_cast<int64_t>(want.size()));
  FUZZ_CHECK(index.length == static_cast<int64_t>(text.size()));
  for (size_t r = 0; r < want.size(); ++r) {
    const TicketLine got = SoldTicketAt(index, static_cast<int64_t>(r));
    FUZZ_CHECK_EQ(got.name, want[r].name);
    FUZZ_CHECK_EQ(got.code, want[r].code);
  }
  return 0;
}
