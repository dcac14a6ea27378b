/*
 * Judges one standings packet against this board's league and puts its counts into the caller's
 * state once no check has turned it away. The checks go from sender to round to numbers, so a
 * packet from the wrong board is refused before its round could make it merely stale. No file is
 * written here.
 */
#include "league/held_standings.h"

#include <algorithm>

#include "league/league_door.h"

namespace {

StandingsTake Refused(std::string why) { return {StandingsOutcome::kRefused, std::move(why)}; }
StandingsTake Stale(std::string why) { return {StandingsOutcome::kStale, std::move(why)}; }

}  // namespace

StandingsTake TakeStandings(const LeagueConfig& config, const std::string& linkBoard, const LinkState& links,
                            LeagueState& state, const Packet& p) {
  if (p.kind != PacketKind::kStandings) return Refused("not a standings packet");
  if (config.hub) return Refused("standings are the hub's to send, and this board is the hub");
  if (linkBoard != config.hubBoard || p.from != config.hubBoard)
    return Refused("standings from " + p.from + " through the link of " + linkBoard + ", not from the hub " +
                   config.hubBoard);
  if (p.league != config.league || p.to != config.board) return Refused("standings of another league or board");
  std::string round = std::to_string(p.round);
  // The boards below are checked against links.members, so links must be of the round in play too,
  // or another round's list would judge them.
  if (p.round != state.round || links.round != state.round)
    return Stale("standings of round " + round + ", not the round in play (" + std::to_string(state.round) + ")");
  if (RoundDrawn(state)) return Stale("standings of round " + round + ", whose result is in");
  for (const BoardCount& c : p.counted)
    if (std::none_of(links.members.begin(), links.members.end(),
                     [&](const PacketMember& m) { return m.board == c.board; }))
      return Refused("standings that count " + c.board + ", not a board of round " + round);
  // Of a total of 500 with 120 sold, exactly 380 must be left.
  if (p.sold > state.total || p.leagueLeft != state.total - p.sold)
    return Refused("standings whose count and tickets left do not make the round's " + std::to_string(state.total));
  // With none held yet, even a count of 0 is taken; later the same packet again is stale.
  if (state.standings.at != kNoTime && p.sold <= state.standings.sold)
    return Stale("standings of " + std::to_string(p.sold) + " tickets, not newer than those held (" +
                 std::to_string(state.standings.sold) + ")");
  state.standings = {.sold = p.sold, .leagueLeft = p.leagueLeft, .at = p.at, .boards = p.counted};
  return {StandingsOutcome::kTaken, ""};
}
