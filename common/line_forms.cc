/*
 * Builds the lines of the round's text files and reads them back field by field or line by line. A
 * LineReader holds the position that the reading functions share: StartField finds the next field,
 * the reader takes its text, and EndField or NextLine moves on. The afterComma flag tells an empty
 * field at a line end from a line that is used up. Failures are thrown as DataFileError with the
 * file and line.
 */
#include "common/line_forms.h"

#include <charconv>

#include "common/data_file.h"
#include "common/text.h"

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string WrittenLine(std::initializer_list<std::string> values) {
  std::string out;
  bool first = true;
  for (const std::string& v : values) {
    if (!first) out += ',';
    out += v;
    first = false;
  }
  return out + kLineEnd;
}

std::string PlainLine(std::string_view text) { return std::string(text) + kLineEnd; }

std::string PrintedLine(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view p : pieces) out += p;
  return out + kLineEnd;
}

std::string SingleText(float v) {
  char buf[128];
  auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s(buf, result.ptr);
  // Negative zero is written as plain zero. Below, 0.25 becomes ".25" and -0.25 becomes "-.25",
  // while a bare "0" has no point and stays.
  if (s == "-0") return "0";
  // No leading zero before the point, as every written number.
  if (s.compare(0, 2, "0.") == 0) s.erase(0, 1);
  if (s.compare(0, 3, "-0.") == 0) s.erase(1, 1);
  return s;
}

LineReader ReaderOfText(const std::string& file, std::string_view text) {
  LineReader r;
  r.file = file;
  r.lines = SplitLines(text);
  return r;
}

LineReader OpenLineReader(const std::string& file) { return ReaderOfText(file, ReadDataFile(file)); }

int CurrentLineNumber(const LineReader& r) { return static_cast<int>(r.line) + 1; }

namespace {

[[noreturn]] void Fail(const LineReader& r, const std::string& problem) {
  throw DataFileError(r.file, CurrentLineNumber(r), problem);
}

void NextLine(LineReader& r) {
  ++r.line;
  r.col = 0;
  r.afterComma = false;
}

// Moves to the first character of the next field.
void StartField(LineReader& r, std::string_view what) {
  for (;;) {
    if (r.line >= r.lines.size()) Fail(r, std::string(what) + " is missing");
    const std::string& s = r.lines[r.line];
    while (r.col < s.size() && s[r.col] == ' ') ++r.col;
    // After "A," the reader stands at the line end with afterComma set, so the next field is
    // empty; after "A" alone the search goes on to the next line.
    if (r.col < s.size() || r.afterComma) return;
    NextLine(r);
  }
}

// Past the comma that ends the field, or on to the next line at the line end.
void EndField(LineReader& r) {
  const std::string& s = r.lines[r.line];
  if (r.col < s.size() && s[r.col] == ',') {
    ++r.col;
    r.afterComma = true;
  } else {
    NextLine(r);
  }
}

// The text of a number field; `line` is the 1-based line it stands on.
std::string NumberToken(LineReader& r, std::string_view what, int& line) {
  StartField(r, what);
  // Taken after StartField, which may pass over empty lines, and before EndField, which may leave
  // this one, so an error names the line the number stands on.
  line = CurrentLineNumber(r);
  const std::string& s = r.lines[r.line];
  size_t end = s.find_first_of(", ", r.col);
  if (end == std::string::npos) end = s.size();
  std::string token = s.substr(r.col, end - r.col);
  r.col = end;
  while (r.col < s.size() && s[r.col] == ' ') ++r.col;
  // Blanks are skipped first so that in "12 ,34" the comma still ends the first number and no
  // empty field appears between them. In "12 34" the reader stops at the 3.
  if (r.col >= s.size() || s[r.col] == ',') {
    EndField(r);
  } else {
    r.afterComma = false;  // the number ended at a blank; the next field starts here
  }
  return token;
}

[[noreturn]] void NotANumber(const LineReader& r, int line, std::string_view what, const std::string& token) {
  throw DataFileError(r.file, line, std::string(what) + " \"" + token + "\" is not a number");
}

// Accepts "5.", ".5" and "-2.5"; refuses an empty text, a lone sign or point, and exponents such
// as "1e5".
bool PlainDecimal(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  int digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.')
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++digits;
  return digits > 0 && i == t.size();
}

}  // namespace

std::string ReadTextField(LineReader& r, std::string_view what) {
  StartField(r, what);
  const std::string& s = r.lines[r.line];
  std::string value;
  if (r.col < s.size() && s[r.col] == '"') {
    size_t close = s.find('"', r.col + 1);
    if (close == std::string::npos) Fail(r, std::string(what) + " without its closing quote");
    value = s.substr(r.col + 1, close - r.col - 1);
    // The comma is looked for only behind the closing quote, so "DOE, JOHN" in quotes stays one
    // value.
    size_t comma = s.find(',', close + 1);
    r.col = comma == std::string::npos ? s.size() : comma;
  } else {
    size_t comma = s.find(',', r.col);
    if (comma == std::string::npos) comma = s.size();
    value = TrimRight(std::string_view(s).substr(r.col, comma - r.col));
    r.col = comma;
  }
  EndField(r);
  return value;
}

TicketCount ReadTicketCountField(LineReader& r, std::string_view what) {
  int line = 0;
  std::string token = NumberToken(r, what, line);
  TicketCount c = 0;
  if (!ParseTicketCount(token, c)) NotANumber(r, line, what, token);
  return c;
}

float ReadSingleField(LineReader& r, std::string_view what) {
  int line = 0;
  std::string token = NumberToken(r, what, line);
  float v = 0;
  std::string_view digits = token;
  // from_chars takes no leading plus sign. PlainDecimal still sees the whole token, so "+-5" is
  // refused, and it also keeps out "inf" and "nan", which from_chars would read. A value out of
  // range for a float ends as "not a number" too.
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (!PlainDecimal(token) ||
      std::from_chars(digits.data(), digits.data() + digits.size(), v).ec != std::errc())
    NotANumber(r, line, what, token);
  return v;
}

std::string ReadWholeLine(LineReader& r, std::string_view what) {
  if (r.line >= r.lines.size()) Fail(r, std::string(what) + " is missing");
  std::string value = r.lines[r.line].substr(r.col);
  NextLine(r);
  return value;
}

bool NoMoreFields(const LineReader& r) {
  for (size_t i = r.line; i < r.lines.size(); ++i) {
    const std::string& s = r.lines[i];
    for (size_t c = i == r.line ? r.col : 0; c < s.size(); ++c)
      if (s[c] != ' ') return false;
  }
  return true;
}
