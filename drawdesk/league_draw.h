// The league's draw, which the hub makes and every member makes again to check it: the
// product's own draw over sold tickets (drawdesk/sold_draw.h: every valid ordered triple
// equally likely), run over the league's list sorted by ticket number, with the random
// source seeded from the round's seed. A caller is a board and a name: the same name on
// two boards is two callers.
//
// The seed is BLAKE2b-256 of "raffle league draw 1", LF, the league, LF, the round, LF,
// then the hub's secret, the list's hash and, for every board whose final came in (sorted
// by board), its name and its contribution; the random source is seeded with its first
// 8 bytes (little-endian).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drawdesk/sold_draw.h"
#include "league/packet.h"

// The hash of the list as the result packet writes it ("ticket N BOARD NAME" lines).
std::string LeagueListHash(const std::vector<PacketTicket>& list);
std::string LeagueSeed(const std::string& league, int64_t round, const std::string& secret, const std::string& listHash,
                       std::vector<BoardHash> contributions);

struct LeagueDrawOutcome {
  DrawVerdict verdict = DrawVerdict::kFewNames;
  std::vector<PacketWinner> winners;  // three when kReady
};
// Draws from `list` (sorted by number) with `seed`, through a scratch file in the working
// directory (removed after). The same list and seed give the same winners on any board.
LeagueDrawOutcome DrawLeague(int64_t round, const std::vector<PacketTicket>& list, const std::string& seed);
