/*
 * Checks how the name a caller plays under is picked from a real name and an alias, and how UTF-8
 * text becomes CP437. NameChoiceNamed turns a setting into the kind of choice that PlayingName
 * takes, and Cp437OfUtf8Text covers the conversion by itself. Each test walks a table of inputs
 * with their expected results.
 */
#include "lintel/lifecycle/caller_name.h"

#include <gtest/gtest.h>

#include "term/cp437.h"

namespace {

// No setting and an empty one both mean the real name. Otherwise the whole word must match, in any
// case: a leading blank or extra letters give no choice at all, not the default.
TEST(CallerName, TheSetting) {
  struct Case {
    const char* value;
    std::optional<NameChoice> choice;
  };
  for (const Case& c : {Case{nullptr, NameChoice::kReal}, Case{"", NameChoice::kReal}, Case{"real", NameChoice::kReal},
                        Case{"REAL", NameChoice::kReal}, Case{"alias", NameChoice::kAlias},
                        Case{"Alias", NameChoice::kAlias}, Case{"handle", std::nullopt}, Case{" alias", std::nullopt},
                        Case{"aliases", std::nullopt}}) {
    // A null pointer must not be streamed as text, so it is replaced in the failure message.
    EXPECT_EQ(NameChoiceNamed(c.value), c.choice) << (c.value ? c.value : "(unset)");
  }
}

// The choice only says which name is tried first; when that one is blank the other is used, and
// two blank names give an empty result. Blanks around the name are cut.
TEST(CallerName, RealNameElseAlias) {
  struct Case {
    const char* real;
    const char* alias;
    NameChoice choice;
    const char* played;
  };
  for (const Case& c : {
           Case{"JOHN DOE", "JD", NameChoice::kReal, "JOHN DOE"},
           Case{"JOHN DOE", "JD", NameChoice::kAlias, "JD"},
           Case{"", "Nightowl", NameChoice::kReal, "Nightowl"},
           Case{"   ", " Nightowl ", NameChoice::kReal, "Nightowl"},
           Case{"JOHN DOE", "", NameChoice::kAlias, "JOHN DOE"},
           Case{"JOHN DOE", "  ", NameChoice::kAlias, "JOHN DOE"},
           Case{" JOHN DOE ", "", NameChoice::kReal, "JOHN DOE"},
           Case{"", "", NameChoice::kReal, ""},
           Case{" ", "", NameChoice::kAlias, ""},
           // UTF-8 becomes CP437; CP437 bytes that are no valid UTF-8 stay as they are.
           Case{"J\xc3\xb6rg Wei\xc3\x9f", "", NameChoice::kReal, "J\x94rg Wei\xe1"},
           Case{"", "\xc3\x89mile", NameChoice::kReal, "\x90mile"},
           Case{"J\x94RG", "", NameChoice::kReal, "J\x94RG"},
       }) {
    EXPECT_EQ(PlayingName(c.real, c.alias, c.choice), c.played) << c.real << "/" << c.alias;
  }
}

TEST(Cp437OfUtf8Text, ValidUtf8BeyondAsciiOnly) {
  struct Case {
    std::string text;
    // No value means the text stays as it is, because it is plain ASCII or because it is not valid
    // UTF-8. A valid character without a CP437 byte becomes one question mark, so the four bytes
    // of the smiley shrink to one.
    std::optional<std::string> cp437;
  };
  for (const Case& c : {
           Case{"JOHN DOE", std::nullopt},                          // ASCII: nothing to do
           Case{"", std::nullopt},
           Case{"J\xc3\xb6rg", "J\x94rg"},                          // two bytes
           Case{"\xe2\x96\x91\xe2\x95\x94", "\xb0\xc9"},            // three bytes: a shade, a frame corner
           Case{"Zo\xc3\xab \xe2\x82\xac", "Zo\x89 ?"},             // the euro sign has no byte
           Case{"\xf0\x9f\x98\x80 smile", "? smile"},               // four bytes, no byte
           Case{"J\x94RG", std::nullopt},                           // CP437 ö alone: not UTF-8
           Case{"\xc3\x28", std::nullopt},                          // a bad continuation
           Case{"\xc0\xaf", std::nullopt},                          // overlong
           Case{"\xe0\x80\xaf", std::nullopt},                      // overlong, three bytes
           Case{"\xed\xa0\x80", std::nullopt},                      // a surrogate
           Case{"\xf4\x90\x80\x80", std::nullopt},                  // above U+10FFFF
           Case{"\xf5\x80\x80\x80", std::nullopt},
           Case{"ab\xc3", std::nullopt},                            // cut short
           Case{"\xe2\x96", std::nullopt},
           Case{"\x80", std::nullopt},                              // a stray continuation
       }) {
    EXPECT_EQ(Cp437OfUtf8Text(c.text), c.cp437) << c.text;
  }
}

}  // namespace
