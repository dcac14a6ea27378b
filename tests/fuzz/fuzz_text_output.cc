// The door's output path with texts that carry colour codes (game texts, names and answers
// of callers, prize lines of the sysop): PrintText and its companions on a fake line, with
// the mirror on or off. The output position must stay within rows 1-23 and columns 1-80,
// the local screen consistent, and nothing may reach the line of a local-only call.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "lintel/state/door_state.h"
#include "lintel/output/text_output.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "tests/fake_line.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckOutputState(FakeLine& line) {
  FUZZ_CHECK(gDoor.CursorRow >= 1 && gDoor.CursorRow <= 23);
  FUZZ_CHECK(gDoor.CursorCol >= 1 && gDoor.CursorCol <= 80);
  CheckScreen(LocalScreen());
  if (gDoor.Caller.LocalOnly) FUZZ_CHECK(line.Sent().empty());
}

bool HasPrefixChar(const std::string& s) { return s.find_first_of("*%") != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  ResetDoorState();
  FakeLine line;  // a fresh line for every input
  UseFakeLine(&line);
  PcScreen& screen = LocalScreen();
  ScreenReset(screen);
  ScreenSetScrollArea(screen, 23);
  gDoor.Caller.AnsiOn = in.ConsumeBool();
  gDoor.Caller.ColorOn = in.ConsumeBool();
  gDoor.Caller.LocalScreenOn = in.ConsumeBool();
  gDoor.Caller.LocalOnly = in.ConsumeBool();

  static uint16_t before[kScreenCells];
  ScreenReadCells(screen, before);
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
      case 0:
      case 1:
      case 2:
      case 3: {
        int fg = in.ConsumeIntegralInRange<int>(-2, 40);
        int bg = in.ConsumeIntegralInRange<int>(-2, 40);
        bool blink = in.ConsumeBool();
        bool bell = in.ConsumeBool();
        int row = in.ConsumeIntegralInRange<int>(-2, 30);
        int col = in.ConsumeIntegralInRange<int>(-2, 90);
        bool newline = in.ConsumeBool();
        bool center = in.ConsumeBool();
        CaseChange caseChange = in.PickValueInArray({CaseChange::kLower, CaseChange::kNone, CaseChange::kUpper});
        bool codes = in.ConsumeBool();
        gDoor.LiteralEcho = in.ConsumeBool();
        std::string text = in.ConsumeRandomLengthString(300);
        PrintText(text, {.fg = fg,
                         .bg = bg,
                         .blink = blink,
                         .bell = bell,
                         .row = row,
                         .col = col,
                         .newline = newline,
                         .center = center,
                         .caseChange = caseChange,
                         .colorCodes = codes});
        FUZZ_CHECK(!gDoor.LiteralEcho);  // one-shot
        break;
      }
      case 4: {
        std::string text = in.ConsumeRandomLengthString(300);
        int start = in.ConsumeIntegralInRange<int>(-3, static_cast<int>(text.size()) + 3);
        std::string stripped = text;
        StripColorCodes(stripped, start);
        FUZZ_CHECK(stripped.size() <= text.size());
        if (!HasPrefixChar(text)) FUZZ_CHECK(stripped == text);
        break;
      }
      case 5: {
        int bg = in.ConsumeIntegralInRange<int>(-1, 60);
        size_t sentBefore = line.Sent().size();
        ClearScreen({.bg = bg});
        // Whatever the number, the erase goes out in one of the eight PC backgrounds, and
        // the cursor-home after it.
        std::string sent = line.Sent().substr(sentBefore);
        if (gDoor.Caller.AnsiOn && !gDoor.Caller.LocalOnly)
          FUZZ_CHECK(sent.size() == 17 && sent.compare(0, 8, "\x1b[1;37;4") == 0 && sent[8] >= '0' && sent[8] <= '7' &&
                     sent.compare(9, 8, "m\x1b[2J\x1b[H") == 0);
        FUZZ_CHECK(gDoor.CursorRow == 1 && gDoor.CursorCol == 1);
        break;
      }
      case 6: {
        int row = in.ConsumeIntegralInRange<int>(-2, 30);
        int col = in.ConsumeIntegralInRange<int>(-2, 90);
        int bg = in.ConsumeIntegralInRange<int>(-2, 20);
        ClearToEol({.row = row, .col = col, .bg = bg});
        break;
      }
      case 7:
        NewLines(in.ConsumeIntegralInRange<int>(-1, 30));
        FUZZ_CHECK(gDoor.CursorCol >= 1);
        break;
    }
    CheckOutputState(line);
  }
  if (!gDoor.Caller.LocalScreenOn) {
    static uint16_t after[kScreenCells];
    ScreenReadCells(screen, after);
    FUZZ_CHECK(std::memcmp(before, after, sizeof before) == 0);
  }
  UseFakeLine(nullptr);
  return 0;
}
