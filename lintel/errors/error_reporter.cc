#include "lintel/errors/error_reporter.h"

#include "common/line_end_check.h"
#include "common/text.h"
#include "lintel/errors/error_trap.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/serial.h"
#include "term/pc_colors.h"

namespace {

struct ErrorEntry {
  int number;
  const char* text;
};

constexpr ErrorEntry kErrors[] = {
    {1, "NEXT without FOR"},      {2, "Syntax Error"},           {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},           {5, "Illegal Function Call"},  {6, "Overflow"},
    {7, "Out of Memory"},         {9, "Subscript out of range"}, {10, "Duplicate Definition"},
    {11, "Division by Zero"},     {13, "Type Mismatch"},         {14, "Out of String Space"},
    {24, "Device Timeout"},       {26, "FOR without NEXT"},      {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},   {50, "FIELD overflow"},        {52, "Bad File Number"},
    {53, "File not found"},       {54, "Bad File Mode"},         {55, "File already OPEN"},
    {57, "Device I/O Error"},     {58, "File Already Exists"},   {61, "Disk Full"},
    {62, "Input Past End"},       {63, "Bad record number"},     {64, "Bad file name"},
    {68, "Device unavailable"},   {70, "Permission denied"},     {75, "Path/File access error"},
    {76, "Path not found"},
};

constexpr uint8_t kBannerAttribute = MakeAttribute(kBrightWhite + kBlinking, kRed);
constexpr int kBannerRow = 8;
constexpr int kBannerCol = 20;

}  // namespace

std::string ErrorText(int number) {
  for (const ErrorEntry& e : kErrors)
    if (e.number == number) return e.text;
  return "Undefined error";
}

std::string ErrorLogLine(int number, int location, const std::string& date, const std::string& time) {
  return "Lintel: ERROR # " + PrintedNumber(number) + " in Line" + PrintedNumber(location) + " ON " + date +
         " AT " + time + "\r\n";
}

void DrawErrorBanner() {
  PcScreen& s = LocalScreen();
  const std::string word = "ERROR!";
  for (size_t n = 0; n < word.size(); ++n) {
    const uint8_t* glyph = FontGlyph(static_cast<uint8_t>(word[n]));
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (glyph[r] & (0x80 >> c))
          ScreenWriteCell(s, kBannerRow + r, kBannerCol + static_cast<int>(n) * 8 + c, '#', kBannerAttribute);
  }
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
  try {
    AppendLogLines("LINTEL.ERR", ErrorLogLine(number, location, DateText(now), TimeText(now)));
    return true;
  } catch (const DataFileError&) {
    // An error log that cannot be written leaves nothing further to do: the end stays.
    return false;
  }
}
