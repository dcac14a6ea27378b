#include "lintel/input/read_input.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "lintel/output/caller_picture.h"
#include "lintel/output/carrier_watch.h"
#include "lintel/output/charset_choice.h"
#include "lintel/state/door_state.h"
#include "lintel/lifecycle/line_watch.h"
#include "lintel/lifecycle/next_check.h"
#include "lintel/output/status_line.h"
#include "lintel/output/text_output.h"
#include "term/caller_codec.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "platform/wait.h"

namespace {

// Earlier lines an answer may wrap onto; one that would need more is finished there.
constexpr size_t kMaxWrappedLines = 20;

// The caller's key of this pass: one character or empty; `arrived` tells whether a byte
// came at all (a dropped "*" still means more may be waiting).
std::string TakeRemoteKey(bool& arrived) {
  arrived = false;
  if (!gDoor.HeldRemoteKey.empty()) {
    arrived = true;
    return std::exchange(gDoor.HeldRemoteKey, "");
  }
  int c = ReadChar();
  if (c == 0) return "";
  arrived = true;
  NoteCallerKey();
  // The FOSSIL driver's own prompt character never reaches an answer.
  if (gDoor.UseFossil && c == '*') return "";
  return std::string(1, static_cast<char>(c));
}

bool IsTypedCharacter(const std::string& key) {
  if (key.size() != 1) return false;
  unsigned char c = static_cast<unsigned char>(key[0]);
  return c >= 32 && c < 128;
}

// The backspace on the caller's picture and the mirror; the cursor follows it.
void StepBack() {
  int row = gDoor.CursorRow;
  int col = gDoor.CursorCol;
  MirrorBackspace(row, col);
  gDoor.CursorRow = static_cast<int16_t>(row);
  gDoor.CursorCol = static_cast<int16_t>(col);
}

}  // namespace

