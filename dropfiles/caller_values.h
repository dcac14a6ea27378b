// The caller record's conversions of times and dates that the drop-file readers and the
// start-up share. Numbers of a text and their storage are in common/text.h
// (NumericValue, ToInt16, ToInt32: halves to the even neighbour, a value too large for
// the field held at the nearest end of its range).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

// Minute of the day of an "HH:MM" text: the value of its first two characters times 60
// plus the value of its last two ("9:30" gives 570; a text without digits gives 0).
int16_t MinuteOfDayText(std::string_view hhmm);

// "MM-DD-YY": month, day and the last two digits of the year, two digits each.
std::string ShortDateText(const ClockTime& t);
std::string TodayShortDate();

// The current time as "HH:MM" (the first five characters of the clock text).
std::string CurrentHourMinute();
