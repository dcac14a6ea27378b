// The standings page of any board list, for the end-to-end tests of its rendering: reads
// tab-separated lines on standard input and prints StandingsPageHtml. Lines:
//   board NAME | league NAME | round ID | total N | sold N | left N | closes TEXT |
//   state TEXT | written TEXT | asof TEXT | prize TEXT | row NAME SOLD [here] | winner NAME CODE BOARD
// (texts are CP437 bytes, as in the round's files).
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/ticket_count.h"
#include "drawdesk/standings_page.h"

namespace {

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

TicketCount Count(const std::string& text) {
  TicketCount c = 0;
  if (!ParseTicketCount(text, c)) throw std::runtime_error("not a ticket count: " + text);
  return c;
}

}  // namespace

int main() {
  Standings s;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::vector<std::string> f = Fields(line);
    if (f.size() < 2) continue;
    const std::string& key = f[0];
    if (key == "board") s.boardName = f[1];
    else if (key == "league") s.league = f[1];
    else if (key == "round") s.round = f[1];
    else if (key == "total") s.totalTickets = Count(f[1]);
    else if (key == "sold") s.ticketsSold = std::stoll(f[1]);
    else if (key == "left") s.ticketsLeft = Count(f[1]);
    else if (key == "closes") s.closes = f[1];
    else if (key == "state") s.state = f[1];
    else if (key == "written") s.written = f[1];
    else if (key == "asof") s.countsAsOf = f[1];
    else if (key == "prize") s.prizes.push_back(f[1]);
    else if (key == "row" && f.size() >= 3)
      s.boards.push_back({.name = f[1], .ticketsSold = std::stoll(f[2]), .thisBoard = f.size() > 3 && f[3] == "here"});
    else if (key == "winner" && f.size() >= 4) s.winners.push_back({.name = f[1], .code = f[2], .board = f[3]});
    else {
      std::cerr << "standings_probe: unknown line: " << line << "\n";
      return 1;
    }
  }
  std::cout << StandingsPageHtml(s);
  return 0;
}
