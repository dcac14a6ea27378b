// A league packet: everything boards send each other is one small text file of this form,
// written under a dot-name and renamed when whole (mailers skip dot-files). LF lines:
//   raffle league packet 1
//   league NAME
//   round N
//   kind open | grant | request | sales | final | result | ack | ping | pong | standings
//   from BOARD                  the board that wrote and signed it
//   to BOARD                    the one board it is for
//   seq N                       1, 2, ... per link and round; 0 for an ack, a ping, a pong and
//                               standings (they are not kept)
//   prev HASH                   the hash of this link's packet seq - 1 (64 zeros at seq 1 and in acks)
//   ... the body, one value a line, as below ...
//   end
//   signature SIG               Ed25519 by `from` of every byte before this line (128 hex)
// The packet's hash (its identity beside from/round/seq) is BLAKE2b-256 of the bytes before
// the signature line. Bodies, in this order ([..]* repeated, possibly never):
//   open     total N, per-caller N, close TIME, grace-minutes N, commit HASH (of the hub's
//            secret of the round), [member BOARD KEY]* (every board of the round, the hub too)
//   grant    block START END, league-left N
//   request  granted N, used N              (the numbers granted and taken so far)
//   sales    [ticket NUMBER NAME]*, sold N   (sold: this board's tickets in all its sales so far)
//   final    [ticket NUMBER NAME]*, sold N, contribution HASH (the board's random part of the seed)
//   result   secret HASH, list HASH, [counted BOARD N]*, [contribution BOARD HASH]*,
//            [winner P BOARD CODE NAME]* (0 or 3), [ticket NUMBER BOARD NAME]* (the league's list)
//   ack      upto N, hash HASH (of packet upto), league-left N
//   ping     nonce HASH (random): the mailer's self-test asks the other end to answer
//   pong     nonce HASH (the ping's): the answer; ping and pong may have round 0 (no round yet)
//   standings  sold N (the league's tickets counted so far: it only grows in a round, so the
//            larger is the newer), at TIME (the hub's clock), league-left N, [counted BOARD N]*
//            (each board of the round once; the counts add up to sold). The hub's news for a
//            member's page, never resent and never counted.
// NAME and CODE are words (league/league_text.h); TIME is YYYY-MM-DD HH:MM:SS UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "league/board_key.h"
#include "league/league_state.h"  // BoardCount

// Nothing larger is read: the biggest packet is a result with the league's whole list.
constexpr int64_t kMaxPacketBytes = int64_t{256} << 20;

enum class PacketKind { kOpen, kGrant, kRequest, kSales, kFinal, kResult, kAck, kPing, kPong, kStandings };
const char* PacketKindName(PacketKind kind);

struct PacketTicket {
  int64_t number = 0;
  std::string board;  // result lists only
  std::string name;
  bool operator==(const PacketTicket&) const = default;
};

struct PacketMember {
  std::string board;
  std::string publicKey;
  bool operator==(const PacketMember&) const = default;
};

struct BoardHash {
  std::string board;
  std::string hash;
  bool operator==(const BoardHash&) const = default;
};

struct PacketWinner {
  std::string board, code, name;
  bool operator==(const PacketWinner&) const = default;
};

struct Packet {
  std::string league;
  int64_t round = 0;
  PacketKind kind = PacketKind::kAck;
  std::string from, to;
  int64_t seq = 0;
  std::string prev = std::string(kHashSize, '\0');
  // open
  int64_t total = 0, perCaller = 0, close = 0, graceMinutes = 0;
  std::string commit;
  std::vector<PacketMember> members;
  // grant
  int64_t blockStart = 0, blockEnd = 0, leagueLeft = 0;
  // request
  int64_t granted = 0, used = 0;
  // sales, final, result (standings: sold and counted)
  std::vector<PacketTicket> tickets;
  int64_t sold = 0;
  std::string contribution;
  // result
  std::string secret, listHash;
  std::vector<BoardCount> counted;
  std::vector<BoardHash> contributions;
  std::vector<PacketWinner> winners;
  // ack
  int64_t upto = 0;
  std::string uptoHash;
  // ping, pong
  std::string nonce;
  // standings
  int64_t at = 0;

  bool operator==(const Packet&) const = default;
};

// The signed text and signature line of `packet`, signed with `key`.
std::string PacketText(const Packet& packet, const BoardKey& key);

struct ReadPacket {
  std::optional<Packet> packet;  // when everything checked
  std::string hash;              // of the signed part, when the packet parsed
  std::string refusal;           // why not, for the league's log
};
// Outside input: the bytes checked in full (size, form, every value's range) and the
// signature checked with `senderKey` (the key of the link whose box the file came from)
// before anything of it is used. Never throws.
ReadPacket ParsePacket(std::string_view bytes, std::string_view senderKey);