std::optional<std::string> ReadInput(const InputOptions& o) {
  DoorState& d = gDoor;
  std::string& answer = d.InputText;
  answer.clear();
  // Kept beside the answer rather than in a local: the chat and the shell suspend and
  // resume it with the answer they interrupt.
  if (!o.lineEnd) d.SkipInputNewLine = true;
  d.LastActivity = SecondsOfDay();
  const int32_t startSecond = d.LastActivity;
  std::vector<std::string> wrapped;
  size_t wrappedLength = 0;

  PrintText(o.prompt, {.fg = o.promptFg, .bg = o.promptBg, .row = o.promptRow, .col = o.promptCol, .colorCodes = true});
  // Where the answer begins, after the prompt: the first wrapped line is reopened there.
  const int startCol = d.CursorCol;
  int32_t statusDrawnAt = -1;

  for (;;) {
    // Read before any check, so the wait's deadline counts from a second no check is past.
    const ClockReading pass = ReadCallClock();
    SafePoint();
    // The status line at its mark comes first: when the mark is the one the caller's time
    // runs out at, the sysop sees it drawn before the end.
    int32_t now = SecondsOfDay();
    if (now % 30 == 0 && now != statusDrawnAt) {
      DrawStatusLine();
      statusDrawnAt = now;
    }
    CheckTime(d.LastActivity);

    std::string remote;
    bool remoteArrived = false;
    if (!d.Caller.LocalOnly) {
      if (CarrierGone()) OnCarrierLost();
      remote = TakeRemoteKey(remoteArrived);
    }
    // The caller's screen goes out before the console draws its copy (which reading a
    // console key does first).
    FlushLine();
    std::string local = ConsoleReadKey();

    if (local == "\b" || remote == "\b") {
      if (!answer.empty()) {
        StepBack();
        if (!d.Caller.LocalOnly) SendText("\b \b");
        answer.pop_back();
        ScreenSetCursor(LocalScreen(), d.CursorRow, d.CursorCol);
      } else if (!wrapped.empty()) {
        answer = wrapped.back();
        wrapped.pop_back();
        wrappedLength -= answer.size();
        d.CursorCol = static_cast<int16_t>(answer.size() + (wrapped.empty() ? startCol : 1));
        d.CursorRow--;
        PrintText("", {.fg = kBrightWhite, .row = d.CursorRow, .col = d.CursorCol});
      }
    } else if (local == "\r" || remote == "\r") {
      break;
    } else {
      std::string typed;
      if (IsTypedCharacter(local)) {
        typed = local;
        if (IsTypedCharacter(remote)) gDoor.HeldRemoteKey = remote;
      } else if (IsTypedCharacter(remote)) {
        typed = remote;
      }
      if (!typed.empty()) {
        d.LastActivity = SecondsOfDay();
        d.LiteralEcho = true;
        bool full = o.maxLength > 0 && answer.size() + wrappedLength >= static_cast<size_t>(o.maxLength);
        if (full && !o.stopAtMax) {
          PrintText("", {.fg = kBrightWhite, .bell = true});  // the bell on both sides
        } else {
          if (o.echo) PrintText(typed, {.fg = o.echoFg, .bg = o.echoBg});
          d.LiteralEcho = false;
          answer += typed;

          size_t blank = answer.rfind(' ');
          if (d.CursorCol >= 80 && blank != std::string::npos) {
            if (wrapped.size() == kMaxWrappedLines) break;
            std::string word = answer.substr(blank + 1);
            wrapped.push_back(answer.substr(0, blank + 1));
            wrappedLength += blank + 1;
            d.CursorCol = static_cast<int16_t>(d.CursorCol - word.size());
            d.LiteralEcho = true;
            PrintText(std::string(word.size(), ' '),
                      {.fg = o.echoFg, .bg = o.echoBg, .row = d.CursorRow, .col = d.CursorCol, .newline = true});
            d.LiteralEcho = true;
            PrintText(word, {.fg = o.echoFg, .bg = o.echoBg});
            answer = word;
          }
          if (o.maxLength > 0 && answer.size() + wrappedLength >= static_cast<size_t>(o.maxLength) && o.stopAtMax) {
            break;
          }
        }
      }
    }

    if (!local.empty()) {
      d.LastActivity = SecondsOfDay();
      if (d.LocalKeyHandler != nullptr) d.LocalKeyHandler(local);
      // Esc in a chat: the answer is abandoned at once, without a line end.
      if (answer == "\x1b") return answer;
    }
    if (o.timeout != 0 && SecondsOfDay() - startSecond > std::abs(o.timeout)) {
      // The door state holds a time-out as the text it always has.
      answer = "-1";
      return std::nullopt;
    }
    if (local.empty() && !remoteArrived) {
      const CallerRecord& rec = d.Caller;
      int ahead = SecondsToNextCheck({.checkedSecond = SecondOfDay(pass.time),
                                      .lastActivity = d.LastActivity,
                                      .keyboardTimeout = d.KeyboardTimeout,
                                      .idleRefresh = IdleRefreshApplies(),
                                      .answerStart = startSecond,
                                      .answerTimeout = o.timeout,
                                      .minutesLeft = rec.MinutesLeft});
      // Sleeps until a key comes or the second a check has work. A call marked local-only
      // does not read the line, so the line's bytes must not wake it.
      // Bytes held as the probe's late report's beginning wake it after a short while.
      const bool held = !rec.LocalOnly && CallerKeysHeld(LineCodec());
      const int64_t waitFrom = SteadyMs();
      bool input = WaitForWork({.untilTick = pass.tick + ahead, .maxMs = held ? kHeldKeysMs : -1, .line = !rec.LocalOnly});
      if (held && !input) ReleaseHeldKeysAfterWait(SteadyMs() - waitFrom);
    }
  }

  if (d.SkipInputNewLine) {
    d.SkipInputNewLine = false;
  } else {
    NewLines(1);
  }
  if (!wrapped.empty()) {
    std::string whole;
    for (const std::string& line : wrapped) whole += line;
    answer = whole + answer;
  }
  return answer;
}

std::optional<std::string> ReadLocalLine() {
  std::string line;
  bool typed = ConsoleReadLine(line, {.stop = EndPending});
  SafePoint();
  if (!typed) return std::nullopt;
  return line;
}
