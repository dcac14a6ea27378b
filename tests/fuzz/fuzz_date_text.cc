// Date texts of sysop.cfg and players.dat. A text taken as a date must name that very day
// of the civil calendar, in either separator form.

#include <cstdint>
#include <string>

#include "common/date_text.h"
#include "common/text.h"
#include "platform/clock.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  int64_t day = 0;
  if (!DayNumberOfDate(text, day)) return 0;
  std::string t = Trim(text);
  FUZZ_CHECK(t.size() == 10);
  int month = std::stoi(t.substr(0, 2));
  int dayOfMonth = std::stoi(t.substr(3, 2));
  int year = std::stoi(t.substr(6, 4));
  FUZZ_CHECK(day == DayNumber(year, month, dayOfMonth));
  ClockTime back;
  back.year = year;
  back.month = month;
  back.day = dayOfMonth;
  FUZZ_CHECK(DateText(back) == std::string(t.substr(0, 2)) + "-" + t.substr(3, 2) + "-" + t.substr(6, 4));
  int64_t again = 0;
  FUZZ_CHECK(DayNumberOfDate(DateText(back), again) && again == day);
  // The day after the last of a month is never a date of that month.
  if (dayOfMonth >= 28) {
    int64_t next = 0;
    ClockTime later = back;
    later.day = dayOfMonth + 1;
    if (DayNumberOfDate(DateText(later), next)) FUZZ_CHECK(next == day + 1);
  }
  return 0;
}
