// Ticket counts as every round file and answer writes them. A text taken as a count must
// write back in a form that reads as the same count, and the printed form must carry the
// same digits; a value from any text must round without overflow.

#include <cstdint>
#include <string>

#include "common/text.h"
#include "common/ticket_count.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  TicketCountOfValue(NumericValue(text));
  TicketCount c = 0;
  if (!ParseTicketCount(text, c)) return 0;
  std::string written = TicketCountText(c);
  TicketCount again = 0;
  FUZZ_CHECK(ParseTicketCount(written, again) && again == c);
  FUZZ_CHECK(written.find(' ') == std::string::npos);
  std::string printed = PrintedTicketCount(c);
  FUZZ_CHECK(printed.back() == ' ');
  if (c < 0) FUZZ_CHECK(printed == written + " ");
  else FUZZ_CHECK(printed == " " + written + " ");
  if (text.find('.') == std::string::npos) FUZZ_CHECK(c % kTicketScale == 0);
  return 0;
}
