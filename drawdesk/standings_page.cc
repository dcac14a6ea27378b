/*
 * Turns a Standings into one complete HTML page held in a string; it opens no file and asks no
 * clock. StandingsPageHtml writes the head, the facts, the winners, the prizes and, for a league,
 * the boards in that order, with small helpers returning the list items. Names, codes and prizes
 * go through HtmlText on the way in. The class names in the markup are the ones kStyle refers to,
 * so the two must change together.
 */
#include "drawdesk/standings_page.h"

#include <algorithm>

#include "common/text.h"
#include "term/cp437.h"

namespace {

// Narrow screens get one column of everything; wide ones the facts side by side and the
// boards in as many columns as fit, so a league of a thousand boards stays a few screens.
constexpr const char* kStyle =
    "body{margin:0;background:#f6f5f1;color:#1d1d1b;font:16px/1.45 system-ui,-apple-system,\"Segoe UI\","
    "Roboto,sans-serif}\n"
    "main{max-width:72rem;margin:0 auto;padding:1rem}\n"
    "h1{font-size:1.6rem;margin:.2rem 0;overflow-wrap:anywhere}\n"
    "h2{font-size:1.15rem;margin:1.4rem 0 .5rem}\n"
    ".round{margin:0;color:#55534d;overflow-wrap:anywhere}\n"
    ".facts{display:grid;grid-template-columns:repeat(auto-fit,minmax(10rem,1fr));gap:.5rem;margin:1rem 0;"
    "padding:0}\n"
    ".facts div{background:#fff;border:1px solid #d9d6cc;border-radius:.4rem;padding:.5rem .7rem}\n"
    ".facts dt{font-size:.8rem;color:#55534d;text-transform:uppercase;letter-spacing:.04em}\n"
    ".facts dd{margin:0;font-size:1.3rem;font-weight:600;overflow-wrap:anywhere}\n"
    "ol{margin:0;padding:0;list-style:none}\n"
    ".winners li,.prizes li{background:#fff;border:1px solid #d9d6cc;border-radius:.4rem;padding:.5rem .7rem;"
    "margin:.4rem 0;overflow-wrap:anywhere}\n"
    ".place{font-weight:700;margin-right:.4rem}\n"
    ".winner{font-weight:600}\n"
    ".from,.code{color:#55534d}\n"
    ".boards{columns:17rem;column-gap:1.5rem}\n"
    ".boards li{display:flex;gap:.5rem;padding:.2rem 0;border-bottom:1px solid #e4e1d8;break-inside:avoid}\n"
    ".boards .rank{color:#77746b;flex:none;width:3.2rem;text-align:right}\n"
    ".boards .board{flex:1;overflow-wrap:anywhere}\n"
    ".boards .sold{font-variant-numeric:tabular-nums;font-weight:600}\n"
    ".boards .here{background:#fff3c4}\n"
    ".asof{margin:0 0 .5rem;color:#55534d;font-size:.9rem}\n"
    "footer{margin:1.5rem 0 .5rem;font-size:.85rem;color:#77746b}\n";

// Both arguments go into the markup as they are, so the caller must already have passed any text
// from the round through HtmlText.
std::string Fact(const std::string& label, const std::string& value) {
  return "<div><dt>" + label + "</dt><dd>" + value + "</dd></div>\n";
}

// `place` counts from 0: 0 gives "1st", 3 gives "4th".
std::string PlaceName(size_t place) {
  static const char* const kNames[] = {"1st", "2nd", "3rd"};
  return place < 3 ? kNames[place] : std::to_string(place + 1) + "th";
}

std::string WinnerItems(const Standings& s) {
  std::string out;
  // The place shown is the position in the vector, so the caller's order decides who is 1st.
  for (size_t i = 0; i < s.winners.size(); ++i) {
    const StandingsWinner& w = s.winners[i];
    out += "<li><span class=\"place\">" + PlaceName(i) + "</span><span class=\"winner\">" + HtmlText(w.name) +
           "</span>";
    if (!w.board.empty()) out += " <span class=\"from\">of " + HtmlText(w.board) + "</span>";
    out += " <span class=\"code\">ticket " + HtmlText(w.code) + "</span>";
    out += "</li>\n";
  }
  return out;
}

std::string BoardItems(const Standings& s) {
  // Sorting pointers leaves the caller's vector in the league's order and copies no names; they
  // hold only as long as `s` does.
  std::vector<const StandingsBoard*> order;
  for (const StandingsBoard& b : s.boards) order.push_back(&b);
  // The most tickets first; boards with as many keep the league's order.
  std::stable_sort(order.begin(), order.end(),
                   [](const StandingsBoard* a, const StandingsBoard* b) { return a->ticketsSold > b->ticketsSold; });
  std::string out;
  for (size_t i = 0; i < order.size(); ++i) {
    const StandingsBoard& b = *order[i];
    out += b.thisBoard ? "<li class=\"here\">" : "<li>";
    // The rank is the position after sorting, so equal counts still get different numbers: 5, 9
    // and 5 tickets come out as 1. with 9, then 2. and 3. with 5.
    out += "<span class=\"rank\">" + std::to_string(i + 1) + ".</span><span class=\"board\">" + HtmlText(b.name) +
           "</span><span class=\"sold\">" + std::to_string(b.ticketsSold) + "</span></li>\n";
  }
  return out;
}

}  // namespace

