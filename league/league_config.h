// league.cfg, the one league file of a door directory: every path and setting of the
// board's league. A board without it plays its own rounds, as if no league existed.
// drawdesk's league commands write it; the sysop may edit it by hand.
//
// Text lines (LF or CR LF); blank lines and lines starting with '#' are skipped. The
// first other line is "raffle league 1"; then one setting a line, a key, a blank, a value:
//   league NAME                 the league's name (1-32 of A-Z a-z 0-9 . _ -)
//   board NAME                  this board's name in the league (same form)
//   role hub | member           the hub opens rounds, grants blocks and draws
//   secret-key PATH             the board's secret key (default board.key; mode 0600)
//   hub NAME KEY                a member's hub: its name and public key (64 hex digits)
//   member NAME KEY             the hub's members (its own board is one without a line)
//   inbound NAME PATH           where that link's packets arrive (the mailer puts them)
//   outbound NAME PATH          where packets for that link are left (the mailer takes them)
//   grace-minutes N             after the close, the wait for late finals (hub; 60)
//   resend-minutes N            a packet not acknowledged is sent again after this (30)
//   block N                     tickets in a block a member is granted (hub; 50)
//   ask-at-percent N            a member asks for a block once this much is used (75)
//   log PATH                    the league's log of refusals and events (league.log)
// The mailer's settings (binkd; all optional, for `drawdesk league mailer` and the exchange):
//   address FTN                 this board's FTN address (zone:net/node[.point][@domain])
//   mail NAME FTN [HOST]        a link's FTN address; for a member's hub, where binkd calls it
//                               (host or host:port)
//   poll COMMAND                run by the exchange after writing its packets (a member's poll of
//                               its hub, e.g. binkd -p -P 1:100/1 /bbs/binkd/binkd.cfg); its exit
//                               status is not trusted: what arrived tells
//   busy-folder PATH            binkd's outbound folder, where its .bsy/.csy files are
//   busy-minutes N              the exchange warns of a .bsy/.csy older than this (60)
//   mailer-log PATH             binkd's log, which the mailer's self-test reads
// PATH is the rest of the line (it may hold blanks). A key given twice, a link without
// its folders, or a value of the wrong form is an error naming its line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LeagueLink {
  std::string board;
  std::string publicKey;  // 32 bytes
  std::string inbound;
  std::string outbound;

  bool operator==(const LeagueLink&) const = default;
};

// A link's mail line.
struct LeagueMail {
  std::string board;
  std::string address;  // FTN
  std::string host;     // where binkd calls it; empty: it is never called

  bool operator==(const LeagueMail&) const = default;
};

struct LeagueConfig {
  std::string league;
  std::string board;
  bool hub = false;
  std::string secretKeyFile = "board.key";
  std::string hubBoard;            // a member's hub; the hub's own name at the hub
  std::vector<LeagueLink> links;   // the hub's members, or a member's one link to its hub
  int64_t graceMinutes = 60;
  int64_t resendMinutes = 30;
  int64_t blockSize = 50;
  int64_t askAtPercent = 75;
  std::string logFile = "league.log";
  std::string mailAddress;   // this board's FTN address
  std::vector<LeagueMail> mail;  // in their order
  std::string pollCommand;   // empty: the exchange polls nobody
  std::string busyFolder;    // empty: no .bsy/.csy check
  int64_t busyMinutes = 60;
  std::string mailerLog;

  bool operator==(const LeagueConfig&) const = default;
};

// True when the door directory holds league.cfg (the board plays in a league).
bool InLeague();

// league.cfg read and checked; DataFileError naming the line and the problem.
LeagueConfig ReadLeagueConfig(const std::string& file = "league.cfg");
LeagueConfig ParseLeagueConfig(const std::string& file, std::string_view text);
// The file's text as drawdesk writes it (LF lines, links in their order).
std::string LeagueConfigText(const LeagueConfig& config);

// The mail line of `board`, or nullptr.
const LeagueMail* FindMail(const LeagueConfig& config, const std::string& board);

// The link of `board`, or nullptr.
const LeagueLink* FindLink(const LeagueConfig& config, const std::string& board);
