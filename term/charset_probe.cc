// The terminal probe's request and report.
#include "term/charset_probe.h"

#include <string_view>
#include <utility>

namespace {

constexpr char kEsc = 0x1B;
constexpr int kMaxDigits = 4;

// What the parser made of one key.
struct ScanStep {
  CursorReportScanner& scan;
  std::string& kept;
  bool taken = false;      // the key was a glyph or a control, or ended a sequence
  bool brokenOff = false;  // a control came inside the sequence: it is no report
  std::optional<int> col = std::nullopt;
};

std::string TakeHeld(CursorReportScanner& s) { return std::exchange(s.held, std::string()); }

// The column of a report's parameters "row;col", each of 1 to kMaxDigits digits.
std::optional<int> ReportedColumn(std::string_view params) {
  size_t semi = params.find(';');
  if (semi == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view digits) -> std::optional<int> {
    if (digits.empty() || digits.size() > kMaxDigits) return std::nullopt;
    int n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    return n;
  };
  if (!number(params.substr(0, semi))) return std::nullopt;
  return number(params.substr(semi + 1));
}

void OnGlyph(void* user, uint8_t ch) {
  ScanStep& step = *static_cast<ScanStep*>(user);
  step.kept += TakeHeld(step.scan);  // a sequence broken off by text was keys
  step.kept += static_cast<char>(ch);
  step.taken = true;
}

// The terminal sends its report in one piece: a control inside it means the bytes were
// typed, so the sequence read so far goes to the keys with the control after it.
void OnControl(void* user, uint8_t ch, bool inSequence) {
  ScanStep& step = *static_cast<ScanStep*>(user);
  step.kept += TakeHeld(step.scan);
  step.kept += static_cast<char>(ch);
  step.taken = true;
  step.brokenOff = inSequence;
}

void OnEscape(void* user, uint8_t final) {
  ScanStep& step = *static_cast<ScanStep*>(user);
  step.kept += TakeHeld(step.scan);
  step.kept += static_cast<char>(final);
  step.taken = true;
}

void OnCsi(void* user, const AnsiCsi& seq) {
  ScanStep& step = *static_cast<ScanStep*>(user);
  step.taken = true;
  if (seq.final == 'R') step.col = ReportedColumn(seq.params);
  if (step.col) {
    step.scan.held.clear();
  } else {
    step.kept += TakeHeld(step.scan);
    step.kept += seq.final;
  }
}

constexpr AnsiCallbacks kReportReader = {.glyph = OnGlyph, .control = OnControl, .escape = OnEscape, .csi = OnCsi};

}  // namespace

std::string CharsetProbeRequest() { return "\r\xC2\xA2\x1b[6n"; }

std::optional<int> ScanCursorReport(CursorReportScanner& s, char key, std::string& kept) {
  if (key == kEsc) kept += TakeHeld(s);  // a new sequence starts: the unfinished one was keys
  ScanStep step{.scan = s, .kept = kept};
  AnsiFeed(s.parser, std::string_view(&key, 1), kReportReader, &step);
  if (step.brokenOff) AnsiReset(s.parser);
  if (step.col || step.taken) return step.col;
  if (AnsiInSequence(s.parser)) {
    s.held += key;
  } else {
    kept += TakeHeld(s);  // a sequence nobody carries out ended: keys after all
    kept += key;
  }
  return std::nullopt;
}

std::string UnfinishedReport(CursorReportScanner& s) {
  AnsiReset(s.parser);
  return TakeHeld(s);
}

CallerCharset CharsetOfColumn(int col) { return col == 2 ? CallerCharset::kUtf8 : CallerCharset::kCp437; }
