/*
 * Checks the helpers that choose a visit's screen files and make the texts drawn on them, without
 * a door or any file. The prize count in the config decides which prize screens join the fixed
 * ones. Menu values pass through two steps: MenuValueText turns a count or date into text, and
 * MenuFieldText fits that text to its column.
 */
#include "raffle/screen_layout.h"

#include <gtest/gtest.h>

TEST(RaffleScreenLayout, ColourPicksAnsPlainPicksAsc) {
  EXPECT_EQ(ScreenFile("main1", true), "main1.ans");
  EXPECT_EQ(ScreenFile("main1", false), "main1.asc");
  EXPECT_EQ(ScreenFile("prize-2", false), "prize-2.asc");
}

TEST(RaffleScreenLayout, PrizeScreensOnlyForOneTwoOrThree) {
  struct Case {
    float count;
    // Zero means no prize screen. A fractional count is not rounded, so 2.5 and 1.0001 both give
    // 0.
    int want;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, 0}, {4, 0}, {2.5f, 0}, {-1, 0}, {1.0001f, 0}};
  for (const Case& c : cases) {
    RaffleConfig config;
    config.prizeCount = c.count;
    EXPECT_EQ(PrizeScreenCount(config), c.want) << c.count;
  }
}

TEST(RaffleScreenLayout, FilesAVisitMayShow) {
  RaffleConfig config;
  config.prizeCount = 2;
  // The order is compared too, and help.asc is listed without an .ans twin.
  EXPECT_EQ(VisitScreenFiles(config),
            (std::vector<std::string>{"main.ans", "main.asc", "main1.ans", "main1.asc", "goodbye.ans", "goodbye.asc",
                                      "prize2.ans", "prize2.asc", "prize-2.ans", "prize-2.asc", "help.asc"}));
  config.prizeCount = 0;
  EXPECT_EQ(VisitScreenFiles(config), (std::vector<std::string>{"main.ans", "main.asc", "main1.ans", "main1.asc",
                                                                "goodbye.ans", "goodbye.asc", "help.asc"}));
}

TEST(RaffleScreenLayout, WinnerLine) {
  EXPECT_EQ(WinnerLineText({"Nobody", "NO Ticket"}), "Winner was: Nobody with ticket # NO Ticket");
  EXPECT_EQ(WinnerLineText({"JOHN DOE", "ABCD123"}), "Winner was: JOHN DOE with ticket # ABCD123");
}

TEST(RaffleScreenLayout, MenuValuesAsNumberTexts) {
  RaffleGame game;
  game.ticketsLeft = WholeTickets(-3);
  game.config.totalTickets = WholeTickets(300);
  // Counts are kept in ten-thousandths, so 5000 more is half a ticket. With 5 held, 2.5 - 5 leaves
  // -2.5 still to take, shown below zero and not raised to 0.
  game.config.ticketsPerPlayer = WholeTickets(2) + 5000;
  game.config.lockDate = "06/15/2031";
  game.player.ticketsHeld = WholeTickets(5);
  EXPECT_EQ(MenuValueText(game, kTicketsLeftRow), "-3");
  EXPECT_EQ(MenuValueText(game, kTotalTicketsRow), "300");
  EXPECT_EQ(MenuValueText(game, kAllowanceRow), "2.5");
  EXPECT_EQ(MenuValueText(game, kLockDateRow), "06/15/2031");
  EXPECT_EQ(MenuValueText(game, kStillToTakeRow), "-2.5");
  game.player.ticketsHeld = game.config.ticketsPerPlayer;
  EXPECT_EQ(MenuValueText(game, kStillToTakeRow), "0");
}

// Every value fills columns 57-78 exactly, so the frame's border at column 79 stays.
TEST(RaffleScreenLayout, MenuFieldReachesTheBorderAndNeverCrossesIt) {
  // Padding overwrites whatever longer value stood in the field before. The cut counts characters,
  // blanks included, so the x at position 31 is dropped.
  struct { std::string value, field; } cases[] = {
      {"", std::string(22, ' ')},
      {"9", "9" + std::string(21, ' ')},
      {"250", "250" + std::string(19, ' ')},
      {"06/15/2031", "06/15/2031" + std::string(12, ' ')},
      {std::string(22, '7'), std::string(22, '7')},
      {"12-31-2031" + std::string(20, ' ') + "x", "12-31-2031" + std::string(12, ' ')},
      {std::string(30, '1'), std::string(22, '1')},
  };
  for (auto& c : cases) EXPECT_EQ(MenuFieldText(c.value), c.field) << c.value;
  EXPECT_EQ(kMenuValueCol + kMenuValueWidth, 79);
}
