#include "drawdesk/answers.h"

#include <charconv>

#include "common/data_file.h"
#include "common/line_forms.h"
#include "common/text.h"

namespace {

// The number's text without the blanks around it, or false when it is not one. A leading
// "+" is dropped (from_chars takes none).
bool DecimalText(std::string_view answer, std::string& text) {
  text = Trim(answer);
  if (text.empty()) text.push_back('0');
  size_t i = 0;
  if (text[0] == '+' || text[0] == '-') ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      ++digits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  if (text[0] == '+') text.erase(0, 1);
  return true;
}

// A number below one that the type cannot tell from zero is taken as zero; only a
// number too large for the type is refused.
template <typename T>
bool FloatOf(const std::string& text, T& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return false;
  if (ec == std::errc::result_out_of_range && text.find_first_not_of("+-0") == text.find('.')) {
    value = text[0] == '-' ? -T(0) : T(0);
    return true;
  }
  return ec == std::errc();
}

}  // namespace

bool NumberAnswer(std::string_view answer, double& value) {
  std::string text;
  return DecimalText(answer, text) && FloatOf(text, value);
}

bool TicketCountAnswer(std::string_view answer, TicketCount& value) {
  std::string text;
  return DecimalText(answer, text) && ParseTicketCount(text, value);
}

bool SingleAnswer(std::string_view answer, float& value) {
  std::string text;
  return DecimalText(answer, text) && FloatOf(text, value);
}

bool TextAnswer(std::string_view answer, std::string& text) {
  if (Trim(answer).empty()) {
    text.clear();
    return true;
  }
  LineReader reader = ReaderOfText("answer", std::string(answer));
  try {
    text = ReadTextField(reader, "answer");
  } catch (const DataFileError&) {
    return false;  // a quote that is not closed
  }
  return !reader.afterComma;
}

bool IsYes(std::string_view text) { return ToUpper(text) == "Y"; }
bool IsNo(std::string_view text) { return ToUpper(text) == "N"; }

std::string PrintedSingle(float v) {
  std::string digits = SingleText(v);
  if (!digits.empty() && digits[0] == '-') return digits + " ";
  return " " + digits + " ";
}
