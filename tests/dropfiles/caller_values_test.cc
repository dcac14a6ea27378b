/*
 * Checks how times and dates become the short texts and minute counts of a caller record.
 */
#include "dropfiles/caller_values.h"

#include <gtest/gtest.h>

#include "tests/fake_clock.h"

namespace {

TEST(CallerValues, MinuteOfDayText) {
  // The hour comes from the left end, the minute from the last two characters, each up to the
  // first non-digit: "12:3x" is 12*60+3 = 723, and "7" serves as both, 7*60+7 = 427.
  struct {
    const char* text;
    int16_t minute;
  } cases[] = {{"00:00", 0}, {"10:30", 630}, {"23:59", 1439}, {"9:30", 570}, {"", 0}, {"ab:cd", 0}, {"12:3x", 723}, {"7", 427}};
  for (auto& c : cases) EXPECT_EQ(MinuteOfDayText(c.text), c.minute) << c.text;
}

TEST(CallerValues, ShortDate) {
  EXPECT_EQ(ShortDateText(ClockTime{2024, 3, 4, 0, 0, 0}), "03-04-24");
  EXPECT_EQ(ShortDateText(ClockTime{2000, 12, 31, 0, 0, 0}), "12-31-00");
  EXPECT_EQ(ShortDateText(ClockTime{1999, 1, 9, 0, 0, 0}), "01-09-99");
}

TEST(CallerValues, FromTheClock) {
  SetFakeClock(ClockTime{2031, 7, 8, 9, 5, 59});
  EXPECT_EQ(TodayShortDate(), "07-08-31");
  EXPECT_EQ(CurrentHourMinute(), "09:05");
  ClearFakeClock();
}

}  // namespace
