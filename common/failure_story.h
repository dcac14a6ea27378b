// What failed, as the sysop is told it: carried by the toolkit's errors and by the
// drop-file code's, so both end in the same report.
#pragma once

#include <string>

struct FailureStory {
  std::string what{};    // e.g. "cannot read the drop file"; may be empty
  std::string file{};    // the file or device concerned; may be empty
  std::string reason{};  // why, e.g. "File not found"
  bool operator==(const FailureStory&) const = default;
};
