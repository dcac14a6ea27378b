// The ANSI escape-sequence reader.
#include "term/ansi_parser.h"

#include <algorithm>

namespace {

using State = AnsiParser::State;

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kDel = 0x7F;

struct Step {
  const AnsiCallbacks& callbacks;
  void* user;

  void Glyph(uint8_t ch) const {
    if (callbacks.glyph) callbacks.glyph(user, ch);
  }
  void Control(uint8_t ch, bool inSequence) const {
    if (callbacks.control) callbacks.control(user, ch, inSequence);
  }
  void Escape(uint8_t final) const {
    if (callbacks.escape) callbacks.escape(user, final);
  }
  void Csi(const AnsiParser& p, uint8_t final) const {
    if (callbacks.csi) callbacks.csi(user, AnsiCsi{.params = p.params, .final = static_cast<char>(final)});
  }
};

// A byte of the upper half breaks off the sequence being read and is shown.
void BreakOff(AnsiParser& p, const Step& step, uint8_t ch) {
  AnsiReset(p);
  step.Glyph(ch);
}

void Byte(AnsiParser& p, const Step& step, uint8_t ch) {
  switch (p.state) {
    case State::kText:
      if (ch == kEsc) {
        p.state = State::kEscape;
      } else if (ch < 0x20) {
        step.Control(ch, false);
      } else {
        step.Glyph(ch);
      }
      return;
    case State::kEscape:
      if (ch == '[') {
        p.state = State::kCsi;
        p.params.clear();
      } else if (ch == kEsc) {
        // a second ESC starts over
      } else if (ch < 0x20) {
        step.Control(ch, true);
      } else if (ch <= 0x2F) {
        p.state = State::kEscapeIntermediate;
      } else if (ch >= 0x80) {
        BreakOff(p, step, ch);  // a lone ESC before text
      } else {
        p.state = State::kText;  // a two-byte escape sequence
        step.Escape(ch);
      }
      return;
    case State::kEscapeIntermediate:
      if (ch == kEsc) {
        p.state = State::kEscape;
      } else if (ch < 0x20) {
        step.Control(ch, true);
      } else if (ch >= 0x80) {
        BreakOff(p, step, ch);
      } else if (ch >= 0x30) {
        p.state = State::kText;  // the final byte, e.g. of the character-set choice ESC ( B
        step.Escape(ch);
      }
      return;
    case State::kCsi:
    case State::kCsiSkipped:
      if (ch == kEsc) {
        p.state = State::kEscape;
      } else if (ch < 0x20 || ch == kDel) {
        step.Control(ch, true);
      } else if (ch <= 0x2F) {
        p.state = State::kCsiSkipped;  // intermediate bytes: a sequence nobody carries out
      } else if (ch <= 0x3F) {
        if (p.state == State::kCsi) {
          if (p.params.size() < kAnsiMaxParams) {
            p.params.push_back(static_cast<char>(ch));
          } else {
            p.state = State::kCsiSkipped;
          }
        }
      } else if (ch <= 0x7E) {
        bool complete = p.state == State::kCsi;
        p.state = State::kText;
        if (complete) step.Csi(p, ch);
        p.params.clear();
      } else {
        BreakOff(p, step, ch);
      }
      return;
  }
}

}  // namespace

void AnsiFeed(AnsiParser& p, std::string_view bytes, const AnsiCallbacks& callbacks, void* user) {
  const Step step{.callbacks = callbacks, .user = user};
  for (char c : bytes) Byte(p, step, static_cast<uint8_t>(c));
}

bool AnsiInSequence(const AnsiParser& p) { return p.state != State::kText; }

void AnsiReset(AnsiParser& p) {
  p.state = State::kText;
  p.params.clear();
}

AnsiArgs AnsiReadArgs(std::string_view params) {
  AnsiArgs a;
  a.value[0] = 0;
  a.given[0] = false;
  a.count = 1;
  for (char c : params) {
    if (c == ';' || c == ':') {
      if (a.count == kAnsiMaxArgs) break;
      a.value[a.count] = 0;
      a.given[a.count] = false;
      ++a.count;
    } else if (c >= '0' && c <= '9') {
      int& v = a.value[a.count - 1];
      v = std::min(9999, v * 10 + (c - '0'));
      a.given[a.count - 1] = true;
    }
  }
  return a;
}

bool AnsiPrivate(const AnsiCsi& seq) {
  return !seq.params.empty() && (seq.params[0] == '?' || seq.params[0] == '<' || seq.params[0] == '=' ||
                                 seq.params[0] == '>');
}

bool AnsiErasesScreen(const AnsiCsi& seq) {
  return seq.final == 'J' && !AnsiPrivate(seq) && AnsiReadArgs(seq.params).Get(0, 0) == 2;
}
