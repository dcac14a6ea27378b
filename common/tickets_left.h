// tickleft.dat: one written line with one number, the tickets left in the round
// ("250\r\n"). The reset writes 0.
#pragma once

#include <string>

#include "common/ticket_count.h"

constexpr const char* kTicketsLeftFile = "tickleft.dat";

// DataFileError when missing, empty or not a number.
TicketCount ReadTicketsLeft(const std::string& file = kTicketsLeftFile);
TicketCount ParseTicketsLeft(const std::string& file, std::string_view text);
std::string TicketsLeftText(TicketCount left);
// Replaces the file atomically.
void WriteTicketsLeft(TicketCount left, const std::string& file = kTicketsLeftFile);
