// The pieces every league text file and packet is made of: lines of words separated by
// single blanks, a text that may hold any byte written as a word, whole numbers,
// hexadecimal bytes, board names and UTC times. Readers are strict: a value that is not
// exactly what its writer makes is refused (nothing is guessed from outside input).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A text as one word: bytes 0x21-0x7E other than '%' as they are, every other byte as
// '%' and two upper-case hex digits (a blank is %20); the empty text is "%".
std::string WordOfText(std::string_view text);
// The text back; nullopt when the word is not exactly what WordOfText makes.
std::optional<std::string> TextOfWord(std::string_view word);

// The line split at single blanks; nullopt when the line has two blanks together, a blank
// at either end, or is empty.
std::optional<std::vector<std::string_view>> Words(std::string_view line);

// A whole number 0..limit in plain decimal (no sign, no leading zero); nullopt otherwise.
std::optional<int64_t> Count(std::string_view word, int64_t limit = INT64_MAX);

// Lower-case hex of the bytes, and back (nullopt unless exactly 2 * size lower-case hex
// digits, when `size` is given).
std::string HexOf(std::string_view bytes);
std::optional<std::string> BytesOfHex(std::string_view hex, size_t size);

// A board's or a league's name: 1-32 of A-Z a-z 0-9 . _ - (so it can stand in a file name).
bool ValidBoardName(std::string_view name);
constexpr size_t kMaxBoardName = 32;

// "YYYY-MM-DD HH:MM:SS" of seconds since 1970 UTC, and back (nullopt unless exactly that
// form with a valid date and time).
std::string UtcText(int64_t seconds);
std::optional<int64_t> UtcOfText(std::string_view text);
