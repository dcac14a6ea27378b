/*
 * Turns a date text into a day number by checking its fixed layout, then its digits, then the
 * calendar, and leaves the caller's day untouched on failure.
 */
#include "common/date_text.h"

#include "common/text.h"
#include "platform/clock.h"

namespace {

bool TwoDigitsAt(const std::string& s, size_t at, int& v) {
  if (s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9') return false;
  v = (s[at] - '0') * 10 + (s[at + 1] - '0');
  return true;
}

// The month must be 1 to 12, as it indexes the table. 2000 is a leap year (divisible by 400), 1900
// is not.
int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

bool DayNumberOfDate(std::string_view text, int64_t& day) {
  std::string s = Trim(text);
  // The exact length makes the fixed positions below valid to read.
  if (s.size() != 10) return false;
  char sep = s[2];
  if ((sep != '-' && sep != '/') || s[5] != sep) return false;
  int month, dayOfMonth, hi, lo;
  if (!TwoDigitsAt(s, 0, month) || !TwoDigitsAt(s, 3, dayOfMonth) || !TwoDigitsAt(s, 6, hi) ||
      !TwoDigitsAt(s, 8, lo))
    return false;
  int year = hi * 100 + lo;
  // The month is tested before DaysInMonth uses it; 02-29-2023 fails here because 29 > 28.
  if (month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > DaysInMonth(year, month)) return false;
  day = DayNumber(year, month, dayOfMonth);
  return true;
}
