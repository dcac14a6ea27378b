#include "lintel/lifecycle/next_check.h"

#include <cstdlib>

#include "lintel/lifecycle/line_watch.h"

namespace {

constexpr int kSecondsPerDay = 86400;
// The status line is drawn at every 30th second, so no wait needs to look further.
constexpr int kStatusEvery = 30;

}  // namespace

// Each check is asked of the seconds ahead in the form the loop asks it, the second of
// the day wrapping at midnight included, so the answer cannot drift from the checks.
int SecondsToNextCheck(const PassMoments& m) {
  if (m.minutesLeft < 2) return 0;
  const int32_t answerLimit = std::abs(m.answerTimeout);
  for (int ahead = 1; ahead < kStatusEvery; ahead++) {
    const int32_t second = (m.checkedSecond + ahead) % kSecondsPerDay;
    const int32_t idle = second - m.lastActivity;
    if (second % kStatusEvery == 0) return ahead;
    if (idle > m.keyboardTimeout) return ahead;
    if (m.idleRefresh && InRefreshWindow(idle)) return ahead;
    if (m.answerTimeout != 0 && second - m.answerStart > answerLimit) return ahead;
  }
  return kStatusEvery;
}