std::string HtmlText(std::string_view cp437) {
  std::string out;
  // The conversion comes first and the escaping runs over its UTF-8 bytes: those of a longer
  // character are 0x80 or above and match no case. A single pass also keeps the & of a new
  // reference from being escaped again.
  for (char c : Cp437ToUtf8(cp437)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string StandingsPageHtml(const Standings& s) {
  // The league's name alone decides the kind of page: the round line, the label of the close and
  // the section of boards follow it.
  const bool league = !s.league.empty();
  // Escaped here once, then put as it is into both the title and the heading. A name of blanks
  // only gives "Raffle".
  std::string title = Trim(s.boardName).empty() ? std::string("Raffle") : HtmlText(Trim(s.boardName)) + " raffle";
  // The policy lets in inline styles and nothing else, so an image or font added to the page would
  // not load unless the policy changed too.
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      title + " standings</title>\n<style>\n" + kStyle + "</style>\n</head>\n<body>\n<main>\n<h1>" + title +
      "</h1>\n<p class=\"round\">";
  out += league ? "League " + HtmlText(s.league) + ", round " + HtmlText(s.round) : std::string("This board's round");
  out += "</p>\n<dl class=\"facts\">\n";
  out += Fact(HtmlText(s.soldLabel), std::to_string(s.ticketsSold));
  out += Fact("Tickets left", TicketCountText(s.ticketsLeft));
  out += Fact("Tickets in the round", TicketCountText(s.totalTickets));
  out += Fact(league ? "Closes (UTC)" : "Locked from", HtmlText(s.closes));
  // An empty state leaves the box out, as when StagePageAfterChange finds a lock date that is not
  // a date.
  if (!s.state.empty()) out += Fact("State", HtmlText(s.state));
  out += "</dl>\n";
  if (!s.winners.empty()) out += "<h2>Winners of the last draw</h2>\n<ol class=\"winners\">\n" + WinnerItems(s) + "</ol>\n";
  // Asked first so that the heading does not stand over an empty list.
  bool anyPrize = std::any_of(s.prizes.begin(), s.prizes.end(), [](const std::string& p) { return !p.empty(); });
  if (anyPrize) {
    out += "<h2>Prizes of this round</h2>\n<ol class=\"prizes\">\n";
    // The index counts blank prizes too: with the first one blank, the second still shows as
    // "2nd".
    for (size_t i = 0; i < s.prizes.size(); ++i)
      if (!s.prizes[i].empty())
        out += "<li><span class=\"place\">" + PlaceName(i) + "</span>" + HtmlText(s.prizes[i]) + "</li>\n";
    out += "</ol>\n";
  }
  if (league) {
    out += "<h2>Tickets sold by board (" + std::to_string(s.boards.size()) + " boards)</h2>\n";
    if (!s.countsAsOf.empty()) out += "<p class=\"asof\">" + HtmlText(s.countsAsOf) + "</p>\n";
    out += "<ol class=\"boards\">\n" + BoardItems(s) + "</ol>\n";
  }
  // Also closes the main, body and html elements opened in the first piece of `out`.
  out += "<footer>Written " + HtmlText(s.written) + " by drawdesk.</footer>\n</main>\n</body>\n</html>\n";
  return out;
}
