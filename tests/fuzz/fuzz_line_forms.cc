// Field reading and whole-line reading, mixed in any order over any text, as the readers
// of the round's files mix them. The reader must stay on the file's lines, fields never
// hold a line end, numbers read must write back to themselves, and where no field remains
// no number can be read and no text but an empty one after a comma.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_file.h"
#include "common/line_forms.h"
#include "common/ticket_count.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t kMostReads = 24;

void CheckPosition(const LineReader& r) {
  FUZZ_CHECK(r.line <= r.lines.size());
  if (r.line < r.lines.size()) FUZZ_CHECK(r.col <= r.lines[r.line].size());
  FUZZ_CHECK(CurrentLineNumber(r) == static_cast<int>(r.line) + 1);
}

bool NoLineEnd(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<int> reads;
  size_t count = in.ConsumeIntegralInRange<size_t>(1, kMostReads);
  for (size_t i = 0; i < count; ++i) reads.push_back(in.ConsumeIntegralInRange<int>(0, 3));
  std::string text = in.ConsumeRemainingBytesAsString();
  LineReader r = ReaderOfText("test.dat", text);
  for (int read : reads) {
    bool nothingLeft = NoMoreFields(r);
    try {
      switch (read) {
        case 0: {
          std::string field = ReadTextField(r, "name");
          FUZZ_CHECK(NoLineEnd(field));
          if (nothingLeft) FUZZ_CHECK(field.empty());
          break;
        }
        case 1: {
          TicketCount c = ReadTicketCountField(r, "count");
          FUZZ_CHECK(!nothingLeft);
          TicketCount again = 0;
          FUZZ_CHECK(ParseTicketCount(TicketCountText(c), again) && again == c);
          break;
        }
        case 2: {
          float v = ReadSingleField(r, "number");
          FUZZ_CHECK(!nothingLeft);
          LineReader back = ReaderOfText("back.dat", WrittenLine({SingleText(v)}));
          FUZZ_CHECK(ReadSingleField(back, "number") == v);
          break;
        }
        case 3:
          FUZZ_CHECK(NoLineEnd(ReadWholeLine(r, "line")));
          break;
      }
    } catch (const DataFileError& e) {
      FUZZ_CHECK(e.file == "test.dat" && e.line >= 1 && e.line <= static_cast<int>(r.lines.size()) + 1);
      return 0;
    }
    CheckPosition(r);
  }
  return 0;
}
