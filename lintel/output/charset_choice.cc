#include "lintel/output/charset_choice.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "lintel/state/door_state.h"
#include "term/caller_codec.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/serial.h"
#include "platform/wait.h"
#include "term/charset_probe.h"

namespace {

// A terminal answers at once; one that stays silent after this long never will.
constexpr int64_t kProbeWaitMs = 1000;
constexpr int kPassWaitMs = 100;
constexpr int kWrongForm = 13;

// Waits for the report; the keys of the caller that came meanwhile are appended to `kept`.
std::optional<int> AwaitReport(std::string& kept) {
  CursorReportScanner scan;
  const int64_t end = SteadyMs() + kProbeWaitMs;
  for (;;) {
    for (int c = ReadChar(); c != 0; c = ReadChar()) {
      std::optional<int> col = ScanCursorReport(scan, static_cast<char>(c), kept);
      if (col) return col;
    }
    if (CarrierLossRaised() || CarrierGone()) break;
    int64_t left = end - SteadyMs();
    if (left <= 0) break;
    WaitForInput(static_cast<int>(std::min<int64_t>(left, kPassWaitMs)));
  }
  // Given up, but a terminal far away may still answer: its report must not become keys.
  AwaitLateReport(LineCodec(), std::move(scan));
  return std::nullopt;
}

CallerCharset AskTerminal() {
  SendText(CharsetProbeRequest());
  std::string kept;
  std::optional<int> col = AwaitReport(kept);
  CallerCharset charset = col ? CharsetOfColumn(*col) : CallerCharset::kCp437;
  if (charset == CallerCharset::kUtf8) {
    // Typed before the set was known: read again as the UTF-8 they were.
    std::string typed;
    Utf8Decoder d;
    Utf8ToCp437(d, kept, typed);
    kept = typed;
  }
  PutBackKeys(kept);
  return charset;
}

}  // namespace

void ChooseCallerCharset() {
  const char* value = std::getenv("LINTEL_CHARSET");
  if (value == nullptr || *value == '\0') {
    // A caller the BBS marks as having no ANSI (DOOR32.SYS emulation 0) is not asked: the
    // question is an ANSI sequence, and such a terminal would show it.
    bool saidNoAnsi = gDoor.Caller.DropFileKind == DropKind::kDoor32Sys && gDoor.Caller.Emulation == 0;
    gDoor.CharsetChoice = saidNoAnsi ? CharsetStep::kNone : CharsetStep::kDue;
    return;
  }
  std::optional<CallerCharset> named = CharsetNamed(value);
  if (!named) {
    PlatformError e;
    e.code = kWrongForm;
    e.message = std::string("LINTEL_CHARSET is \"") + value +
                "\": it must be utf8 (or utf-8) or cp437, or unset to ask the caller's terminal";
    throw e;
  }
  SetCallerCharset(*named);
  gDoor.CharsetChoice = CharsetStep::kSet;
}

void NoteCallerKey() { gDoor.CallerTyped = true; }

void ProbeCharsetBeforeClear() {
  // A report that came after the probe gave up: a whole screen is about to be drawn, so
  // the set it tells can start here without a screen drawn half in each.
  std::optional<int> late = TakeLateReportColumn(LineCodec());
  if (late && gDoor.CharsetChoice == CharsetStep::kAsked) SetCallerCharset(CharsetOfColumn(*late));
  if (gDoor.CharsetChoice != CharsetStep::kDue || !gDoor.CallerTyped || !gDoor.Caller.AnsiOn || gDoor.Caller.LocalOnly) return;
  gDoor.CharsetChoice = CharsetStep::kAsked;
  SetCallerCharset(AskTerminal());
}

void ReleaseHeldKeysAfterWait(int64_t waitedMs) {
  if (waitedMs >= kHeldKeysMs && CallerKeysHeld(LineCodec())) PutBackKeys(ReleaseHeldKeys(LineCodec()));
}
