// Display files as a sysop may provide them (any bytes, any number of lines), shown from a
// real file with page pauses answered by the caller on the fake line. The output position
// and the local screen must stay consistent whatever the file holds.

#include <cstdint>
#include <string>
#include <string_view>

#include "lintel/door_state.h"
#include "lintel/show_file.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "tests/fuzz/door_checks.h"

namespace {

FakeLine line;

// The caller's answers to every pause a file of the longest input could ask for.
constexpr size_t kAnswers = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  line = FakeLine();
  CallerRecord& c = StartFakeCall(line);
  // The size picks the settings, so that any file is also tried in the other ones.
  bool exitEarly = size % 7 == 0;
  line.incoming = std::string(kAnswers, exitEarly ? 'E' : '\r');
  c.AnsiOn = size % 2 == 0;
  c.ColorOn = size % 4 < 2;
  c.LocalScreenOn = size % 3 != 0;
  bool pauseAtEnd = size % 5 == 0;
  bool clearFirst = size % 8 < 4;

  // The blanks around the name are not part of it.
  const std::string name = "  " + PutWorkFile("main.ans", bytes) + " ";
  ShowFile(name, {.clearFirst = clearFirst, .pauseAtEnd = pauseAtEnd});
  if (bytes.find("File not found!") == std::string::npos)
    FUZZ_CHECK(line.sent.find("File not found!") == std::string::npos);
  FUZZ_CHECK(gDoor.CursorRow >= 1 && gDoor.CursorRow <= 23);
  FUZZ_CHECK(gDoor.CursorCol >= 1 && gDoor.CursorCol <= 80);
  CheckScreen(LocalScreen());
  UseFakeLine(nullptr);
  return 0;
}
