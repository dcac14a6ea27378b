#include "lintel/output/text_output.h"

#include <algorithm>

#include "common/text.h"
#include "lintel/output/caller_picture.h"
#include "lintel/output/carrier_watch.h"
#include "lintel/output/charset_choice.h"
#include "lintel/state/door_state.h"
#include "lintel/output/status_line.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "term/pc_colors.h"

namespace {

constexpr char kEsc = 27;
const std::string kReset = "\x1b[0m";
constexpr size_t kSequenceLength = 10;  // ESC [ i ; 3 f ; 4 b m

// The span colour of a code character; 0 when it is not one.
int CodeColor(char ch) {
  switch (ch) {
    case '@': return 11;
    case '^': return 12;
    case '|': return 13;
    case '{': return 14;
    case '}': return 15;
    case '~': return 9;
    case '`': return 10;
    default: return 0;
  }
}

bool IsCode(char ch) { return CodeColor(ch) != 0; }

std::string AttributeSequence(int fg, int bg) {
  auto [front, back] = BuildColorCodes(fg, bg);
  return front + back;
}

// Blinking on the front of `s`, which starts with the sequence for `fg`: dark colours
// take intensity digit 5; bright ones keep their sequence and repeat it with digit 5.
void ApplyBlink(std::string& s, int fg) {
  if (fg <= 7) {
    s[2] = '5';
  } else {
    s.insert(0, s.substr(0, kSequenceLength));
    s[kSequenceLength + 2] = '5';
  }
}

std::string ColoredFront(int fg, int bg, bool blink) {
  std::string s = AttributeSequence(fg, bg);
  if (blink) ApplyBlink(s, fg);
  return s;
}

void EraseFirst(std::string& text, char ch) {
  size_t at = text.find(ch);
  if (at != std::string::npos) text.erase(at, 1);
}

// Turns each pair of code characters in `s` into attribute sequences, and takes the pair
// out of the plain copy. Positions are 1-based as the scan is reasoned about.
void TranslateSpans(std::string& s, std::string& plain, int fg, int bg, bool blink) {
  size_t k = 0;
  for (;;) {
    bool replaced = false;
    for (size_t i = k + 1; i <= s.size(); ++i) {
      char x = s[i - 1];
      if (!IsCode(x)) continue;
      size_t close = s.find(x, i);  // 0-based index i is 1-based position i + 1
      if (close == std::string::npos) continue;  // no partner: left as text
      size_t a = i;
      size_t b = close + 1;
      int color = CodeColor(x);
      size_t prefix = 0;
      bool spanBlink = false;
      std::string_view two = a >= 3 ? std::string_view(s).substr(a - 3, 2) : std::string_view();
      char one = a >= 2 ? s[a - 2] : '\0';
      if (two == "%*" || two == "*%") {
        prefix = 2;
        color -= 8;
        spanBlink = true;
      } else if (one == '*') {
        prefix = 1;
        color -= 8;
      } else if (one == '%') {
        prefix = 1;
        spanBlink = true;
      }
      EraseFirst(plain, x);
      EraseFirst(plain, x);
      std::string pre = s.substr(0, a - 1 - prefix);
      std::string inner = ColoredFront(color, bg, spanBlink) + s.substr(a, b - a - 1);
      std::string rest = ColoredFront(fg, bg, blink) + s.substr(b);
      s = pre + kReset + inner + kReset + rest;
      k = a;
      replaced = true;
      break;
    }
    if (!replaced) return;
  }
}

// The background a clear of the screen uses for `bg`.
int ClearingBackground(int bg) {
  if (bg >= 32) return 0;
  if (bg >= 24) return bg - 24;
  if (bg >= 16) return bg - 16;
  if (bg >= 8) return bg - 8;
  return bg;
}

bool IsPrefix(char ch) { return ch == '*' || ch == '%'; }

// Sends to the caller unless the call is local.
void ToCaller(const std::string& bytes) {
  if (!gDoor.Caller.LocalOnly) SendText(bytes);
}

}  // namespace

