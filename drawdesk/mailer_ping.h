// The mailer's self-test packets: a member leaves a signed ping for its hub in the link's
// outbound folder; the hub's exchange answers every ping that checks with the link's key
// by a pong of the same nonce in that link's outbound folder; the member looks for it in
// its inbound folder and checks it with the hub's key. Pings and pongs change nothing of
// the league: they are outside every round and sequence.
//
// A file of an inbound folder is looked at unless binkd may still be writing it: dot-files
// and binkd's partial files (*.hr, *.dt) are left alone. Names do not matter: binkd saves a
// second file of one name as name.1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "league/board_key.h"
#include "league/league_config.h"

// The longest a self-test waits for its pong (league mailer --test --wait), in seconds.
constexpr int64_t kLongestSelfTest = 3600;

// True for a name binkd may still be writing into an inbound folder (a dot-file, *.hr, *.dt).
bool MailerMayBeWriting(const std::string& name);

// The regular files of `folder` a reader may take, in name order (see above).
std::vector<std::string> WholeFilesOf(const std::string& folder);

// A packet written whole into `folder`: under "." + name first, then renamed (binkd sends
// no dot-file). PlatformError when it cannot be written.
void LeavePacket(const std::string& folder, const std::string& name, const std::string& text);

// Leaves a ping for the link's board; returns its nonce (32 random bytes).
std::string SendPing(const LeagueConfig& config, const BoardKey& key, const LeagueLink& link);

// Answers every ping of the link's inbound folder that checks with the link's key (and is
// for this board and league) with a pong, and removes it; a pong that checks and is older
// than the longest self-test is removed too (its self-test gave up); any other file stays
// for the exchange, which leaves pings and pongs alone. Returns the pings answered.
int AnswerPings(const LeagueConfig& config, const BoardKey& key, const LeagueLink& link);

enum class PongSeen {
  kNone,          // no pong of that nonce
  kFound,         // it checked with the link's key (and was removed)
  kBadSignature,  // a pong of that nonce came, but its signature fails with the link's key
};
PongSeen FindPong(const LeagueLink& link, const std::string& nonce);
