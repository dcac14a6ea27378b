// leaguelink.dat: the exchange's bookkeeping of the board's league round, replaced whole
// through the round's commit together with league.dat. LF lines:
//   raffle league links 1
//   round N                     the round this bookkeeping is of (0: none)
//   commit HASH                 the hub's commitment to its secret, from the round open
//   next N                      the hub: the first number not yet granted
//   packed N                    bytes of this board's sold.dat already sent (or counted, at the hub)
//   sent N                      tickets of this board sent (counted, at the hub) so far
//   final 0 | 1                 this board's final sales are made
//   drawn 0 | 1                 the round's result is made (hub) or applied (member)
//   [member BOARD KEY]*         the round's boards and their keys, as the open named them
//   then per link, from "link BOARD" to the next:
//   [in SEQ HASH]*              every packet taken from it, by seq from 1
//   [out SEQ HASH POSTED SENT]* every packet made for it: its hash, when it was last left
//                               in the outbound folder (UTC seconds), this board's tickets
//                               sent up to it
//   acked N                     the highest seq it acknowledged
//   asked N                     a member: the numbers granted when it last asked for more
//   [block START END]*          the hub: the numbers granted to it
//   counted N                   the hub: its tickets counted
//   finalin 0 | HASH            the hub: its final arrived, with this contribution (a member:
//                               the contribution of its own final)
//   [told N]                    the hub: the league's tickets counted when it last sent this
//                               member the standings (none: never)
//   [past-in SEQ HASH]*, [past-out SEQ HASH POSTED SENT]*, past-acked N
//                               the same of the round before (past-round): a result not yet
//                               acknowledged is sent again, a packet of it that comes again
//                               is a duplicate, not a replay
// and before the first link: past-round N.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "league/league_state.h"
#include "league/packet.h"

struct InRecord {
  int64_t seq = 0;
  std::string hash;
  bool operator==(const InRecord&) const = default;
};

struct OutRecord {
  int64_t seq = 0;
  std::string hash;
  int64_t posted = 0;
  int64_t sent = 0;
  bool operator==(const OutRecord&) const = default;
};

struct LinkBook {
  std::string board;
  std::vector<InRecord> in;
  std::vector<OutRecord> out;
  int64_t acked = 0;
  int64_t asked = 0;
  std::vector<TicketBlock> blocks;
  int64_t counted = 0;
  std::string finalContribution;  // empty: no final yet
  int64_t told = 0;
  std::vector<InRecord> pastIn;
  std::vector<OutRecord> pastOut;
  int64_t pastAcked = 0;
  bool operator==(const LinkBook&) const = default;
};

struct LinkState {
  int64_t round = 0;
  std::string commit = std::string(kHashSize, '\0');
  int64_t next = 0;
  int64_t packed = 0;
  int64_t sent = 0;
  bool final = false;
  bool drawn = false;
  int64_t pastRound = 0;
  std::vector<PacketMember> members;
  std::vector<LinkBook> links;
  bool operator==(const LinkState&) const = default;
};

// Missing file: round 0 with no links. DataFileError naming the line when malformed.
LinkState ReadLinkState(const std::string& file = "leaguelink.dat");
LinkState ParseLinkState(const std::string& file, std::string_view text);
std::string LinkStateText(const LinkState& state);

// Starts round `round`: each link's packets of the round before become its past ones,
// everything else of the round starts empty.
void StartLinkRound(LinkState& state, int64_t round);

// The book of `board`, made when there is none.
LinkBook& BookOf(LinkState& state, const std::string& board);
// The last packet's hash taken from / made for the link (zeros when none).
std::string LastInHash(const LinkBook& book);
std::string LastOutHash(const LinkBook& book);
