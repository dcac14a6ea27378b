// Ticket issue: the ticket code drawn from five random numbers, and the visit's state
// after a ticket.
#pragma once

#include <array>
#include <string>

#include "raffle/game.h"

// The code of five uniform numbers in [0, 1), used in this order: four letters, each the
// character of the whole part of r * 25 + 65 (A to Y, never Z), then the whole part of
// r * 30000 (0 to 29999) in decimal.
std::string TicketCodeOf(const std::array<double, 5>& r);
// The code of five fresh numbers of the random source, drawn in order.
std::string DrawTicketCode();

// True when the caller holds as many tickets as the allowance, or more.
bool AllowanceUsed(const RaffleGame& game);
// True when the visit's count of tickets left is 0 or less.
bool RoundSoldOut(const RaffleGame& game);
// Records a ticket of `code` for the caller `game.player.name`: one ticket fewer left,
// one more held, kept for the save, and appended to temptick.dat.
void IssueTicket(RaffleGame& game, const std::string& code);
