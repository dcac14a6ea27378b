// drawdesk league COMMAND ...: the sysop's league commands (drawdesk --help lists them).
// They print "key: value" lines on standard output and end 0 (done), 1 (a file missing,
// malformed or not writable, or wrong words) or 2 (refused: the reason on standard error,
// nothing changed).
#pragma once

#include <string>
#include <vector>

#include "drawdesk/league_run.h"

int RunLeagueCommand(const std::vector<std::string>& words, const LeagueStreams& streams);
