// A member takes the hub's standings packets (the tickets counted per board, for the
// member's standings page) into league.dat. They are news, not part of any count: the
// newest of the round wins (the one with the most tickets counted, since the count only
// grows), an older or equal one is ignored, and nothing else of league.dat changes.
#pragma once

#include <string>

#include "league/league_config.h"
#include "league/league_state.h"
#include "league/link_state.h"
#include "league/packet.h"

enum class StandingsOutcome {
  kTaken,    // held in league.dat from now on
  kStale,    // of a round not in play here, or not newer than those held: ignored
  kRefused,  // not a standings this board can take from that box: set aside and logged
};

struct StandingsTake {
  StandingsOutcome outcome = StandingsOutcome::kRefused;
  std::string why;  // for the league's log when not taken
};

// `packet` (a standings whose signature checked with the key of `linkBoard`, the link whose
// inbound folder it came from) judged against this board's league; when taken, `state`
// holds its counts. `links` gives the round's boards as the open named them.
StandingsTake TakeStandings(const LeagueConfig& config, const std::string& linkBoard, const LinkState& links,
                            LeagueState& state, const Packet& packet);
