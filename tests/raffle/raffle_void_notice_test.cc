/*
 * Checks the lines VoidTicketNotice makes from a SaveOutcome: their text, colour and screen row.
 * Void tickets are grouped by reason, sold out before over the limit, and the notice is empty when
 * no ticket is void. Long lists are wrapped and cut to a fixed number of rows.
 */
#include "raffle/void_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/pc_colors.h"

namespace {

std::vector<TicketLine> Tickets(std::initializer_list<const char*> codes) {
  std::vector<TicketLine> out;
  for (const char* c : codes) out.push_back({"ANN", c});
  return out;
}

std::vector<TicketLine> Numbered(int count) {
  std::vector<TicketLine> out;
  // Counting from 10000 keeps the codes at one width, which the wrapping test relies on.
  for (int i = 0; i < count; ++i) out.push_back({"ANN", "ABCD" + std::to_string(10000 + i)});
  return out;
}

}  // namespace

TEST(VoidNotice, NothingWhenEveryTicketStands) {
  SaveOutcome outcome;
  outcome.sold = Tickets({"ABCD1"});
  EXPECT_TRUE(VoidTicketNotice(outcome).empty());
  EXPECT_TRUE(VoidTicketNotice({}).empty());
}

TEST(VoidNotice, EachReasonWithItsCodes) {
  // The outcomes are filled by position: sold, overAllowance, then soldOut. The closing line about
  // the other tickets is expected only where `sold` has one.
  struct Case {
    const char* what;
    SaveOutcome outcome;
    std::vector<NoticeLine> want;
  } cases[] = {
      {"sold out, one stands",
       {Tickets({"ABCD1"}), {}, Tickets({"EFGH2", "IJKL33"}), {}},
       {{"Sorry, some of your tickets are VOID!!", kYellow, 2},
        {"The round ran out of tickets for:", kBrightWhite, 4},
        {"EFGH2  IJKL33", kBrightRed, 5},
        {"Your other tickets are in the raffle!", kBrightGreen, 7}}},
      {"both reasons, none stands",
       {{}, Tickets({"MNOP4"}), Tickets({"QRST5"}), {}},
       {{"Sorry, some of your tickets are VOID!!", kYellow, 2},
        {"The round ran out of tickets for:", kBrightWhite, 4},
        {"QRST5", kBrightRed, 5},
        {"Those would pass your ticket limit (played on another node):", kBrightWhite, 7},
        {"MNOP4", kBrightRed, 8}}},
  };
  for (const Case& c : cases) {
    std::vector<NoticeLine> got = VoidTicketNotice(c.outcome);
    // Stops here on a wrong count, since the loop indexes both lists.
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.want[i].text) << c.what << " line " << i;
      EXPECT_EQ(got[i].fg, c.want[i].fg) << c.what << " line " << i;
      EXPECT_EQ(got[i].row, c.want[i].row) << c.what << " line " << i;
    }
  }
}

TEST(VoidNotice, ManyCodesWrapAndTheRestAreCounted) {
  SaveOutcome outcome;
  outcome.overAllowance = Numbered(40);  // 9 characters each: 6 to a row of 70, 5 to the last
  std::vector<NoticeLine> got = VoidTicketNotice(outcome);
  // Six codes take 6 * 9 + 5 * 2 = 64 characters and a seventh would make 75. Rows 5 to 7 hold 18
  // codes, and the last holds 5 and the count of the rest: 40 - 23 = 17.
  ASSERT_EQ(got.size(), 2u + kNoticeCodeRows);
  EXPECT_EQ(got[2].text, "ABCD10000  ABCD10001  ABCD10002  ABCD10003  ABCD10004  ABCD10005");
  EXPECT_EQ(got[2].row, 5);
  EXPECT_EQ(got.back().text, "ABCD10018  ABCD10019  ABCD10020  ABCD10021  ABCD10022  ... and 17 more");
  EXPECT_EQ(got.back().row, 8);
  for (const NoticeLine& line : got) EXPECT_LE(line.text.size(), 80u) << line.text;
}
