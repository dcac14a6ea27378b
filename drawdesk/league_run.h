// The league's work on this board, each run whole under the round's lock and committed
// with the round's journal (league.dat, leaguelink.dat, leaguesold.dat and, when a result
// is taken, the round's own files), so that a kill anywhere leaves all of it or none:
//
//   exchange  every link's inbound folder read (packets checked, refused ones logged with
//             their reason and set aside in leaguerefused/), what they carry applied, and
//             what is due written to the outbound folders: acknowledgements, this board's
//             sales, block requests and grants, the final sales after the close, packets
//             not acknowledged within resend-minutes again; the hub's standings (every
//             board's count) to each member whose last ones counted fewer tickets.
//   open      the hub opens a round: every board of league.cfg, its first block each.
//   draw      the hub draws once the close and the grace have passed (or every final is
//             in), and sends every member the result.
//   status    the round as this board knows it.
//
// Packets made are kept in leaguesent/ until acknowledged; a packet is left in an outbound
// folder under a dot-name and renamed when whole. The league's log (league.cfg's `log`)
// gets one line per refusal, conflict and event.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

struct LeagueStreams {
  std::ostream& out;
  std::ostream& err;
};

// Exit codes as drawdesk's: 0 done (nothing to do too), 1 a file error (thrown as
// DataFileError/PlatformError), 2 refused for a reason told on `err`.
int RunExchange(int64_t now, const LeagueStreams& streams);
int OpenLeagueRound(int64_t now, int64_t total, int64_t perCaller, int64_t close, const LeagueStreams& streams);
int DrawLeagueRound(int64_t now, const LeagueStreams& streams);
int LeagueStatus(int64_t now, const LeagueStreams& streams);
