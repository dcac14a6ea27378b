/*
 * Takes the standings page's path from the first line of an optional file, telling a missing file
 * from a faulty one.
 */
#include "common/standings_config.h"

#include <vector>

#include "common/data_file.h"
#include "common/text.h"

std::optional<std::string> ReadStandingsPagePath(const std::string& file) {
  std::string text;
  try {
    text = ReadDataFile(file);
  } catch (const DataFileError& e) {
    if (e.missing) return std::nullopt;
    throw;
  }
  return ParseStandingsPagePath(file, text);
}

std::string ParseStandingsPagePath(const std::string& file, std::string_view text) {
  std::vector<std::string> lines = SplitLines(text);
  // An empty file has no lines[0]; it ends in the same error as a blank first line.
  std::string path = lines.empty() ? std::string() : Trim(lines[0]);
  if (path.empty()) throw DataFileError(file, 1, "the standings page's path is missing");
  return path;
}
