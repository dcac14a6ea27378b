// The state of one caller's visit, from the loading of the round's files to the save.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/players_file.h"
#include "common/raffle_config.h"
#include "common/ticket_count.h"
#include "common/ticket_lines.h"
#include "common/winners_file.h"
#include "raffle/league_visit.h"

struct RaffleGame {
  RaffleConfig config;          // as read at start; ticketsPerPlayer holds the caller's allowance
  TicketCount ticketsLeft = 0;  // lowered by each ticket of this visit
  PlayerRecord player;          // the caller's record, found or new, with this visit's changes
  bool playerKnown = false;
  int64_t playerRecordNumber = 0;
  PlayersSeen playersSeen;  // players.dat as the lookup found it, so that the save reads only what came since
  Winners winners;
  bool ticketIssued = false;

  // What the save needs to apply this visit to the round as it stands at Q, whatever other
  // nodes saved in between: the tickets taken, and the date the day's entries were counted on.
  std::vector<TicketLine> tickets;
  std::string entryDate;

  // The league, on a board that plays in one: its round stands in for the board's own
  // (config's total, allowance and lock date, and ticketsLeft, are the league's).
  std::optional<LeagueBoard> league;
};

// The caller's name as the game uses it everywhere (players.dat, the ticket lines,
// extra.dat, raffle.log): blanks trimmed, upper case, and a double quote, which no written
// line can hold, turned into an apostrophe.
std::string GameName(const std::string& fullName);
