// Date texts of the round's files and their calendar day numbers.
//
// A date text is "MM-DD-YYYY" (the current date is always written so). Read dates also
// accept slashes, "MM/DD/YYYY", which sysops type out of habit; blanks around the text
// are ignored. Anything else, or a day that the calendar does not have, is not a date.
#pragma once

#include <cstdint>
#include <string_view>

// The day number (platform/clock.h DayNumber, the same rule for every date) of a date
// text; false when the text is not a date.
bool DayNumberOfDate(std::string_view text, int64_t& day);
