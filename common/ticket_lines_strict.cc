/*
 * Collects each ticket of an opened file or text; one malformed line throws, and no partial list
 * comes back.
 */
#include "common/ticket_lines.h"

namespace {

std::vector<TicketLine> AllOf(TicketStream& stream) {
  std::vector<TicketLine> tickets;
  // Its views may die at the next read, hence the copies.
  TicketView t;
  while (NextTicket(stream, t)) tickets.push_back({std::string(t.name), std::string(t.code)});
  return tickets;
}

}  // namespace

std::vector<TicketLine> ParseTicketLinesStrict(const std::string& file, std::string_view text) {
  TicketStream stream;
  OpenTicketText(stream, file, text);
  return AllOf(stream);
}

std::vector<TicketLine> ReadTicketLinesStrict(const std::string& file) {
  TicketStream stream;
  OpenTicketStream(stream, file);
  return AllOf(stream);
}
