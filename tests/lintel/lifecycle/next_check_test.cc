/*
 * Checks how long the caller of SecondsToNextCheck may wait before there is work to do again. Each
 * table row gives the moments known at the end of a pass, and the test compares the returned wait
 * with a worked-out one. Clock moments are seconds of the day, while minutesLeft is in minutes.
 * Where several events lie ahead, the nearest decides.
 */
#include "lintel/lifecycle/next_check.h"

#include <gtest/gtest.h>

namespace {

// 36000 is a multiple of 30, so in the rows below the status marks fall at kTen + 30, + 60, + 90
// and so on.
constexpr int32_t kTen = 10 * 3600;  // 10:00:00

struct Case {
  const char* what;
  PassMoments moments;
  // Seconds counted from checkedSecond, not a time of day; 0 means the work is due now.
  int ahead;
};

TEST(NextCheck, FirstMomentOfWorkAfterThePass) {
  // A time-out is due one second past its allowance: last key at 5 plus 240 gives 246, which is 5
  // ahead of 241. Refresh seconds follow idle time: with the last key at 1, second 51 is 50
  // seconds idle, so a check at 31 waits 20. Idle 55 still belongs to that window, so from second
  // 63 the next event is the mark at 90, 27 away.
  const Case cases[] = {
      {"the next status mark", {.checkedSecond = kTen + 1, .lastActivity = kTen + 1, .keyboardTimeout = 240,
                                .minutesLeft = 60}, 29},
      {"a mark just drawn: the one after it",
       {.checkedSecond = kTen + 30, .lastActivity = kTen + 30, .keyboardTimeout = 240, .minutesLeft = 60}, 30},
      {"the second before a mark", {.checkedSecond = kTen + 59, .lastActivity = kTen + 50, .keyboardTimeout = 240,
                                    .minutesLeft = 60}, 1},
      {"the keyboard time-out: the first second past the allowance",
       {.checkedSecond = kTen + 241, .lastActivity = kTen + 5, .keyboardTimeout = 240, .minutesLeft = 60}, 5},
      {"the answer's own time-out",
       {.checkedSecond = kTen + 1, .lastActivity = kTen + 1, .keyboardTimeout = 240, .answerStart = kTen + 1,
        .answerTimeout = 10, .minutesLeft = 60}, 11},
      {"a negative answer time-out counts by its size",
       {.checkedSecond = kTen + 1, .lastActivity = kTen + 1, .keyboardTimeout = 240, .answerStart = kTen + 1,
        .answerTimeout = -5, .minutesLeft = 60}, 6},
      {"the answer's time-out counts from its own start, not the last key",
       {.checkedSecond = kTen + 8, .lastActivity = kTen + 8, .keyboardTimeout = 240, .answerStart = kTen + 1,
        .answerTimeout = 10, .minutesLeft = 60}, 4},
      {"the first idle-refresh second",
       {.checkedSecond = kTen + 31, .lastActivity = kTen + 1, .keyboardTimeout = 240, .idleRefresh = true,
        .minutesLeft = 60}, 20},
      {"every second of a refresh window",
       {.checkedSecond = kTen + 52, .lastActivity = kTen + 1, .keyboardTimeout = 240, .idleRefresh = true,
        .minutesLeft = 60}, 1},
      {"past the first window: the second one",
       {.checkedSecond = kTen + 91, .lastActivity = kTen + 1, .keyboardTimeout = 240, .idleRefresh = true,
        .minutesLeft = 60}, 20},
      {"after the last second of a window, nothing until the mark",
       {.checkedSecond = kTen + 63, .lastActivity = kTen + 8, .keyboardTimeout = 240, .idleRefresh = true,
        .minutesLeft = 60}, 27},
      {"no refresh windows in a local run",
       {.checkedSecond = kTen + 31, .lastActivity = kTen + 1, .keyboardTimeout = 240, .idleRefresh = false,
        .minutesLeft = 60}, 29},
      {"the caller's time is up: at once",
       {.checkedSecond = kTen + 31, .lastActivity = kTen + 1, .keyboardTimeout = 240, .minutesLeft = 1}, 0},
      {"two minutes left is not yet the end",
       {.checkedSecond = kTen + 31, .lastActivity = kTen + 1, .keyboardTimeout = 240, .minutesLeft = 2}, 29},
      {"midnight is a status mark", {.checkedSecond = 86399, .lastActivity = 86390, .keyboardTimeout = 240,
                                     .minutesLeft = 60}, 1},
      {"idle across midnight counts as negative: no time-out after it",
       {.checkedSecond = 100, .lastActivity = 86000, .keyboardTimeout = 60, .idleRefresh = true,
        .minutesLeft = 60}, 20},
      {"a time-out due after midnight waits for the midnight mark first",
       {.checkedSecond = 86385, .lastActivity = 86380, .keyboardTimeout = 60, .minutesLeft = 60}, 15},
  };
  for (const Case& c : cases) {
    // All rows share one EXPECT_EQ, so the trace is what names the failing row.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SecondsToNextCheck(c.moments), c.ahead);
  }
}

}  // namespace
