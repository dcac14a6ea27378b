// The one ANSI reader, and its three users driven over the same bytes. The parser tells
// each byte at most once, with callbacks in their ranges, the same however the input is
// cut. The PC screen's cells and cursor stay valid and it rings every BEL the parser
// tells. The caller's codec sends a cursor-home after exactly the bytes the parser reads
// as ends of an erase of the screen. The charset probe finds a report only where the
// parser reads a cursor report (and at every one when no control came inside a
// sequence), and loses or adds no key.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "term/caller_codec.h"
#include "term/ansi_parser.h"
#include "term/charset_probe.h"
#include "term/screen.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// What the parser told of one byte.
struct Told {
  int events = 0;
  std::string log;             // every callback, in order, for comparing cuts
  int bells = 0;               // BEL as a control, inside a sequence or not
  bool erase = false;          // the byte ended ESC [ 2 J
  bool report = false;         // the byte ended a cursor report ESC [ row ; col R
  int col = 0;                 // its column
  bool controlInside = false;  // a control inside a sequence
};

// The model of a report's parameters: "row;col", each of 1 to 4 digits.
bool ReportParams(std::string_view params, int& col) {
  size_t semi = params.find(';');
  if (semi == std::string_view::npos) return false;
  std::string_view row = params.substr(0, semi), column = params.substr(semi + 1);
  auto digits = [](std::string_view s) {
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
      if (c < '0' || c > '9') return false;
    return true;
  };
  if (!digits(row) || !digits(column)) return false;
  col = std::stoi(std::string(column));
  return true;
}

void OnGlyph(void* user, uint8_t ch) {
  Told& t = *static_cast<Told*>(user);
  FUZZ_CHECK(ch >= 0x20 && ch != 0x1B);
  ++t.events;
  t.log += 'g';
  t.log += static_cast<char>(ch);
}

void OnControl(void* user, uint8_t ch, bool inSequence) {
  Told& t = *static_cast<Told*>(user);
  FUZZ_CHECK((ch < 0x20 && ch != 0x1B) || (ch == 0x7F && inSequence));
  ++t.events;
  t.log += inSequence ? 'C' : 'c';
  t.log += static_cast<char>(ch);
  if (ch == '\a') ++t.bells;
  if (inSequence) t.controlInside = true;
}

void OnEscape(void* user, uint8_t final) {
  Told& t = *static_cast<Told*>(user);
  FUZZ_CHECK(final >= 0x30 && final <= 0x7F);
  ++t.events;
  t.log += 'e';
  t.log += static_cast<char>(final);
}

void OnCsi(void* user, const AnsiCsi& seq) {
  Told& t = *static_cast<Told*>(user);
  FUZZ_CHECK(seq.final >= 0x40 && seq.final <= 0x7E);
  FUZZ_CHECK(seq.params.size() <= kAnsiMaxParams);
  for (char c : seq.params) FUZZ_CHECK(c >= 0x30 && c <= 0x3F);
  ++t.events;
  t.log += '[';
  t.log += seq.params;
  t.log += seq.final;
  t.erase = AnsiErasesScreen(seq);
  t.report = seq.final == 'R' && ReportParams(seq.params, t.col);
}

constexpr AnsiCallbacks kWatch = {.glyph = OnGlyph, .control = OnControl, .escape = OnEscape, .csi = OnCsi};

std::string Parsed(AnsiParser& p, std::string_view bytes) {
  Told t;
  AnsiFeed(p, bytes, kWatch, &t);
  return t.log;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  size_t cut = in.ConsumeIntegral<uint16_t>();
  const std::string bytes = in.ConsumeRemainingBytesAsString();
  cut %= bytes.size() + 1;

  // The parser, a byte at a time: what it tells of each byte.
  AnsiParser p;
  std::vector<Told> told(bytes.size());
  std::string log;
  int bells = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    AnsiFeed(p, std::string_view(bytes).substr(i, 1), kWatch, &told[i]);
    FUZZ_CHECK(told[i].events <= 1);
    FUZZ_CHECK(p.params.size() <= kAnsiMaxParams);
    log += told[i].log;
    bells += told[i].bells;
  }
  AnsiParser whole;
  FUZZ_CHECK_EQ(Parsed(whole, bytes), log);
  AnsiParser split;
  std::string splitLog = Parsed(split, std::string_view(bytes).substr(0, cut));
  splitLog += Parsed(split, std::string_view(bytes).substr(cut));
  FUZZ_CHECK_EQ(splitLog, log);
  FUZZ_CHECK(AnsiInSequence(whole) == AnsiInSequence(p) && AnsiInSequence(split) == AnsiInSequence(p));

  // The screen.
  static PcScreen screen;
  ScreenReset(screen);
  ScreenWriteAnsi(screen, bytes);
  CheckScreen(screen);
  FUZZ_CHECK(screen.bells == bells);

  // The codec: a home after each erase the parser read, nothing else added.
  std::string homed;
  for (size_t i = 0; i < bytes.size(); ++i) {
    homed += bytes[i];
    if (told[i].erase) homed += "\x1b[H";
  }
  CallerCodec codec;
  FUZZ_CHECK_EQ(CallerEncode(codec, bytes), homed);

  // The probe: each report where the parser reads one, the other keys kept in order.
  CursorReportScanner scan;
  std::string kept, keys;
  size_t from = 0;
  bool controlInside = false;  // since when the probe may have broken off a sequence
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::optional<int> col = ScanCursorReport(scan, bytes[i], kept);
    controlInside = controlInside || told[i].controlInside;
    FUZZ_CHECK(!col || told[i].report);
    if (!controlInside) FUZZ_CHECK(col.has_value() == told[i].report);
    if (!col) continue;
    FUZZ_CHECK(*col == told[i].col);
    // The report is the input's last bytes: ESC [ row ; col R.
    size_t start = bytes.rfind('\x1b', i);
    FUZZ_CHECK(start != std::string::npos && start >= from && bytes[start + 1] == '[');
    int col2 = 0;
    FUZZ_CHECK(ReportParams(std::string_view(bytes).substr(start + 2, i - start - 2), col2) && col2 == *col);
    keys += bytes.substr(from, start - from);
    from = i + 1;
  }
  keys += bytes.substr(from);
  FUZZ_CHECK_EQ(kept + UnfinishedReport(scan), keys);
  return 0;
}
