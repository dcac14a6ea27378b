// The ANSI interpreter of the PC screen, fed display files and whatever a BBS or a caller
// may send, mixed with the other screen operations the door uses between writes. Two
// screens get the same operations; one of them receives every ANSI text cut in two, so a
// sequence split across writes must end exactly as the text written at once. Both must
// stay consistent after every step.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "term/screen.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

PcScreen whole;
PcScreen split;

template <typename Op>
void Both(Op op) {
  op(whole);
  op(split);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  ScreenReset(whole);
  ScreenReset(split);
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange<int>(0, 11)) {
      case 0:
      case 1:
      case 2:
      case 3: {  // ANSI text, the usual step
        std::string text = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 600));
        size_t cut = in.ConsumeIntegralInRange<size_t>(0, text.size());
        ScreenWriteAnsi(whole, text);
        ScreenWriteAnsi(split, std::string_view(text).substr(0, cut));
        CheckScreen(split);
        ScreenWriteAnsi(split, std::string_view(text).substr(cut));
        break;
      }
      case 4: {  // plain text
        std::string text = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 200));
        bool lineEnd = in.ConsumeBool();
        Both([&](PcScreen& s) { ScreenWrite(s, text, lineEnd); });
        break;
      }
      case 5: {
        int row = in.ConsumeIntegralInRange<int>(-3, 30);
        int col = in.ConsumeIntegralInRange<int>(-3, 90);
        Both([&](PcScreen& s) { ScreenSetCursor(s, row, col); });
        break;
      }
      case 6: {
        int lastRow = in.ConsumeBool() ? 23 : in.ConsumeIntegralInRange<int>(-2, 30);
        Both([&](PcScreen& s) { ScreenSetScrollArea(s, lastRow); });
        break;
      }
      case 7:
        Both([](PcScreen& s) { ScreenClearArea(s); });
        break;
      case 8:
        Both([](PcScreen& s) {
          int row = 0, col = 0;
          ScreenBackspace(s, row, col);
          FUZZ_CHECK(row == s.row && col == s.col);
        });
        break;
      case 9: {
        int fg = in.ConsumeIntegralInRange<int>(-4, 40);
        int bg = in.ConsumeIntegralInRange<int>(-4, 20);
        Both([&](PcScreen& s) { ScreenSetColor(s, fg, bg); });
        break;
      }
      case 10: {
        int row = in.ConsumeIntegralInRange<int>(-2, 28);
        int col = in.ConsumeIntegralInRange<int>(-2, 83);
        uint8_t ch = in.ConsumeIntegral<uint8_t>();
        uint8_t attr = in.ConsumeIntegral<uint8_t>();
        Both([&](PcScreen& s) { ScreenWriteCell(s, row, col, ch, attr); });
        break;
      }
      case 11: {
        bool visible = in.ConsumeBool();
        Both([&](PcScreen& s) { ScreenShowCursor(s, visible); });
        break;
      }
    }
    CheckScreen(whole);
    CheckScreen(split);
    FUZZ_CHECK(SameScreen(whole, split));
  }
  for (int row = 1; row <= kScreenRows; ++row) FUZZ_CHECK(ScreenRowText(whole, row).size() == kScreenCols);
  return 0;
}
