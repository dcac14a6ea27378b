// The round's state as drawdesk reads it for status and the standings page.
#pragma once

#include <cstdint>
#include <string>

#include "common/ticket_count.h"
#include "common/winners_file.h"

struct RoundState {
  TicketCount totalTickets = 0;
  int64_t ticketsSold = 0;
  TicketCount ticketsLeft = 0;
  int64_t players = 0;
  std::string lockDate;
  bool locked = false;
  Winners winners;
};
// Reads the round's files as they stand (the caller holds the lock). DataFileError when
// sysop.cfg, tickleft.dat, sold.dat or winner.dat is missing or malformed, or the lock
// date is not a date; a missing players.dat is a round without players.
RoundState ReadRoundState(const std::string& today);
