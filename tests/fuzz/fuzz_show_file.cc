// Display files as a sysop may provide them (any bytes, any number of lines), shown from a
// real file with page pauses answered by the caller on the fake line. The output position
// and the local screen must stay consistent whatever the file holds, and a file that is
// there is never taken for a missing one (whose message a file may hold as its own text).

#include <cstdint>
#include <string>
#include <string_view>

#include "lintel/state/door_state.h"
#include "lintel/input/show_file.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "tests/fake_line.h"
#include "tests/fuzz/door_checks.h"

namespace {

// The caller's answers to every pause a file of the longest input could ask for.
constexpr size_t kAnswers = 512;

// What the caller receives when the file is missing, in the given screen settings. A file
// that is there starts its output with the clear or the placement at the top instead, so
// its output never begins with this, whatever text the file itself holds.
const std::string& MissingFileOutput(bool ansi, bool color, bool localScreen) {
  static std::string known[8];
  static bool done[8];
  int key = ansi * 4 + color * 2 + localScreen;
  if (!done[key]) {
    FakeLine missing;
    CallerRecord& c = StartFakeCall(missing);
    c.AnsiOn = ansi;
    c.ColorOn = color;
    c.LocalScreenOn = localScreen;
    ShowFile("no-such-display-file.ans", {});
    FUZZ_CHECK(missing.Sent().find("File not found!") != std::string::npos);
    known[key] = missing.Sent();
    done[key] = true;
    UseFakeLine(nullptr);
  }
  return known[key];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The size picks the settings, so that any file is also tried in the other ones.
  bool ansi = size % 2 == 0;
  bool color = size % 4 < 2;
  bool localScreen = size % 3 != 0;
  const std::string& missing = MissingFileOutput(ansi, color, localScreen);
  FakeLine line;  // a fresh line for every input
  CallerRecord& c = StartFakeCall(line);
  bool exitEarly = size % 7 == 0;
  line.incoming = std::string(kAnswers, exitEarly ? 'E' : '\r');
  c.AnsiOn = ansi;
  c.ColorOn = color;
  c.LocalScreenOn = localScreen;
  bool pauseAtEnd = size % 5 == 0;
  bool clearFirst = size % 8 < 4;

  // The blanks around the name are not part of it.
  const std::string name = "  " + PutWorkFile("main.ans", bytes) + " ";
  ShowFile(name, {.clearFirst = clearFirst, .pauseAtEnd = pauseAtEnd});
  FUZZ_CHECK(line.Sent().compare(0, missing.size(), missing) != 0);
  FUZZ_CHECK(gDoor.CursorRow >= 1 && gDoor.CursorRow <= 23);
  FUZZ_CHECK(gDoor.CursorCol >= 1 && gDoor.CursorCol <= 80);
  CheckScreen(LocalScreen());
  UseFakeLine(nullptr);
  return 0;
}
