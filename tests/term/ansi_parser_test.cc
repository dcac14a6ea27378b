// The ANSI escape-sequence reader: what it tells of each byte, whole and cut at every
// point, and the reading of a control sequence's parameters.

#include "term/ansi_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/split_feed.h"

using namespace std::string_literals;

// Kept as a literal of its own because a hex escape takes in every hex digit that follows: "\x1bc"
// would be read as one number, while ESC "c" stays two bytes.
#define ESC "\x1b"
#define CSI "\x1b["

namespace {

// Each callback as a word of the log: 'a' or <c4> a glyph, ctl(0d) a control (ctl(0d in)
// inside a sequence), esc[B] an escape sequence's final byte, csi[1;2H] a control sequence.
std::string Byte(uint8_t ch) {
  // A space is written as <20>, since blanks part the words of the log.
  if (ch > 0x20 && ch < 0x7F) return "'"s + static_cast<char>(ch) + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "<%02x>", ch);
  return hex;
}

// All callbacks write to one string, so comparing it checks their order as well as their content.
void Word(std::string& log, const std::string& word) {
  if (!log.empty()) log += ' ';
  log += word;
}

void LogGlyph(void* user, uint8_t ch) { Word(*static_cast<std::string*>(user), Byte(ch)); }

void LogControl(void* user, uint8_t ch, bool inSequence) {
  char text[16];
  std::snprintf(text, sizeof text, "ctl(%02x%s)", ch, inSequence ? " in" : "");
  Word(*static_cast<std::string*>(user), text);
}

void LogEscape(void* user, uint8_t final) {
  // DEL can end an escape sequence but does not print, so it is logged in hex.
  Word(*static_cast<std::string*>(user), "esc[" + (final == 0x7F ? Byte(final) : std::string(1, final)) + "]");
}

// The parameters are logged as received, with any private marker and colons, and the final byte
// comes last.
void LogCsi(void* user, const AnsiCsi& seq) {
  Word(*static_cast<std::string*>(user), "csi[" + std::string(seq.params) + seq.final + "]");
}

constexpr AnsiCallbacks kLog = {.glyph = LogGlyph, .control = LogControl, .escape = LogEscape, .csi = LogCsi};

// Takes its arguments in the order EverySplit calls with: state, piece, output.
void Feed(AnsiParser& p, std::string_view bytes, std::string& log) { AnsiFeed(p, bytes, kLog, &log); }

