// The two winner bulletins the BBS shows its callers and the block the draw appends to
// raffle.log. Pure builders: the winners' names, the number of prizes and the date text
// in, the file's bytes out (every line ends CR LF; 196 is the PC's horizontal line).
//
// Places beyond the number of prizes are left out (a count of 2.5 gives two places);
// ticket codes never appear.
#pragma once

#include <array>
#include <string>

using WinnerNames = std::array<std::string, 3>;  // first, second, third

// The colour bulletin: ANSI positioning and colours, 11, 13 or 15 lines.
std::string ColorBulletin(const WinnerNames& names, float prizeCount, const std::string& date);
// The plain bulletin: pure ASCII (an ASCII rule of 42 dashes; a name's CP437 bytes above
// ASCII each written as '?'; the colour bulletin keeps them), 15, 16 or 17
// lines (the empty lines after the second and third places stay even when those places
// do not).
std::string MonoBulletin(const WinnerNames& names, float prizeCount, const std::string& date);
// "****  Prizes Winners Were Picked!", the date, and one line per prize place.
std::string DrawLogBlock(const WinnerNames& names, float prizeCount, const std::string& date);
