// The fatal end under way, as the door state keeps it until the end is told: the story
// of what failed, the error number and whether LINTEL.ERR has it.
#pragma once

#include "common/failure_story.h"

struct FatalEnd {
  FailureStory story{};
  int number = 0;       // the error number logged or shown; 0 for an end without one
  bool logged = false;  // its LINTEL.ERR line was written
  bool operator==(const FatalEnd&) const = default;
};