TEST(AnsiParser, TellsEachByteWholeAndCutAnywhere) {
  // The longest parameter text that is still reported. With one character more the sequence is
  // dropped, yet it is read to its final byte, so that byte does not turn up as text.
  const std::string longest(kAnsiMaxParams, '1');
  struct Case {
    const char* name;
    // A std::string, with the s suffix on the literal that holds a zero byte, as a plain C string
    // would end there.
    std::string bytes;
    std::string log;
    bool inSequence;  // left between the bytes of a sequence at the end
  };
  // A control byte inside a sequence is told at once and the sequence goes on: "1", CR, ";5H"
  // gives the control, then 1;5H. A byte of the upper half breaks the sequence off and is told as
  // a glyph, so the X after it is text. ESC drops what was begun and starts over.
  const Case cases[] = {
      {"text", "ab", "'a' 'b'", false},
      {"controls in text", "\r\n\x01\t\0"s, "ctl(0d) ctl(0a) ctl(01) ctl(09) ctl(00)", false},
      {"DEL and the upper half are glyphs", "\x7f\xc4\xff", "<7f> <c4> <ff>", false},
      {"a control sequence", CSI "1;33;44m", "csi[1;33;44m]", false},
      {"no parameters", CSI "H", "csi[H]", false},
      {"colon separators kept", CSI "1:2m", "csi[1:2m]", false},
      {"private marker kept", CSI "?25l", "csi[?25l]", false},
      {"intermediate bytes skip it", CSI "1 qx", "'x'", false},
      {"longest parameters", CSI + longest + "m", "csi[" + longest + "m]", false},
      {"longer parameters skip it", CSI + longest + "1mx", "'x'", false},
      {"two-byte escape", ESC "c" ESC "7", "esc[c] esc[7]", false},
      {"escape with intermediates", ESC "(B" ESC "#8", "esc[B] esc[8]", false},
      {"DEL ends an escape", ESC "\x7f" ESC "(\x7f", "esc[<7f>] esc[<7f>]", false},
      {"second ESC starts over", ESC ESC "[H", "csi[H]", false},
      {"ESC restarts a control sequence", CSI "12" CSI "2;2H", "csi[2;2H]", false},
      {"ESC restarts an escape", ESC "(" CSI "K", "csi[K]", false},
      {"controls inside a sequence act", CSI "1\r;5H", "ctl(0d in) csi[1;5H]", false},
      {"DEL inside a control sequence", CSI "1\x7f;5H", "ctl(7f in) csi[1;5H]", false},
      {"control after ESC", ESC "\a[H", "ctl(07 in) csi[H]", false},
      {"control among intermediates", ESC "(\nB", "ctl(0a in) esc[B]", false},
      {"upper half breaks off a control sequence", CSI "1;3\xc4X", "<c4> 'X'", false},
      {"upper half after ESC", ESC "\xc4", "<c4>", false},
      {"upper half among intermediates", ESC "(\xc4", "<c4>", false},
      {"upper half in a skipped sequence", CSI "1 \xc4", "<c4>", false},
      {"an unfinished control sequence", "a" CSI "1;", "'a'", true},
      {"an unfinished escape", "a" ESC "(", "'a'", true},
      {"a lone ESC at the end", "a" ESC, "'a'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An input of n bytes is fed in n + 2 ways: cuts at 0 to n, then byte by byte. The first and
    // last cuts amount to the whole input beside an empty piece.
    for (const auto& [way, log] : EverySplit<AnsiParser>(c.bytes, Feed)) EXPECT_EQ(log, c.log) << way;
    // EverySplit gives back only the logs, so the input is fed once more to ask the parser for its
    // state.
    AnsiParser p;
    std::string log;
    Feed(p, c.bytes, log);
    EXPECT_EQ(AnsiInSequence(p), c.inSequence);
  }
}

TEST(AnsiParser, ResetDropsTheSequenceBeingRead) {
  AnsiParser p;
  std::string log;
  Feed(p, CSI "1;3", log);
  AnsiReset(p);
  EXPECT_FALSE(AnsiInSequence(p));
  // After the reset the first m is plain text; without it, the m would end the sequence as 1;3m.
  Feed(p, "m" CSI "m", log);
  EXPECT_EQ(log, "'m' csi[m]");
}

TEST(AnsiParser, NullCallbacksAreSkipped) {
  AnsiParser p;
  std::string log;
  // The callbacks not named are null. Their events are dropped, but the bytes are still read, so
  // the sequence after them is found.
  AnsiFeed(p, "a\r" ESC "c" CSI "2J", AnsiCallbacks{.csi = LogCsi}, &log);
  EXPECT_EQ(log, "csi[2J]");
}

TEST(AnsiParser, ReadsTheArguments) {
  struct Case {
    const char* params;
    std::string args;  // each argument, "-" when absent
  };
  // A value stops at 9999, a 17th argument is dropped, and a colon parts arguments as a semicolon
  // does. Empty text still counts as one argument, marked absent.
  const Case cases[] = {
      {"", "-"},
      {"5", "5"},
      {"1;33;44", "1 33 44"},
      {";7", "- 7"},
      {"3;", "3 -"},
      {"1:2", "1 2"},
      {"99999999", "9999"},
      {"?25", "25"},
      {"1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16"},
  };
  for (const Case& c : cases) {
    AnsiArgs a = AnsiReadArgs(c.params);
    std::string args;
    for (int i = 0; i < a.count; ++i) {
      if (i > 0) args += ' ';
      args += a.given[i] ? std::to_string(a.value[i]) : "-";
    }
    EXPECT_EQ(args, c.args) << c.params;
  }
  AnsiArgs a = AnsiReadArgs(";0;4");
  // Get falls back to the given default for an absent argument and for one past the end, but keeps
  // a 0 that was sent.
  EXPECT_EQ(a.Get(0, 9), 9);
  EXPECT_EQ(a.Get(1, 9), 0);
  EXPECT_EQ(a.Get(5, 9), 9);
  // Count never goes below 1 here: an absent argument and a 0 both give 1.
  EXPECT_EQ(a.Count(0), 1);
  EXPECT_EQ(a.Count(1), 1);
  EXPECT_EQ(a.Count(2), 4);
}

TEST(AnsiParser, TellsPrivateSequencesAndEraseOfTheScreen) {
  struct Case {
    const char* params;
    char final;
    bool isPrivate;
    bool erases;
  };
  // The screen is erased by J with a first argument equal to 2, so 02 and 2;1 qualify and ;2 does
  // not. A marker makes a sequence private only at the front, which is why 2? still erases.
  const Case cases[] = {
      {"2", 'J', false, true},   {"02", 'J', false, true},  {"2;1", 'J', false, true},
      {"", 'J', false, false},   {"0", 'J', false, false},  {"1", 'J', false, false},
      {";2", 'J', false, false}, {"2", 'K', false, false},  {"?2", 'J', true, false},
      {"<2", 'J', true, false},  {"=2", 'J', true, false},  {">2", 'J', true, false},
      {"2?", 'J', false, true},  {"?25", 'l', true, false},
  };
  for (const Case& c : cases) {
    AnsiCsi seq{.params = c.params, .final = c.final};
    EXPECT_EQ(AnsiPrivate(seq), c.isPrivate) << c.params << c.final;
    EXPECT_EQ(AnsiErasesScreen(seq), c.erases) << c.params << c.final;
  }
}

}  // namespace
