/*
 * Checks the turning of month-day-year text into a day number. Accepted texts are compared with
 * DayNumber of the same numeric date, refused ones are judged by the false result alone, and
 * differences between results show that the numbers run by calendar day.
 */
#include "common/date_text.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

TEST(DateText, AcceptsMonthDayYearWithHyphensOrSlashes) {
  struct { const char* text; int y, m, d; } cases[] = {
      {"12-31-2025", 2025, 12, 31}, {"12/31/2025", 2025, 12, 31}, {"  01-02-2026  ", 2026, 1, 2},
      {"02-29-2024", 2024, 2, 29}, {"02-29-2000", 2000, 2, 29}, {"01-01-1970", 1970, 1, 1},
  };
  for (auto& c : cases) {
    // Preset so that a call returning true without storing a day would show up in the comparison
    // below.
    int64_t day = -999;
    EXPECT_TRUE(DayNumberOfDate(c.text, day)) << c.text;
    EXPECT_EQ(day, DayNumber(c.y, c.m, c.d)) << c.text;
  }
}

TEST(DateText, RejectsWhatIsNotADate) {
  // 1900 divides by four but is no leap year, since a century year needs to divide by 400;
  // 02-29-2000 is accepted above for that reason.
  for (const char* text : {"", "02-29-2025", "02-29-1900", "04-31-2025", "13-01-2025", "00-10-2025",
                           "01-00-2025", "1-2-2025", "12-31-25", "12-31/2025", "12.31.2025", "ab-cd-efgh",
                           "2025-12-31", "12-31-2025x", "12 -31-2025"}) {
    int64_t day = 0;
    EXPECT_FALSE(DayNumberOfDate(text, day)) << text;
  }
}

TEST(DateText, DayNumbersCountCalendarDays) {
  int64_t newYearsEve = 0, newYear = 0, feb28 = 0, mar1 = 0;
  ASSERT_TRUE(DayNumberOfDate("12-31-2025", newYearsEve));
  ASSERT_TRUE(DayNumberOfDate("01-01-2026", newYear));
  ASSERT_TRUE(DayNumberOfDate("02-28-2024", feb28));
  ASSERT_TRUE(DayNumberOfDate("03-01-2024", mar1));
  EXPECT_EQ(newYear - newYearsEve, 1);
  EXPECT_EQ(mar1 - feb28, 2);  // leap day between
}
