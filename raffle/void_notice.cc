/*
 * Turns a save's outcome into the rows of the void-ticket screen. One row counter runs through
 * both groups and the closing line: a group without tickets leaves it alone, so no gap appears.
 */
#include "raffle/void_notice.h"

#include "term/pc_colors.h"

namespace {

constexpr size_t kCodeLineWidth = 70;
// The last row keeps room for "  ... and N more" within 78 columns.
constexpr size_t kLastCodeLineWidth = 56;

void AddGroup(std::vector<NoticeLine>& lines, int& row, const std::string& reason,
              const std::vector<TicketLine>& tickets) {
  if (tickets.empty()) return;
  lines.push_back({reason, kBrightWhite, row++});
  std::string line;
  int codeRows = 0;
  for (size_t i = 0; i < tickets.size(); ++i) {
    const std::string& code = tickets[i].code;
    const bool lastRow = codeRows + 1 == kNoticeCodeRows;
    // A code longer than the limit still goes on an empty line, so no blank row is pushed ahead of
    // it.
    if (!line.empty() && line.size() + 2 + code.size() > (lastRow ? kLastCodeLineWidth : kCodeLineWidth)) {
      if (lastRow) {
        // Ticket i is not placed yet and counts as left out: 40 tickets stopped at i = 33 give "7
        // more".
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
  // Leaves a blank row: a full group starting at row 4 has codes on 5-8 and the next text on 10.
  ++row;
}

}  // namespace

std::vector<NoticeLine> VoidTicketNotice(const SaveOutcome& outcome) {
  std::vector<NoticeLine> lines;
  if (outcome.soldOut.empty() && outcome.overAllowance.empty()) return lines;
  int row = 2;
  lines.push_back({"Sorry, some of your tickets are VOID!!", kYellow, row});
  row += 2;
  AddGroup(lines, row, "The round ran out of tickets for:", outcome.soldOut);
  AddGroup(lines, row, "Those would pass your ticket limit (played on another node):", outcome.overAllowance);
  if (!outcome.sold.empty()) lines.push_back({"Your other tickets are in the raffle!", kBrightGreen, row});
  return lines;
}
