// The binkd lines a league board needs, as `drawdesk league mailer` prints them for the
// sysop to paste into binkd.cfg: one node line per link with that link's two file boxes,
// CRAM-MD5 required (-md), files from a node without a password destroyed (skip unsecure),
// and at the hub the exec hook that runs the exchange when a packet has arrived.
//
// A member's node line for its hub names the hub's host and flavour c (binkd calls it when
// a packet waits); the hub's lines name no host and flavour h (held until the member polls:
// members may sit behind NAT). binkd sends every file of an outbound box but dot-files and
// unlinks it after sending, so binkd's user must be able to write both boxes.
#pragma once

#include <string>
#include <vector>

struct MailerLink {
  std::string board;     // the league's name of the board at the other end
  std::string address;   // its FTN address, e.g. 1:100/2 (or 1:100/2@raffnet)
  std::string host;      // where binkd calls it (host or host:port); empty: never called
  std::string password;  // the session password of the link (one word)
  std::string inbound;   // the link's inbound box (binkd puts its files there)
  std::string outbound;  // the link's outbound box (binkd sends what is there)
};

struct MailerBoard {
  std::string league;
  std::string board;
  std::string address;     // this board's FTN address
  bool hub = false;
  std::string exchange;    // the hub's exchange command for the exec hook
  std::vector<MailerLink> links;
};

// What binkd.cfg cannot take, for the sysop; empty when every field fits: a blank, a
// quote or a '#' in a box path, a password or a host (binkd splits a node line at blanks),
// or an empty address, password or box.
std::string MailerLinesProblem(const MailerBoard& board);

// The lines, LF each, '#' comments first (binkd.cfg's comment form), ready to paste.
std::string BinkdLinesText(const MailerBoard& board);
