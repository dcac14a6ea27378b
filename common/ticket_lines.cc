/*
 * Turns tickets into quoted two-field lines and reads them back field by field, two fields to a
 * ticket whatever the line ends. Appending puts the line end the file's last ticket lacks, if any,
 * in front of the new lines and hands both over together.
 */
#include "common/ticket_lines.h"

#include "common/data_file.h"
#include "common/line_end_check.h"
#include "common/line_forms.h"

std::string TicketLineText(const TicketLine& ticket) {
  return WrittenLine({Quoted(ticket.name), Quoted(ticket.code)});
}

std::vector<TicketLine> ParseTicketLines(const std::string& file, std::string_view text) {
  LineReader r = ReaderOfText(file, text);
  std::vector<TicketLine> tickets;
  while (!NoMoreFields(r)) {
    TicketLine t;
    t.name = ReadTextField(r, "name");
    t.code = ReadTextField(r, "ticket code");
    tickets.push_back(std::move(t));
  }
  return tickets;
}

std::vector<TicketLine> ReadTicketLines(const std::string& file) {
  return ParseTicketLines(file, ReadDataFile(file));
}

void AppendTicketLine(const std::string& file, const TicketLine& ticket) {
  AppendDataFile(file, TicketLineEndToAdd(file) + TicketLineText(ticket));
}

void AppendTicketLines(const std::string& file, const std::vector<TicketLine>& tickets) {
  std::string block;
  for (const TicketLine& t : tickets) block += TicketLineText(t);
  // With no tickets the file is left alone, not even its last line end added.
  if (!block.empty()) AppendDataFile(file, TicketLineEndToAdd(file) + block);
}
