/*
 * Turns the file's single number into a TicketCount and back; the file functions wrap the text
 * ones, so both directions also work on text in memory.
 */
#include "common/tickets_left.h"

#include "common/data_file.h"
#include "common/line_forms.h"

TicketCount ParseTicketsLeft(const std::string& file, std::string_view text) {
  LineReader r = ReaderOfText(file, text);
  return ReadTicketCountField(r, "tickets left");
}

TicketCount ReadTicketsLeft(const std::string& file) { return ParseTicketsLeft(file, ReadDataFile(file)); }

std::string TicketsLeftText(TicketCount left) { return WrittenLine({TicketCountText(left)}); }

void WriteTicketsLeft(TicketCount left, const std::string& file) { ReplaceDataFile(file, TicketsLeftText(left)); }
