/*
 * Brings a fatal failure to its end: it is drawn on the local screen, left there to be read,
 * logged, noted for TellFatalEnd, and then DoorProgramEnd is thrown for RunUnderTrap to catch. The
 * log is tried before the note because the note says whether that worked, and the throw comes last
 * because nothing after it runs. ShowErrorScreen only draws, leaving the wait and the end to its
 * caller.
 */
#include "lintel/errors/error_reporter.h"

#include "common/line_end_check.h"
#include "common/text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/serial.h"
#include "term/pc_colors.h"

namespace {

constexpr uint8_t kBannerAttribute = MakeAttribute(kBrightWhite + kBlinking, kRed);
constexpr int kBannerRow = 8;
constexpr int kBannerCol = 20;

}  // namespace

std::string ErrorLogLine(int number, int location, const std::string& date, const std::string& time) {
  return "Lintel: ERROR # " + PrintedNumber(number) + " in Line" + PrintedNumber(location) + " ON " + date +
         " AT " + time + "\r\n";
}

void DrawErrorBanner() {
  PcScreen& s = LocalScreen();
  const std::string word = "ERROR!";
  for (size_t n = 0; n < word.size(); ++n) {
    // A glyph is eight row bytes with the high bit leftmost, and each set bit becomes one '#'.
    // Letters are 8 columns apart: the first R (n = 1) starts at column 28, and the six fill
    // columns 20 to 67.
    const uint8_t* glyph = FontGlyph(static_cast<uint8_t>(word[n]));
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (glyph[r] & (0x80 >> c))
          ScreenWriteCell(s, kBannerRow + r, kBannerCol + static_cast<int>(n) * 8 + c, '#', kBannerAttribute);
  }
}

void ShowErrorScreen(const std::string& message) {
  PcScreen& s = LocalScreen();
  ScreenSetColor(s, kBrightWhite, kBlack);
  ScreenClearArea(s);
  ScreenBell(s);
  DrawErrorBanner();
  ScreenSetColor(s, kBrightWhite, kBlack);
  ScreenSetCursor(s, 20, 20);
  ScreenWrite(s, message, true);
}

void ReportError(int number, int location, const FailureStory& story) {
  PcScreen& s = LocalScreen();
  ScreenClearArea(s);
  ScreenBell(s);
  DrawErrorBanner();
  ScreenSetCursor(s, 20, 20);
  ScreenSetColor(s, kBrightRed + kBlinking, kBlack);
  ScreenWrite(s, ErrorText(number), false);
  ScreenSetColor(s, kBrightWhite, kBlack);
  ScreenWrite(s, "  Aborting.......", true);
  FlushLine();  // the caller sees the end as the sysop does
  ConsoleRefresh();
  ConsoleWait(2);
  FatalEnd end{.story = story, .number = number, .logged = AppendErrorLog(number, location)};
  if (end.story.reason.empty()) end.story.reason = ErrorText(number);
  NoteFatalEnd(end);
  EndDoorProgram(kFatalEndStatus);
}

bool AppendErrorLog(int number, int location) {
  ClockTime now = Now();
  // ReportError runs inside RunUnderTrap's handlers, where a DataFileError let through would meet
  // no further catch and skip giving back the terminal and the line.
  try {
    AppendLogLines("LINTEL.ERR", ErrorLogLine(number, location, DateText(now), TimeText(now)));
    return true;
  } catch (const DataFileError&) {
    // An error log that cannot be written leaves nothing further to do: the end stays.
    return false;
  }
}
