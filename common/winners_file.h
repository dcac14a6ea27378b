// winner.dat: exactly three written lines, one per prize place (first, second, third),
// each with two text values, the winner's name and the winning ticket code. The reset
// writes "Nobody","NO Ticket" three times.
#pragma once

#include <array>
#include <string>

#include "common/ticket_lines.h"

constexpr const char* kWinnersFile = "winner.dat";
constexpr const char* kNobody = "Nobody";
constexpr const char* kNoTicket = "NO Ticket";

using Winners = std::array<TicketLine, 3>;

// Read by field reading, two text fields per place; DataFileError when missing or when
// the file holds fewer than three places.
Winners ReadWinners(const std::string& file = kWinnersFile);
Winners ParseWinners(const std::string& file, std::string_view text);
// Three times Nobody / NO Ticket.
Winners NoWinners();
std::string WinnersText(const Winners& winners);
// Replaces the file atomically.
void WriteWinners(const Winners& winners, const std::string& file = kWinnersFile);
