// When the input loop next has work while nobody types: the moments its checks compare
// the clock against, so that the wait between passes can sleep until the first of them.
#pragma once

#include <cstdint>

// What the checks of one pass saw, with the values they compare against.
struct PassMoments {
  int32_t checkedSecond = 0;  // second of the day the pass's checks ran at (or before)
  int32_t lastActivity = 0;   // as the keyboard time-out and the idle refresh count it
  int keyboardTimeout = 300;  // seconds, as CheckTime left it
  bool idleRefresh = false;   // the idle refresh windows apply (not a local run)
  int32_t answerStart = 0;    // second of the day the answer's own time-out counts from
  int answerTimeout = 0;      // 0: none; a negative one counts by its size
  int minutesLeft = 0;        // the caller's minutes as the last status line left them
};

// Seconds after `checkedSecond` until a check of the loop next has work: 0 when the next
// pass must run at once (the caller's time is up), otherwise 1-30: the next 30-second
// status mark, the next second of an idle-refresh window, the second the keyboard
// time-out or the answer's own time-out comes, whichever is first. Never later than the
// second the checks would first act in; a wait that ends earlier only costs a pass.
int SecondsToNextCheck(const PassMoments& m);
