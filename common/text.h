// Text helpers shared by every reader and writer: trimming, case, the numeric value of a
// text, integer storage with halves to the even neighbour, and splitting text into lines.
// Texts are bytes of the PC character set; only ASCII letters change case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Removes leading and trailing blanks (character 32 only).
std::string Trim(std::string_view s);
std::string TrimRight(std::string_view s);
std::string TrimLeft(std::string_view s);
// a-z to A-Z (and back); other bytes unchanged.
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);

// `path` with its last `n` characters (all of it when shorter) replaced by `end`, in lower
// case when the replaced part has lower-case letters and no capitals: a file beside a
// drop file is named the way the sysop wrote that one.
std::string ReplaceEndInKind(std::string_view path, size_t n, std::string_view end);

// The number the leading part of a text spells: blanks skipped, an optional sign, digits,
// an optional decimal point with more digits; stops at the first other character. A text
// without digits gives 0.
double NumericValue(std::string_view s);

// Rounds to the nearest integer, an exact half to the even neighbour (2.5 -> 2, 3.5 -> 4).
int64_t RoundHalfEven(double v);
// The rounded value stored in a 16-bit or 32-bit field. A value beyond the field's range
// is held at the nearest end of the range (70000 gives 32767 in a 16-bit field).
int16_t ToInt16(double v);
int32_t ToInt32(double v);

// Splits text into lines: CR LF, a lone CR and a lone LF each end a line. A last line
// without a line end counts when it is not empty.
std::vector<std::string> SplitLines(std::string_view text);

// Decimal digits of a whole number, a minus sign when negative, no blanks.
std::string IntText(int64_t v);
// A printed number: a blank (or the minus sign), the digits, a blank ("  5 " style pieces
// come from the surrounding text).
std::string PrintedNumber(int64_t v);
