/*
 * Checks how failures on data files are told and how whole files are read, appended to, replaced
 * and emptied. A platform failure, which carries a system error number, is turned into one that
 * names the data file, and both kinds can be caught as ProgramError. Cases that touch the disk use
 * a temporary folder of their own.
 */
#include "common/data_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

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
    ADD_FAILURE();
  } catch (const DataFileError& e) {
    EXPECT_TRUE(e.missing);
    EXPECT_EQ(e.problem, "the file is missing");
  }
}

TEST(DataFile, OtherFailuresKeepTheSystemsReason) {
  TempDir dir;
  // A directory of that name exists, so the failure is not "missing", and reading it fails
  // whatever rights the tests run with.
  std::filesystem::create_directory(dir / "sold.dat");
  try {
    ReadDataFile(dir / "sold.dat");
    ADD_FAILURE();
  } catch (const DataFileError& e) {
    EXPECT_FALSE(e.missing);
    EXPECT_EQ(std::string(e.what()), dir / "sold.dat" + ": cannot read: Is a directory");
  }
}

// The platform's and the files' failures are one vocabulary: caught as ProgramError,
// told by what(); OnDataFile gives back the step's value, or names the file in its failure.
TEST(DataFile, OneVocabularyAndTheFileAttachedByOneHelper) {
  EXPECT_EQ(OnDataFile("sold.dat", [] { return 7; }), 7);
  struct Case {
    PlatformError thrown;
    std::string told;
    bool missing;
    int systemError;
  };
  // ENOENT becomes the missing mark and its number drops to 0, while EACCES keeps its number and
  // reason. The full path gives way to the short name passed in.
  const Case cases[] = {
      {{ENOENT, "/door/sold.dat", "/door/sold.dat: cannot open: No such file or directory"},
       "sold.dat: the file is missing", true, 0},
      {{EACCES, "/door/sold.dat", "/door/sold.dat: cannot read: Permission denied"},
       "sold.dat: cannot read: Permission denied", false, EACCES},
  };
  for (const Case& c : cases) {
    try {
      OnDataFile("sold.dat", [&] { throw c.thrown; });
      ADD_FAILURE();
    } catch (const ProgramError& e) {
      EXPECT_EQ(std::string(e.what()), c.told);
      const auto* file = dynamic_cast<const DataFileError*>(&e);
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(file->file, "sold.dat");
      EXPECT_EQ(file->missing, c.missing);
      EXPECT_EQ(file->systemError, c.systemError);
    }
  }
  PlatformError added{EIO, "/dev/ttyS0", "cannot set up COM1: Input/output error"};
  // The message changes after construction, so a what() that had kept its first text would lose
  // the prefix.
  added.message = "COM1 " + added.message;
  try {
    throw added;
  } catch (const ProgramError& e) {
    EXPECT_STREQ(e.what(), "COM1 cannot set up COM1: Input/output error");  // what() follows the message
  }
}

TEST(DataFile, AppendEmptyAndReplace) {
  TempDir dir;
  std::string file = dir / "x.dat";
  // The file does not exist yet; the first append creates it.
  AppendDataFile(file, "a\r\n");
  AppendDataFile(file, "b\r\n");
  EXPECT_EQ(ReadDataFile(file), "a\r\nb\r\n");
  ReplaceDataFile(file, "c\r\n");
  EXPECT_EQ(ReadDataFile(file), "c\r\n");
  EmptyDataFile(file);
  EXPECT_EQ(ReadDataFile(file), "");
}
