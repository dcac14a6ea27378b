// The two winner bulletins the BBS shows its callers and the block the draw appends to
// raffle.log. Pure builders: the winners' names, the number of prizes and the date text
// in, the file's bytes out (every line ends CR LF; 196 is the PC's horizontal line).
//
// Places beyond the number of prizes are left out (a count of 2.5 gives two places);
// ticket codes never appear.
#pragma once

#include <array>
#include <string>

#include "league/league_state.h"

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

// The bulletins of a league round's result, row for row the local ones with three
// changes: each name is shown with its board (common/board_name.h), "for this round were:"
// is "of league round <round> were:", and the claim is made with "your board's SYSOP" in
// "the Brindle Raffle league".
std::string LeagueColorBulletin(const LeagueResult& result, float prizeCount, const std::string& date);
std::string LeagueMonoBulletin(const LeagueResult& result, float prizeCount, const std::string& date);
// raffle.log's record of a league round's result: every place, whatever the number of
// prizes (the result is the league's, the prizes the board's):
//   ****  League round <round> Winners Were Picked!
//   ****  DATE: <date>
//   ****  1st: <name> (<board>) ticket #<code>        and 2nd, 3rd
std::string LeagueDrawLogBlock(const LeagueResult& result, const std::string& date);
