/*
 * Turns clock readings and "HH:MM" texts into the forms the caller record keeps, leaning on the
 * shared number and clock helpers.
 */
#include "dropfiles/caller_values.h"

#include <cstdio>

#include "common/text.h"

int16_t MinuteOfDayText(std::string_view hhmm) {
  std::string_view hours = hhmm.substr(0, 2);
  std::string_view minutes = hhmm.size() >= 2 ? hhmm.substr(hhmm.size() - 2) : hhmm;
  return ToInt16(NumericValue(hours) * 60 + NumericValue(minutes));
}

std::string ShortDateText(const ClockTime& t) {
  char text[16];
  // The remainders hold each part to two digits: 1993 gives 93.
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", t.month % 100, t.day % 100, t.year % 100);
  return text;
}

std::string TodayShortDate() { return ShortDateText(Now()); }

std::string CurrentHourMinute() { return TimeText(Now()).substr(0, 5); }
