// standings.cfg, kept by the sysop and optional: where drawdesk writes the standings page
// (drawdesk/standings_page.h) for the board's web site. One plain line:
//
//   1  pagePath   the page's path, absolute or from the door directory
//
// Further lines are ignored. Without the file no page is written. The page's staged form
// ("." + its name + ".new") sits beside it, so the folder must be one the sysop can write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

constexpr const char* kStandingsConfigFile = "standings.cfg";

// The page's path; nullopt when standings.cfg is missing. DataFileError when it cannot
// be read or line 1 is blank.
std::optional<std::string> ReadStandingsPagePath(const std::string& file = kStandingsConfigFile);
std::string ParseStandingsPagePath(const std::string& file, std::string_view text);
