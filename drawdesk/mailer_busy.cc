/*
 * Makes one pass over a single folder, without entering subfolders, and turns each flag file that
 * has reached the age limit into a readable warning; it only reports and removes nothing.
 */
#include "drawdesk/mailer_busy.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

std::vector<std::string> StaleBusyFlags(const std::string& folder, int64_t maxAgeMinutes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return {"binkd's outbound folder " + folder + " cannot be read: " + ec.message()};
  std::vector<std::string> found;
  const auto now = fs::file_time_type::clock::now();
  for (const fs::directory_entry& e : it) {
    std::string ext = e.path().extension().string();
    // Lower-cased so that 00640001.BSY matches as well.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".bsy" && ext != ".csy") continue;
    auto written = e.last_write_time(ec);
    if (ec) continue;  // gone meanwhile: the session ended
    int64_t minutes = std::chrono::duration_cast<std::chrono::minutes>(now - written).count();
    // Whole minutes, rounded down: with a limit of 60, a flag aged 59 min 59 s is skipped and one
    // of exactly 60 is reported.
    if (minutes < maxAgeMinutes) continue;
    found.push_back("binkd busy flag " + e.path().string() + " is " + std::to_string(minutes) +
                    " minutes old: a session was cut short, and binkd polls nobody of that address until it is "
                    "removed");
  }
  // Directory iteration order is unspecified; the lines share a prefix, so this orders them by
  // path.
  std::sort(found.begin(), found.end());
  return found;
}
