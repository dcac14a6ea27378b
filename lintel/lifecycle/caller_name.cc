/*
 * Turns the name setting into a choice, picks the real name or the alias by it, and converts only
 * the picked one to CP437.
 */
#include "lintel/lifecycle/caller_name.h"

#include "common/text.h"
#include "term/cp437.h"

std::optional<NameChoice> NameChoiceNamed(const char* value) {
  if (value == nullptr || *value == '\0') return NameChoice::kReal;
  std::string upper = ToUpper(value);
  if (upper == "REAL") return NameChoice::kReal;
  if (upper == "ALIAS") return NameChoice::kAlias;
  return std::nullopt;
}

std::string NameAsCp437(std::string_view text) {
  std::optional<std::string> converted = Cp437OfUtf8Text(text);
  return converted ? *converted : std::string(text);
}

std::string PlayingName(std::string_view realName, std::string_view alias, NameChoice choice) {
  std::string real = Trim(realName);
  std::string handle = Trim(alias);
  // Both are trimmed first, so an alias of blanks counts as empty and cannot win even under
  // kAlias.
  bool useAlias = !handle.empty() && (real.empty() || choice == NameChoice::kAlias);
  return NameAsCp437(useAlias ? handle : real);
}
