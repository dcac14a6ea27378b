// The standings page: one static HTML file for the board's web site (UTF-8, its CSS
// inline, no script and no outside resource; a content security policy forbids both, so
// that a name the escaping missed could still run nothing). Every text of the round's
// files (names, codes, prizes, the board's name) is CP437, shown as its Unicode glyphs
// and HTML-escaped: a caller named <script> is text on the page.
//
// It shows the round (the board's own, or a league's), the tickets sold and left, the
// close, the prizes, the tickets sold per board of a league, and the winners of the last
// draw (with their boards in a league).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ticket_count.h"

struct StandingsBoard {
  std::string name;      // CP437
  int64_t ticketsSold = 0;
  bool thisBoard = false;  // the board that wrote the page, marked in the table
};

struct StandingsWinner {
  std::string name;   // CP437
  std::string code;   // the ticket's code
  std::string board;  // the winner's board in a league; empty for the board's own round
};

struct Standings {
  std::string boardName;        // CP437; raffle.cfg's BBS name
  std::string league;           // CP437; empty for the board's own round
  std::string round;            // the league round's id; empty for the board's own round
  TicketCount totalTickets = 0;
  int64_t ticketsSold = 0;
  std::string soldLabel = "Tickets sold";  // what ticketsSold counts
  TicketCount ticketsLeft = 0;
  std::string closes;           // the close as the round's file says it (a lock date, a UTC time)
  std::string state;            // a word or two: "open", "locked", "drawn", "result overdue"
  std::vector<std::string> prizes;       // CP437, one text per prize place
  std::vector<StandingsBoard> boards;    // a league's boards in their order; empty for the board's own round
  std::vector<StandingsWinner> winners;  // the last draw's, in place order; empty before any draw
  std::string written;          // when the page was written, e.g. "01-02-2027 00:10:05"
  std::string countsAsOf;       // what a league's counts per board are as of; empty: as of the page
};

// The whole page, ending with a line end.
std::string StandingsPageHtml(const Standings& standings);

// CP437 text as UTF-8 with &, <, >, " and ' as character references.
std::string HtmlText(std::string_view cp437);
