// The caller's keys: any bytes arriving on the line while the door collects an answer,
// on the fake line and the fake clock (an idle pass moves the clock on to the next check,
// so the answer's time-out comes at once when the bytes run out). The output position and
// the screen must stay consistent, an answer holds only typed characters and no more than
// allowed, and where no line wraps, the answer is exactly what a model of the editing keys
// gives.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>

#include "lintel/state/door_state.h"
#include "lintel/input/read_input.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "tests/fake_line.h"
#include "tests/fuzz/door_checks.h"

namespace {

struct Settings {
  int maxLength;
  bool stopAtMax;
  bool fossil;
  int timeout;  // seconds, without its sign
};

// The answer the keys give while the answer stays on its line: Backspace takes the last
// character back, Enter ends, typed characters go in until the answer is full (then
// either end it or are refused); anything else is not part of an answer. No answer when
// the bytes run out first: a NUL reads as no byte at all and a dropped '*' as none kept,
// and the wait of such a pass ends at once on the bytes still waiting, as a real wait
// does, so the fake clock moves on to the time-out only once they are all read.
std::optional<std::string> ModelAnswer(const std::string& bytes, const Settings& s) {
  std::string answer;
  for (char c : bytes) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\0' || (s.fossil && c == '*')) continue;
    if (c == '\b') {
      if (!answer.empty()) answer.pop_back();
    } else if (c == '\r') {
      return answer;
    } else if (u >= 32 && u < 128) {
      if (answer.size() < static_cast<size_t>(s.maxLength)) answer += c;
      if (s.stopAtMax && answer.size() >= static_cast<size_t>(s.maxLength)) return answer;
    }
  }
  return std::nullopt;
}

// An answer as the checks show it; a time-out as a text no answer can be.
std::string Told(const std::optional<std::string>& answer) { return answer ? *answer : "\x01(time-out)"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  FakeLine line;  // a fresh line for every input
  CallerRecord& c = StartFakeCall(line);
  c.AnsiOn = in.ConsumeBool();
  c.ColorOn = in.ConsumeBool();
  c.LocalScreenOn = in.ConsumeBool();
  bool lineEnd = in.ConsumeBool();
  Settings s;
  s.fossil = gDoor.UseFossil = in.ConsumeBool();
  s.maxLength = in.ConsumeIntegralInRange<int>(0, 120);
  s.stopAtMax = in.ConsumeBool();
  // Short of the idle windows in which the line watch refreshes the line.
  s.timeout = in.ConsumeIntegralInRange<int>(1, 40);
  int timeout = s.timeout * (in.ConsumeBool() ? 1 : -1);
  bool echo = in.ConsumeBool();
  int fg = in.ConsumeIntegralInRange<int>(0, 15);
  int bg = in.ConsumeIntegralInRange<int>(0, 7);
  int promptRow = in.ConsumeIntegralInRange<int>(0, 25);
  int promptCol = in.ConsumeIntegralInRange<int>(0, 20);
  std::string prompt = in.ConsumeRandomLengthString(19);
  std::string bytes = in.ConsumeRemainingBytesAsString();
  line.incoming = bytes;

  std::optional<std::string> answer = ReadInput({.maxLength = s.maxLength,
                                                 .timeout = timeout,
                                                 .stopAtMax = s.stopAtMax,
                                                 .echo = echo,
                                                 .echoFg = fg,
                                                 .echoBg = bg,
                                                 .prompt = prompt,
                                                 .promptFg = kYellow,
                                                 .promptRow = promptRow,
                                                 .promptCol = promptCol,
                                                 .lineEnd = lineEnd});

  if (answer) {
    for (char ch : *answer) FUZZ_CHECK(static_cast<unsigned char>(ch) >= 32 && static_cast<unsigned char>(ch) < 128);
    if (s.maxLength > 0) FUZZ_CHECK(answer->size() <= static_cast<size_t>(s.maxLength));
  }
  FUZZ_CHECK(gDoor.CursorRow >= 1 && gDoor.CursorRow <= 23);
  FUZZ_CHECK(gDoor.CursorCol >= 1 && gDoor.CursorCol <= 80);
  CheckScreen(LocalScreen());
  // The prompt's text and 40 echoed characters stay within 79 columns: nothing wraps.
  // (Without the echo, Backspace still steps back over the prompt and may wrap.)
  if (echo && s.maxLength >= 1 && s.maxLength <= 40 &&
      prompt.find_first_of("\r\n\b\t\x1b") == std::string::npos)
    FUZZ_CHECK_EQ(Told(answer), Told(ModelAnswer(bytes, s)));
  UseFakeLine(nullptr);
  return 0;
}