std::pair<std::string, std::string> BuildColorCodes(int fg, int bg) {
  static const char* const kForeground[15] = {
      "[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;", "[0;33;", "[0;37;",
      "[1;30;", "[1;34;", "[1;32;", "[1;36;", "[1;31;", "[1;35;", "[1;33;",
  };
  static const char* const kBackground[8] = {"40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};
  if (!gDoor.Caller.ColorOn) return {std::string(1, kEsc) + "[1;37;", "40m"};
  std::string front = std::string(1, kEsc) + (fg >= 0 && fg <= 14 ? kForeground[fg] : "[1;37;");
  std::string back = bg >= 1 && bg <= 7 ? kBackground[bg] : "40m";
  return {front, back};
}

void StripColorCodes(std::string& text, int start) {
  const size_t length = text.size();
  for (size_t i = start < 1 ? 1 : static_cast<size_t>(start); i <= length; ++i) {
    size_t at = i - 1;
    if (at + 2 < text.size() && IsPrefix(text[at]) && IsPrefix(text[at + 1]) && text[at] != text[at + 1] &&
        IsCode(text[at + 2]))
      text.erase(at, 3);
    if (at + 1 < text.size() && IsPrefix(text[at]) && IsCode(text[at + 1])) text.erase(at, 2);
  }
}

void PrintText(const std::string& text, const TextOptions& o) {
  int cursorRow = o.row != 0 ? o.row : gDoor.CursorRow;
  int cursorCol = o.col != 0 ? o.col : gDoor.CursorCol;
  std::string body = o.caseChange == CaseChange::kUpper   ? ToUpper(text)
                     : o.caseChange == CaseChange::kLower ? ToLower(text)
                                                          : text;
  std::string s = AttributeSequence(o.fg, o.bg) + body;
  if (o.blink) ApplyBlink(s, o.fg);
  std::string plain = body;
  if (o.colorCodes) {
    size_t star = plain.find('*');
    size_t percent = plain.find('%');
    if (star != std::string::npos || percent != std::string::npos) {
      bool both = star != std::string::npos && percent != std::string::npos;
      StripColorCodes(plain, both ? static_cast<int>(std::min(star, percent)) + 1 : 1);
    }
    if (!gDoor.LiteralEcho) TranslateSpans(s, plain, o.fg, o.bg, o.blink);
  }
  gDoor.CursorRow = static_cast<int16_t>(std::clamp(cursorRow, 1, 23));
  gDoor.CursorCol = static_cast<int16_t>(std::clamp(cursorCol, 1, 80));
  if (o.center && plain.size() < 81) {
    int n = 80 - static_cast<int>(plain.size());
    gDoor.CursorCol = static_cast<int16_t>(n > 1 ? n / 2 : 1);
  }
  std::string out;
  if (gDoor.Caller.AnsiOn) {
    out = std::string(1, kEsc) + "[" + IntText(gDoor.CursorRow) + ";" + IntText(gDoor.CursorCol) + "f" +
          (gDoor.Caller.ColorOn ? s : plain) + kReset;
  } else {
    out = plain;
  }
  MirrorPlace(gDoor.CursorRow, gDoor.CursorCol);
  MirrorAnsi(out);
  PcScreen& screen = LocalScreen();
  if (o.bell && gDoor.Caller.LocalScreenOn) ScreenBell(screen);  // the sysop hears what the caller hears
  ToCaller(o.bell ? out + '\a' : out);
  gDoor.CursorCol = static_cast<int16_t>(std::min<size_t>(gDoor.CursorCol + plain.size(), 80));
  if (o.newline) NewLines(1);
  ScreenSetColor(screen, kBrightWhite, kBlack);
  gDoor.LiteralEcho = false;
  SafePoint();
}

void ClearScreen(const ClearOptions& options) {
  int bg = ClearingBackground(options.bg);
  gDoor.CursorRow = 1;
  gDoor.CursorCol = 1;
  std::string clear = AttributeSequence(kBrightWhite, bg) + "\x1b[2J";
  ProbeCharsetBeforeClear();
  ToCaller(gDoor.Caller.AnsiOn ? clear : "\f");
  MirrorPlace(1, 1);
  if (gDoor.Caller.AnsiOn) {
    MirrorAnsi(clear);
    MirrorLineEnd();
  } else {
    MirrorClearArea();
  }
  if (gDoor.Caller.LocalScreenOn) DrawStatusLine();
  SafePoint();
}

void NewLines(int count) {
  if (count < 1) return;
  for (int n = 0; n < count; ++n) {
    ToCaller("\r\n");
    MirrorLineEnd();
    if (++gDoor.CursorRow > 23) {
      gDoor.CursorRow = 23;
      // The answer state has a say in the row-23 rule, as it always had: only a lone CR
      // as the answer would take the second line end away.
      if (gDoor.InputText != "\r") ToCaller("\r\n");
    }
  }
  gDoor.CursorCol = 1;
  SafePoint();
}
