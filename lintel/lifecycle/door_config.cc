/*
 * Turns the configuration file's lines into caller-record values and expands environment
 * references in the drop-file path. ReadDoorConfig fills the record from the first four lines and
 * returns them all, while the functions at the end serve or clear the copy held in gDoor. Numbers
 * on later lines are parsed only when asked for, from the lines passed in.
 */
#include "lintel/lifecycle/door_config.h"

#include <cstdlib>

#include "common/text.h"
#include "lintel/errors/toolkit_error.h"
#include "lintel/state/door_state.h"
#include "platform/files.h"

namespace {

std::string EnvText(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? value : "";
}

bool EnvSet(const std::string& name) { return std::getenv(name.c_str()) != nullptr; }

int NumberOf(const std::string& text) { return ToInt16(NumericValue(text)); }

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The references a BBS's own node variables fill; unset, they give an empty text.
bool IsNodeReference(const std::string& upperName) {
  return upperName == "PCBDRIVE" || upperName == "PCBDIR" || upperName == "PCBNODE" || upperName == "WCNODEID";
}

}  // namespace

std::string ExpandDropFilePath(const std::string& line) {
  std::string path = Trim(line);
  std::string out;
  size_t at = 0;
  while (at < path.size()) {
    size_t open = path.find('%', at);
    if (open == std::string::npos) break;
    size_t close = open + 1;
    while (close < path.size() && IsNameChar(path[close])) ++close;
    // Only the opening sign is consumed, so the next one can still start a reference: with PCBNODE
    // set to 2, "50%%PCBNODE%" becomes "50%2".
    if (close == open + 1 || close >= path.size() || path[close] != '%') {
      // No reference here: the percent sign stays, and the search goes on after it.
      out += path.substr(at, open + 1 - at);
      at = open + 1;
      continue;
    }
    std::string name = ToUpper(path.substr(open + 1, close - open - 1));
    out += path.substr(at, open - at);
    // The lookup uses the upper-cased name, so a variable set under a lower-case name is not
    // found. One set to an empty text is still replaced.
    if (EnvSet(name) || IsNodeReference(name)) {
      out += EnvText(name);
    } else {
      out += path.substr(open, close + 1 - open);
    }
    // Going on after the closing sign means percent signs inside a variable's value are not
    // expanded again.
    at = close + 1;
  }
  return out + path.substr(at < path.size() ? at : path.size());
}

std::vector<std::string> ReadDoorConfig(const std::string& path, CallerRecord& rec, const std::string& shownPath) {
  FailureStory story{.what = "cannot read the door configuration file", .file = shownPath.empty() ? path : shownPath};
  if (!PathExists(path)) RaiseError(53, kConfigLocation, story);
  std::vector<std::string> lines;
  TellFailuresAs(story, [&] { lines = SplitLines(ReadFile(ResolvePath(path))); });
  if (lines.size() < 4) {
    story.reason = "it has " + std::to_string(lines.size()) + (lines.size() == 1 ? " line" : " lines") +
                   ", 4 are needed";
    RaiseError(62, kConfigLocation, story);
  }
  rec.DropFilePath = ExpandDropFilePath(lines[0]);
  rec.BbsName = Trim(lines[1]);
  rec.SysopFirstName = Trim(lines[2]);
  rec.SysopLastName = Trim(lines[3]);
  // The blank stays even when a name is empty.
  rec.SysopName = rec.SysopFirstName + " " + rec.SysopLastName;
  return lines;
}

int ConfigNumberAtLeastOne(const std::vector<std::string>& lines, size_t index) {
  // The index counts from 0, so 4 is the file's fifth line.
  int value = index < lines.size() ? NumberOf(lines[index]) : 1;
  return value < 1 ? 1 : value;
}

void CloseConfigFile() {
  // A reference taken earlier from ConfigFileLines sees the emptied list too.
  gDoor.ConfigLines.clear();
  gDoor.ConfigOpen = false;
}

bool ConfigFileOpen() { return gDoor.ConfigOpen; }

const std::vector<std::string>& ConfigFileLines() { return gDoor.ConfigLines; }
