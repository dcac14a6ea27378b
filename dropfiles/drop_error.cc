/*
 * Raises drop-file errors and, around a step, fills in a missing story or wraps a platform error,
 * so that an inner, more exact story survives.
 */
#include "dropfiles/drop_error.h"

void RaiseDropFileError(int number, int location, const FailureStory& story) {
  throw DropFileError{.number = number, .location = location, .story = story};
}

void TellDropFailuresAs(const FailureStory& story, const std::function<void()>& step) {
  try {
    step();
  } catch (DropFileError& e) {
    if (e.story.what.empty() && e.story.reason.empty()) e.story = story;
    throw;
  } catch (const PlatformError& e) {
    throw DropFileError{.story = story, .cause = e};
  }
}
