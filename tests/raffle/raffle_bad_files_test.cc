/*
 * Checks how a problem with a data file becomes an error number and a text for the sysop. ErrorOf
 * runs a reader or parser and hands its DataFileError to ErrorNumberOfProblem, while
 * SysopProblemLines is tested on plain text.
 */
#include "raffle/bad_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "common/raffle_config.h"
#include "common/tickets_left.h"
#include "common/winners_file.h"
#include "tests/temp_dir.h"

namespace {

DataFileError ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const DataFileError& e) {
    return e;
  }
  // Reached when the action throws nothing, so the caller still has an error to map.
  return DataFileError("none", 0, "no error");
}

}  // namespace

TEST(RaffleBadFiles, ErrorNumberByKindOfProblem) {
  TempDir dir(true);
  // The directory is new and holds no files, so the read fails with 53. Empty text, a one-line
  // winners file and a two-line config share 62, while a word in place of the count gives 13.
  EXPECT_EQ(ErrorNumberOfProblem(ErrorOf([] { ReadTicketsLeft(); })), 53);
  EXPECT_EQ(ErrorNumberOfProblem(ErrorOf([] { ParseTicketsLeft("tickleft.dat", ""); })), 62);
  EXPECT_EQ(ErrorNumberOfProblem(ErrorOf([] { ParseTicketsLeft("tickleft.dat", "lots\r\n"); })), 13);
  EXPECT_EQ(ErrorNumberOfProblem(ErrorOf([] { ParseWinners("winner.dat", "\"A\",\"B\"\r\n"); })), 62);
  EXPECT_EQ(ErrorNumberOfProblem(ErrorOf([] { ParseRaffleConfig("sysop.cfg", "300\r\n5\r\n"); })), 62);
  // A failing file system call keeps its own number, not the wrong-form one.
  PlatformError denied{EACCES, "tickleft.dat", "tickleft.dat: cannot read: Permission denied"};
  EXPECT_EQ(ErrorNumberOfProblem(DataFileErrorOf("tickleft.dat", denied)), 70);
  PlatformError full{ENOSPC, "players.dat", "players.dat: cannot write: No space left on device"};
  EXPECT_EQ(ErrorNumberOfProblem(DataFileErrorOf("players.dat", full)), 61);
}

TEST(RaffleBadFiles, StoryWrappedAtBlanksWithin78Columns) {
  EXPECT_EQ(SysopProblemLines("sysop.cfg: the file is missing"),
            (std::vector<std::string>{"sysop.cfg: the file is missing"}));
  std::string words;
  for (int i = 0; i < 20; ++i) words += "word" + std::to_string(i) + " ";  // 110 characters
  std::vector<std::string> lines = SysopProblemLines(words + "end");
  // Filled greedily, the first line ends after word11 at 73 characters, since word12 would bring
  // it to 80.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LE(lines[0].size(), 78u);
  // The break replaces exactly one blank, so joining with one restores the text.
  EXPECT_EQ(lines[0] + " " + lines[1], words + "end");
  // Without a blank the text is cut hard: 78 + 22.
  EXPECT_EQ(SysopProblemLines(std::string(100, 'x')),
            (std::vector<std::string>{std::string(78, 'x'), std::string(22, 'x')}));
}
