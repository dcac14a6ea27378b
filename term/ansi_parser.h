// The one reader of ANSI escape sequences: a small state machine fed any split of its
// input, which tells what each byte is through a struct of named callbacks. The PC
// screen carries the sequences out, the caller's codec finds the erases of the screen in
// the door's output, and the charset probe finds the terminal's cursor report among the
// caller's keys; all three read the bytes alike because they read them here.
//
// The reading, as PC ANSI terminals do it:
// - text: ESC starts a sequence; a C0 byte is a control; every other byte (DEL and the
//   upper half too) is a glyph.
// - ESC [ starts a control sequence: parameter bytes 0x30-0x3F, then a final byte
//   0x40-0x7E. Intermediate bytes 0x20-0x2F, or more than kAnsiMaxParams parameter bytes,
//   make it one that nobody carries out: it is read up to its final byte and dropped.
// - ESC, then intermediate bytes 0x20-0x2F, then a final byte 0x30-0x7E: an escape
//   sequence (ESC ( B, ESC 7, ...).
// - Inside any sequence a C0 control acts at once and the sequence goes on (DEL inside a
//   control sequence is a control too); ESC starts afresh; a byte of the upper half
//   breaks the sequence off and is a glyph.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Longest parameter text read; a longer control sequence is skipped up to its final byte.
constexpr size_t kAnsiMaxParams = 32;

// Where the reading stands between two pieces of a stream.
struct AnsiParser {
  enum class State : uint8_t { kText, kEscape, kEscapeIntermediate, kCsi, kCsiSkipped };
  State state = State::kText;
  std::string params;  // the parameter bytes of the control sequence being read
  bool operator==(const AnsiParser&) const = default;
};

// A complete control sequence ESC [ params final that is not skipped.
struct AnsiCsi {
  std::string_view params;  // the parameter bytes as sent, a private marker (? < = >) included
  char final;
};

// What the parser tells, each with the `user` pointer given to AnsiFeed; any may be null.
struct AnsiCallbacks {
  void (*glyph)(void* user, uint8_t ch) = nullptr;
  // A C0 byte other than ESC, or DEL inside a control sequence; `inSequence` when it came
  // between the bytes of a sequence (a terminal carries it out and goes on with the sequence).
  void (*control)(void* user, uint8_t ch, bool inSequence) = nullptr;
  // The final byte of an escape sequence other than a control sequence.
  void (*escape)(void* user, uint8_t final) = nullptr;
  void (*csi)(void* user, const AnsiCsi& seq) = nullptr;
};

// Reads `bytes` on from where `p` stands, calling back for each glyph, control and
// complete sequence in order. A sequence cut by the end of `bytes` goes on in the next call.
void AnsiFeed(AnsiParser& p, std::string_view bytes, const AnsiCallbacks& callbacks, void* user);
// True while `p` is between the bytes of a sequence.
inline bool AnsiInSequence(const AnsiParser& p) { return p.state != AnsiParser::State::kText; }
// Back to text, whatever sequence was being read.
inline void AnsiReset(AnsiParser& p) {
  p.state = AnsiParser::State::kText;
  p.params.clear();
}

// The numbers of a control sequence's parameters: separated by ';' or ':', each up to
// 9999, at most kAnsiMaxArgs (the rest are dropped); other bytes are passed over.
constexpr int kAnsiMaxArgs = 16;
struct AnsiArgs {
  int value[kAnsiMaxArgs];
  bool given[kAnsiMaxArgs];
  int count = 0;

  // Argument i, or `fallback` when it is absent.
  int Get(int i, int fallback) const { return i < count && given[i] ? value[i] : fallback; }
  // Argument i as a count of steps: 1 when absent or 0.
  int Count(int i) const { return Get(i, 1) > 0 ? Get(i, 1) : 1; }
};
AnsiArgs AnsiReadArgs(std::string_view params);
// True for the private sequences of other terminals (parameters starting ? < = >).
bool AnsiPrivate(const AnsiCsi& seq);
// ESC [ 2 J, the erase of the whole screen (which a PC terminal also homes on).
bool AnsiErasesScreen(const AnsiCsi& seq);

// The state machine itself, inline: the caller's codec feeds it a byte at a time.
inline void AnsiFeed(AnsiParser& p, std::string_view bytes, const AnsiCallbacks& callbacks, void* user) {
  using State = AnsiParser::State;
  constexpr uint8_t kEsc = 0x1B;
  constexpr uint8_t kDel = 0x7F;
  auto glyph = [&](uint8_t ch) {
    if (callbacks.glyph) callbacks.glyph(user, ch);
  };
  auto control = [&](uint8_t ch, bool inSequence) {
    if (callbacks.control) callbacks.control(user, ch, inSequence);
  };
  auto escape = [&](uint8_t final) {
    if (callbacks.escape) callbacks.escape(user, final);
  };
  // A byte of the upper half breaks off the sequence being read and is shown.
  auto breakOff = [&](uint8_t ch) {
    AnsiReset(p);
    glyph(ch);
  };
  for (char c : bytes) {
    const uint8_t ch = static_cast<uint8_t>(c);
    switch (p.state) {
      case State::kText:
        if (ch == kEsc) {
          p.state = State::kEscape;
        } else if (ch < 0x20) {
          control(ch, false);
        } else {
          glyph(ch);
        }
        break;
      case State::kEscape:
        if (ch == '[') {
          p.state = State::kCsi;
          p.params.clear();
        } else if (ch == kEsc) {
          // a second ESC starts over
        } else if (ch < 0x20) {
          control(ch, true);
        } else if (ch <= 0x2F) {
          p.state = State::kEscapeIntermediate;
        } else if (ch >= 0x80) {
          breakOff(ch);  // a lone ESC before text
        } else {
          p.state = State::kText;  // a two-byte escape sequence
          escape(ch);
        }
        break;
      case State::kEscapeIntermediate:
        if (ch == kEsc) {
          p.state = State::kEscape;
        } else if (ch < 0x20) {
          control(ch, true);
        } else if (ch >= 0x80) {
          breakOff(ch);
        } else if (ch >= 0x30) {
          p.state = State::kText;  // the final byte, e.g. of the character-set choice ESC ( B
          escape(ch);
        }
        break;
      case State::kCsi:
      case State::kCsiSkipped:
        if (ch == kEsc) {
          p.state = State::kEscape;
        } else if (ch < 0x20 || ch == kDel) {
          control(ch, true);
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
          const bool complete = p.state == State::kCsi;
          p.state = State::kText;
          if (complete && callbacks.csi) {
            callbacks.csi(user, AnsiCsi{.params = p.params, .final = static_cast<char>(ch)});
          }
          p.params.clear();
        } else {
          breakOff(ch);
        }
        break;
    }
  }
}
