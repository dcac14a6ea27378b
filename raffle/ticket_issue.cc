/*
 * Draws ticket codes and keeps the visit's running counts. IssueTicket checks no limit itself, so
 * AllowanceUsed and RoundSoldOut must be asked before it. The counts changed here are the visit's
 * own; sold.dat, players.dat and tickleft.dat are written at the save.
 */
#include "raffle/ticket_issue.h"

#include <algorithm>

#include "common/text.h"
#include "platform/random.h"

// Five values of 0.5 give 77.5 four times, cut to 77, the letter M, and then 15000: the code
// MMMM15000.
std::string TicketCodeOf(const std::array<double, 5>& r) {
  std::string code;
  for (int i = 0; i < 4; ++i) {
    // r just below 1 rounds r * 25 + 65 up to 90 in floating point; Z is never a letter.
    int letter = std::clamp(static_cast<int>(r[i] * 25 + 65), static_cast<int>('A'), static_cast<int>('Y'));
    code += static_cast<char>(letter);
  }
  return code + IntText(std::clamp(static_cast<int>(r[4] * 30000), 0, 29999));
}

std::string DrawTicketCode() {
  std::array<double, 5> r;
  for (double& v : r) v = RandomUnit();
  return TicketCodeOf(r);
}

bool AllowanceUsed(const RaffleGame& game) { return game.player.ticketsHeld >= game.config.ticketsPerPlayer; }

bool RoundSoldOut(const RaffleGame& game) { return game.ticketsLeft <= 0; }

void IssueTicket(RaffleGame& game, const std::string& code) {
  game.ticketIssued = true;
  // Counts are kept in units of kTicketScale, so one whole ticket is kTicketScale and not 1.
  game.ticketsLeft -= kTicketScale;
  game.player.ticketsHeld += kTicketScale;
  TicketLine ticket{game.player.name, code};
  game.tickets.push_back(ticket);
  AppendTicketLine(kTempTicketsFile, ticket);
}
