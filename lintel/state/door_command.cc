/*
 * Turns the argument list into a DoorCommand in two passes. The first takes out the drop-file
 * option with its path; the second reads switches, configuration path and IRQ from the words left.
 * The whole-line tests go back to the untouched arguments.
 */
#include "lintel/state/door_command.h"

#include <cstdlib>

#include "common/text.h"

namespace {

constexpr const char* kDropFileOption = "--DROP-FILE";

// A string shorter than the prefix compares unequal, so no length check is needed.
bool StartsWith(const std::string& s, const std::string& start) { return s.compare(0, start.size(), start) == 0; }

int IrqOf(const std::string& tail) {
  if (tail.find_first_of("/*") == std::string::npos) return 0;
  if (tail.find("%IRQ%") != std::string::npos) {
    // getenv gives null for an unset variable, which is read as empty text.
    const char* value = std::getenv("IRQ");
    return ToInt16(NumericValue(value != nullptr ? value : ""));
  }
  // "DOOR.CFG /12" yields the characters "12".
  size_t slash = tail.find('/');
  return ToInt16(NumericValue(slash == std::string::npos ? tail.substr(0, 2) : tail.substr(slash + 1, 2)));
}

}  // namespace

std::vector<std::string> CommandWords(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

DoorCommand ParseDoorCommand(const std::vector<std::string>& words) {
  DoorCommand c;
  std::vector<std::string> kept;  // the words other than --drop-file's, as typed
  for (size_t i = 0; i < words.size(); ++i) {
    std::string word = Trim(words[i]);
    if (word.empty()) continue;
    std::string upper = ToUpper(word);
    if (upper == kDropFileOption) {
      c.dropFileNamed = true;
      // The path is consumed here, so it can't become the configuration path or add a "/" to the
      // IRQ text.
      if (i + 1 < words.size()) c.dropFilePath = Trim(words[++i]);
      continue;
    }
    if (StartsWith(upper, std::string(kDropFileOption) + "=")) {
      c.dropFileNamed = true;
      // Cut from the word as typed, since the upper-cased copy would change the path's case.
      c.dropFilePath = Trim(word.substr(std::string(kDropFileOption).size() + 1));
      continue;
    }
    kept.push_back(word);
  }
  std::string tail;
  for (const std::string& word : kept) {
    std::string upper = ToUpper(word);
    if (upper == "/FD") c.useFossil = true;
    if (upper == "LOCAL") c.localRun = true;
    tail += (tail.empty() ? "" : " ") + upper;
  }
  if (!kept.empty()) c.configPath = kept[0];
  c.irqNumber = IrqOf(tail);
  // The whole line as the words came, joined by blanks with the leading ones removed: a
  // word of its own alone, nothing after it (not even an empty argument).
  std::string whole;
  for (size_t i = 0; i < words.size(); ++i) whole += (i > 0 ? " " : "") + words[i];
  whole = ToUpper(TrimLeft(whole));
  // The words "LOCAL" and "" join to "LOCAL " and fail this test, though localRun is set.
  c.localAlone = whole == "LOCAL";
  c.statusReport = whole == "STATUS";
  return c;
}
