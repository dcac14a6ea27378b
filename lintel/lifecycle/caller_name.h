// The name the caller plays under. BBSes whose callers use handles leave the drop file's
// real name empty; the door then plays under the alias the drop file gives, so that two
// such callers keep their own records. LINTEL_NAME=alias makes the alias win whenever
// there is one. Names are CP437 inside the door: one in UTF-8 is turned into CP437.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class NameChoice { kReal, kAlias };

// What LINTEL_NAME names: "real" or "alias" in any case, an unset or empty one kReal;
// nullopt for anything else.
std::optional<NameChoice> NameChoiceNamed(const char* value);

// The real name, or the alias when the real name is empty or `choice` is kAlias and the
// alias is not empty; each trimmed. "" when the drop file gives neither. A name in valid
// UTF-8 with characters beyond ASCII becomes CP437 ('?' for a character the set lacks),
// so it is then treated as any CP437 name is.
std::string PlayingName(std::string_view realName, std::string_view alias, NameChoice choice);

// `text` as CP437 when it is valid UTF-8 with characters beyond ASCII; as it is otherwise.
std::string NameAsCp437(std::string_view text);
