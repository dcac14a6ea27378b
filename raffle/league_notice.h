// The notice a caller on a league board gets once, at the first visit after the league
// voided tickets of the caller (the board's final sales reached the hub after its draw).
#pragma once

#include <string>
#include <vector>

#include "raffle/league_visit.h"

// Shows the void tickets in `league.toTell` with a pause and then, under the round's lock,
// takes the caller `name` off leaguevoid.dat, so that the next visit does not tell them
// again (a caller who hangs up at the pause is told at the next visit). Nothing when the
// caller has no void tickets.
void TellLeagueVoids(const LeagueBoard& league, const std::string& name);
