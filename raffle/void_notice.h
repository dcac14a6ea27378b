// What the caller is told at Q when tickets of the visit could not be sold (another node
// sold the round's last tickets, or the same caller saved tickets on another node): the
// screen lines, each centred on its row. Pure: the save's outcome in, the lines out.
#pragma once

#include <string>
#include <vector>

#include "raffle/notice_line.h"
#include "raffle/round_save.h"

// Empty when every ticket stands. Otherwise, from row 2: the heading, then per reason its
// line and the void codes (at most kNoticeCodeRows rows of them, then "... and N more"),
// and when some tickets stand, that they do.
//   "Sorry, some of your tickets are VOID!!"                         yellow
//   "The league round closed before these were saved:"               bright white
//   "The round ran out of tickets for:"                              bright white
//   "Those would pass your ticket limit (played on another node):"   bright white
//   "ABCD123  EFGH45  ..."                                           bright red
//   "Your other tickets are in the raffle!"                          bright green
std::vector<NoticeLine> VoidTicketNotice(const SaveOutcome& outcome);

// A reason and the tickets void for it.
struct VoidGroup {
  std::string reason;
  std::vector<TicketLine> tickets;
};
// The notice's lines for the given groups (a group without tickets is left out), in the
// layout above; "Your other tickets are in the raffle!" when `othersStand`. Empty when no
// group holds a ticket.
std::vector<NoticeLine> VoidNoticeLines(const std::vector<VoidGroup>& groups, bool othersStand);

constexpr int kNoticeCodeRows = 4;
