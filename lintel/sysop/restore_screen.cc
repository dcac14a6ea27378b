#include "lintel/sysop/restore_screen.h"

#include <string>

#include "lintel/output/text_output.h"
#include "term/screen.h"

namespace {

constexpr int kRestoredRows = 23;

struct CellColors {
  int fg = 0;
  int bg = 0;
  bool blink = false;
  bool operator==(const CellColors&) const = default;
};

CellColors ColorsOf(uint16_t cell) {
  uint8_t attr = static_cast<uint8_t>(cell >> 8);
  return {attr & 15, (attr >> 4) & 7, (attr & 0x80) != 0};
}

// Shown at the current position, literally: a saved picture may hold any byte.
void Show(const std::string& text, const CellColors& c, bool lineEnd) {
  PrintText(text, {.fg = c.fg, .bg = c.bg, .blink = c.blink, .newline = lineEnd});
}

}  // namespace

// A run of cells in one colour goes out as one text. A cell whose colour differs from the
// one before ends the run, is sent by itself, and the next run starts after it. An empty
// run is not sent, except for the line end it carries.
void RestoreScreen(const uint16_t image[2000]) {
  ClearScreen();
  std::string run;
  CellColors previous = ColorsOf(image[0]);
  for (int row = 1; row <= kRestoredRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      uint16_t cell = image[(row - 1) * kScreenCols + (col - 1)];
      char ch = static_cast<char>(cell & 0xff);
      CellColors colors = ColorsOf(cell);
      if (colors == previous) {
        run += ch;
      } else {
        if (!run.empty()) Show(run, previous, false);
        Show(std::string(1, ch), colors, false);
        run.clear();
      }
      previous = colors;
    }
    bool lineEnd = row < kRestoredRows;
    if (!run.empty() || lineEnd) Show(run, previous, lineEnd);
    run.clear();
  }
}
