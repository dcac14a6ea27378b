/*
 * Checks the message and fields a DataFileError carries, and what reading, appending, replacing
 * and emptying do to real files in a temporary folder.
 */
#include "common/data_file.h"

#include <gtest/gtest.h>

#include "tests/temp_dir.h"

TEST(DataFile, ErrorsTellTheWholeStory) {
  DataFileError withLine("sold.dat", 4, "name without its closing quote");
  EXPECT_STREQ(withLine.what(), "sold.dat line 4: name without its closing quote");
  EXPECT_EQ(withLine.line, 4);
  DataFileError whole("tickleft.dat", 0, "the file is missing", true);
  EXPECT_STREQ(whole.what(), "tickleft.dat: the file is missing");
  EXPECT_TRUE(whole.missing);
}

TEST(DataFile, MissingFileIsMarked) {
  TempDir dir;
  try {
    ReadDataFile(dir / "none.dat");
    // Reached only when the read does not throw, which would otherwise pass unnoticed.
    ADD_FAILURE();
  } catch (const DataFileError& e) {
    EXPECT_TRUE(e.missing);
    EXPECT_EQ(e.problem, "the file is missing");
  }
}

TEST(DataFile, OtherFailuresKeepTheSystemsReason) {
  TempDir dir;
  // A folder under the file's name exists but cannot be read as a file, so the error must not be
  // marked missing.
  std::filesystem::create_directory(dir / "sold.dat");
  try {
    ReadDataFile(dir / "sold.dat");
    ADD_FAILURE();
  } catch (const DataFileError& e) {
    EXPECT_FALSE(e.missing);
    EXPECT_EQ(std::string(e.what()), dir / "sold.dat" + ": cannot read: Is a directory");
  }
}

TEST(DataFile, AppendEmptyAndReplace) {
  TempDir dir;
  std::string file = dir / "x.dat";
  // Nothing has made x.dat yet, so this append must also create it.
  AppendDataFile(file, "a\r\n");
  AppendDataFile(file, "b\r\n");
  EXPECT_EQ(ReadDataFile(file), "a\r\nb\r\n");
  ReplaceDataFile(file, "c\r\n");
  EXPECT_EQ(ReadDataFile(file), "c\r\n");
  // The file must stay, at zero length: reading a missing one throws.
  EmptyDataFile(file);
  EXPECT_EQ(ReadDataFile(file), "");
}
