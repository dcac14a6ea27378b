// ansiview FILE: shows a display file (.ans with ANSI colour sequences, or plain .asc) on
// the local console the way the door shows it, until a key is pressed. Without a
// terminal the screen's text is printed instead, as UTF-8.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "term/cp437.h"

namespace {

// A file with a SAUCE record (128 bytes at its end, after Ctrl-Z and optional comment
// lines) ends its text at that Ctrl-Z; elsewhere 0x1A is the right-arrow glyph.
void CutSauceRecord(std::string& bytes) {
  constexpr size_t kRecord = 128;
  if (bytes.size() < kRecord || bytes.compare(bytes.size() - kRecord, 7, "SAUCE00") != 0) return;
  size_t end = bytes.rfind('\x1a', bytes.size() - kRecord);
  bytes.resize(end == std::string::npos ? bytes.size() - kRecord : end);
}

// The file's lines written through the ANSI interpreter with a line end between them
// (CR LF, LF or a lone CR ends a line), so a 25-line file fills the screen exactly.
void ShowText(PcScreen& s, std::string_view text) {
  size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (!first) ScreenWrite(s, "", true);
    first = false;
    ScreenWriteAnsi(s, text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
}

void PrintScreen(const PcScreen& s) {
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string text = ScreenRowText(s, row);
    text.erase(text.find_last_not_of(' ') + 1);
    std::printf("%s\n", Cp437ToUtf8(text).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr, "usage: ansiview FILE\nShows a display file on the console; any key quits.\n");
    return 2;
  }
  std::string bytes;
  try {
    bytes = ReadFile(argv[1]);
  } catch (const PlatformError& e) {
    std::fprintf(stderr, "ansiview: %s\n", e.message.c_str());
    return 1;
  }
  CutSauceRecord(bytes);

  PcScreen& screen = LocalScreen();
  ScreenShowCursor(screen, false);
  ShowText(screen, bytes);

  ConsoleOptions options;
  options.allowConsoleEnv = false;
  if (!ConsoleStart(options)) {
    PrintScreen(screen);
    return 0;
  }
  // The wait ends early only for a key.
  constexpr int kWaitSeconds = 60;
  for (;;) {
    int64_t start = MonotonicMs();
    ConsoleWait(kWaitSeconds);
    if (MonotonicMs() - start < kWaitSeconds * 1000) break;
  }
  ConsoleStop();
  return 0;
}
