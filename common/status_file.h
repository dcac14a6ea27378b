// status.txt: the status report, four printed lines, replaced each time.
//
//   Brindle Raffle STATUS REPORT for <MM-DD-YYYY> and <HH:MM:SS>
//   DATE CHECK: Door is LOCKED        (or Door is OPEN)
//   TICKETS LEFT:  250                (printed number: blank, digits, blank)
//   PLAYERS:  3 
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/ticket_count.h"

constexpr const char* kStatusFile = "status.txt";

std::string StatusReportText(std::string_view date, std::string_view time, bool locked, TicketCount ticketsLeft,
                             int64_t players);
// Replaces status.txt atomically.
void WriteStatusReport(const std::string& text, const std::string& file = kStatusFile);
