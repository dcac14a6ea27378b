// drawdesk's typed answers: numbers, ticket counts, single-precision numbers and texts.
// Every answer must be taken or refused; a count taken is a number taken too, and a text
// written in quotes must come back unchanged.

#include <cmath>
#include <cstdint>
#include <string>

#include "common/line_forms.h"
#include "common/ticket_count.h"
#include "drawdesk/answers.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string answer(reinterpret_cast<const char*>(data), size);
  double number = 0;
  bool isNumber = NumberAnswer(answer, number);
  TicketCount count = 0;
  if (TicketCountAnswer(answer, count)) {
    FUZZ_CHECK(isNumber);
    FUZZ_CHECK(std::fabs(number - static_cast<double>(count) / kTicketScale) <= 1e-4 + std::fabs(number) * 1e-12);
  }
  float single = 0;
  if (SingleAnswer(answer, single)) {
    FUZZ_CHECK(isNumber);
    std::string printed = PrintedSingle(single);
    FUZZ_CHECK(printed.back() == ' ');
    float again = 0;
    FUZZ_CHECK(SingleAnswer(printed, again) && again == single);
  }
  std::string text;
  if (TextAnswer(answer, text) && text.find('"') == std::string::npos) {
    std::string back;
    FUZZ_CHECK(TextAnswer(Quoted(text), back) && back == text);
  }
  IsYes(answer);
  IsNo(answer);
  return 0;
}
