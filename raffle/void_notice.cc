/*
 * Turns the ticket lists of a save's outcome into coloured lines with fixed screen rows. One row
 * counter runs through the whole build: each group that has tickets moves it past its own lines
 * and a blank row, so the closing line lands below the last group.
 */
#include "raffle/void_notice.h"

#include "term/pc_colors.h"

namespace {

constexpr size_t kCodeLineWidth = 70;
// The last row keeps room for "  ... and N more" within 78 columns.
constexpr size_t kLastCodeLineWidth = 56;

void AddGroup(std::vector<NoticeLine>& lines, int& row, const VoidGroup& group) {
  const std::vector<TicketLine>& tickets = group.tickets;
  if (tickets.empty()) return;
  lines.push_back({group.reason, kBrightWhite, row++});
  std::string line;
  int codeRows = 0;
  for (size_t i = 0; i < tickets.size(); ++i) {
    const std::string& code = tickets[i].code;
    const bool lastRow = codeRows + 1 == kNoticeCodeRows;
    // Seven-character codes fit eight to a row (8 * 7 + 7 * 2 = 70) and six on the last, so 40
    // tickets show 30, then "... and 10 more". An overlong code still gets a row, as an empty line
    // is never flushed.
    if (!line.empty() && line.size() + 2 + code.size() > (lastRow ? kLastCodeLineWidth : kCodeLineWidth)) {
      if (lastRow) {
        line += "  ... and " + std::to_string(tickets.size() - i) + " more";
        break;
      }
      lines.push_back({line, kBrightRed, row++});
      ++codeRows;
      line.clear();
    }
    line += (line.empty() ? "" : "  ") + code;
  }
  lines.push_back({line, kBrightRed, row++});
  ++row;
}

}  // namespace

std::vector<NoticeLine> VoidNoticeLines(const std::vector<VoidGroup>& groups, bool othersStand) {
  std::vector<NoticeLine> lines;
  bool any = false;
  for (const VoidGroup& g : groups) any = any || !g.tickets.empty();
  if (!any) return lines;
  int row = 2;
  lines.push_back({"Sorry, some of your tickets are VOID!!", kYellow, row});
  row += 2;
  for (const VoidGroup& g : groups) AddGroup(lines, row, g);
  // Three full groups take six rows each from row 4, which puts this on row 22.
  if (othersStand) lines.push_back({"Your other tickets are in the raffle!", kBrightGreen, row});
  return lines;
}

std::vector<NoticeLine> VoidTicketNotice(const SaveOutcome& outcome) {
  return VoidNoticeLines({{"The league round closed before these were saved:", outcome.roundClosed},
                          {"The round ran out of tickets for:", outcome.soldOut},
                          {"Those would pass your ticket limit (played on another node):", outcome.overAllowance}},
                         !outcome.sold.empty());
}
