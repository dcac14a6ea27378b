/*
 * Formats the report from values the caller supplies and, as a separate step, replaces the file
 * with finished text; neither function looks up the date, lock state or counts itself.
 */
#include "common/status_file.h"

#include "common/data_file.h"
#include "common/line_forms.h"
#include "common/text.h"

std::string StatusReportText(std::string_view date, std::string_view time, bool locked, TicketCount ticketsLeft,
                             int64_t players) {
  return PrintedLine({"Brindle Raffle STATUS REPORT for ", date, " and ", time}) +
         PrintedLine({"DATE CHECK: ", locked ? "Door is LOCKED" : "Door is OPEN"}) +
         PrintedLine({"TICKETS LEFT: ", PrintedTicketCount(ticketsLeft)}) +
         PrintedLine({"PLAYERS: ", PrintedNumber(players)});
}

void WriteStatusReport(const std::string& text, const std::string& file) { ReplaceDataFile(file, text); }
