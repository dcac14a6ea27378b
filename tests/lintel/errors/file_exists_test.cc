/*
 * Checks the test for a needed file: it returns when the file is there and ends the door with
 * error 53 when it is not. Both outcomes run in a child, where exit code 7 shows that the call
 * came back. The message drawn for a missing file is checked directly on the local screen.
 */
#include "lintel/errors/file_exists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/console.h"
#include "tests/trap_child.h"

namespace {

const ClockTime kStart{2024, 3, 4, 10, 20, 30};

using FileExistsTest = DoorDirTest;

TEST_F(FileExistsTest, AnExistingFileIsFoundWhateverItsCase) {
  std::ofstream(dir / "door.sys") << "COM1:\r\n";
  TrapChildResult r = RunTrapChild(dir, kStart, [] {}, [&] {
    FileExists((dir / "DOOR.SYS").string(), 30);
    EndDoorProgram(7);  // reached only when FileExists returned
  });
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_FALSE(std::filesystem::exists(dir / "LINTEL.ERR"));
}

TEST_F(FileExistsTest, AMissingFileIsError53WithTheReadersLocation) {
  // No key is queued, so both waits run their full length: 30 + 3 + 2 gives the logged second 35.
  TrapChildResult r = RunTrapChild(dir, kStart, [] {}, [&] {
    FileExists((dir / "DORINFO1.DEF").string(), 40);
    EndDoorProgram(7);
  });
  EXPECT_EQ(r.exitCode, kFatalEndStatus);
  // Three seconds of the message, then two of the error screen.
  EXPECT_EQ(ReadWholeFile(dir / "LINTEL.ERR"), "Lintel: ERROR #  53  in Line 40  ON 03-04-2024 AT 10:20:35\r\n");
  EXPECT_EQ(RowOf(r, 20).substr(19, 14), "File not found");
  EXPECT_EQ(r.bells, 2);  // one for the message, one for the error screen
}

TEST(SystemFileError, Screen) {
  PcScreen& s = LocalScreen();
  ScreenReset(s);
  // Row 25 lies below the scroll area, so its 'S' must survive the clearing that removes the 'x'
  // in row 3.
  ScreenSetScrollArea(s, 23);
  ScreenWriteCell(s, 3, 3, 'x', 0x07);
  ScreenWriteCell(s, 25, 1, 'S', 0x70);
  int bells = s.bells;
  DrawSystemFileError();
  EXPECT_EQ(s.bells, bells + 1);
  std::string row = ScreenRowText(s, 19);
  EXPECT_EQ(row, std::string(19, ' ') + "Error reading System File!!" + std::string(34, ' '));
  uint16_t cells[kScreenCells];
  ScreenReadCells(s, cells);
  // Cells are stored row by row from zero, so row 19, column 20 is 18 * 80 + 19. The message is 27
  // characters long and ends at index 45 of the row.
  EXPECT_EQ(cells[18 * 80 + 19], 'E' | MakeAttribute(12, 0) << 8);
  EXPECT_EQ(cells[18 * 80 + 45], '!' | MakeAttribute(12, 0) << 8);
  EXPECT_EQ(ScreenRowText(s, 3), std::string(80, ' '));
  EXPECT_EQ(cells[24 * 80], 'S' | 0x70 << 8);
}

}  // namespace
