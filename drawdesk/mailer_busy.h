// binkd's busy flags: a session holds NNNNNNNN.bsy (and .csy while it calls) in binkd's
// outbound folder for the node it talks to, and removes them at its end. One killed mid-file
// leaves them behind, and until they are gone (or binkd's kill-old-bsy expires) every poll of
// that node silently does nothing. These are found by their age on the file system's clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One line per .bsy or .csy file of `folder` older than `maxAgeMinutes`, in name order:
//   "binkd busy flag FOLDER/00640001.bsy is 75 minutes old: a session was cut short, and binkd
//    polls nobody of that address until it is removed"
// A missing or unreadable folder gives one line saying so.
std::vector<std::string> StaleBusyFlags(const std::string& folder, int64_t maxAgeMinutes);
