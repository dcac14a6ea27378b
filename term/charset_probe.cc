// The terminal probe's request and report.
#include "term/charset_probe.h"

namespace {

constexpr char kEsc = 0x1B;
constexpr int kMaxDigits = 4;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string CharsetProbeRequest() { return "\r\xC2\xA2\x1b[6n"; }

std::optional<int> ScanCursorReport(CursorReportScanner& s, char key, std::string& kept) {
  for (;;) {
    switch (s.state) {
      case 0:
        if (key == kEsc) {
          s.held.assign(1, key);
          s.state = 1;
        } else {
          kept += key;
        }
        return std::nullopt;
      case 1:
        if (key == '[') {
          s.held += key;
          s.state = 2;
          s.digits = 0;
          return std::nullopt;
        }
        break;
      case 2:
      case 3:
        if (IsDigit(key) && s.digits < kMaxDigits) {
          s.held += key;
          ++s.digits;
          if (s.state == 3) s.col = s.col * 10 + (key - '0');
          return std::nullopt;
        }
        if (s.state == 2 && key == ';' && s.digits > 0) {
          s.held += key;
          s.state = 3;
          s.digits = 0;
          s.col = 0;
          return std::nullopt;
        }
        if (s.state == 3 && key == 'R' && s.digits > 0) {
          int col = s.col;
          s = CursorReportScanner{};
          return col;
        }
        break;
    }
    // Not a report after all: what was held goes to the keys, and this key is looked at
    // afresh (it may begin the report itself).
    kept += UnfinishedReport(s);
  }
}

std::string UnfinishedReport(CursorReportScanner& s) {
  std::string held = std::move(s.held);
  s = CursorReportScanner{};
  return held;
}

CallerCharset CharsetOfColumn(int col) { return col == 2 ? CallerCharset::kUtf8 : CallerCharset::kCp437; }
