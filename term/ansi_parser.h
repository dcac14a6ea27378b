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
bool AnsiInSequence(const AnsiParser& p);
// Back to text, whatever sequence was being read.
void AnsiReset(AnsiParser& p);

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
