#include "raffle/screens.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/text.h"
#include "platform/files.h"
#include "raffle/game.h"
#include "raffle/screen_layout.h"
#include "tests/door_fixture.h"
#include "tests/temp_dir.h"

namespace {

// A visit at the main menu, in a door directory holding the project's own menu screen.
class ScreensTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    setenv("LINTEL_CHARSET", "cp437", 1);
    std::filesystem::copy_file(std::string(RAFFLE_SOURCE_DIR) + "/doorfiles/main1.ans", dir / "main1.ans");
    cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    game.ticketsLeft = 4321;
    game.config.totalTickets = 5000;
    game.config.ticketsPerPlayer = 10;
    game.config.lockDate = "12-31-2031";
    game.player.ticketsHeld = 3;
  }
  void TearDown() override {
    std::filesystem::current_path(cwd);
    unsetenv("LINTEL_CHARSET");
    DoorTest::TearDown();
  }

  TempDir dir;
  std::filesystem::path cwd;
  RaffleGame game;
};

// What the caller receives for the menu: the clear (with the cursor-home the caller's
// codec adds), the screen drawn from the top, its lines each ended as a display file's
// line is, the five values at column 57, and the prompt's place.
std::string MenuBytes(const RaffleGame& game) {
  std::string bytes = ESC "[1;37;40m" ESC "[2J" ESC "[H" + Shown(1, 1, 15, "");
  for (const std::string& line : SplitLines(ReadFile("main1.ans"))) bytes += line + std::string("\0\r\n", 3);
  for (int row = 2; row <= 6; ++row) bytes += Shown(row, 57, 15, MenuFieldText(MenuValueText(game, row)));
  return bytes + At(22, 1) + ESC "[0;30;40m" ESC "[0m";
}

TEST_F(ScreensTest, MenuRedrawLeavesInOneWriteWhenTheDoorWaitsForTheKey) {
  for (int redraw = 1; redraw <= 2; ++redraw) {
    SCOPED_TRACE(redraw);
    line.Sent().clear();
    const int before = line.writes;
    line.typedAfterWrite = "G";
    ShowMainMenu(game);
    EXPECT_EQ(ReadMenuKey(240), "G");
    EXPECT_EQ(line.writes - before, 1) << "the menu and its prompt, sent as the door waited for the key";
    // The line end after the key goes with whatever the door shows next.
    EXPECT_EQ(line.Sent(), MenuBytes(game) + "\r\n");
  }
}

}  // namespace
