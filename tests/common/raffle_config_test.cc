/*
 * Checks the raffle's settings as they pass between a RaffleConfig and the sixteen lines of
 * sysop.cfg, in both directions and byte for byte. Malformed, absent and out-of-range values must
 * be refused with the file, the line and the reason, and the range functions are also tried
 * directly, where an empty text means the value is accepted. The last tests cover the file on disk
 * and the comparison of the lock date with today's.
 */
#include "common/raffle_config.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/data_errors.h"
#include "tests/temp_dir.h"

namespace {

RaffleConfig Sample() {
  RaffleConfig c;
  c.totalTickets = WholeTickets(300);
  // Ticket counts are held in ten-thousandths, so 25000 is written as 2.5 and one whole ticket is
  // 10000.
  c.ticketsPerPlayer = 25000;  // 2.5
  c.colorBulletinPath = "C:\\BBS\\GEN\\BULL7.ANS";
  c.monoBulletinPath = "/bbs/text/bull7, plain.asc";
  c.lockDate = "07-04-2027";
  c.entriesPerDay = 3;
  c.prizeCount = 2;
  // Three prizes of three lines each, whatever prizeCount says. With a count of 2 the third
  // prize's empty lines are still written, which gives 7 + 9 = 16 lines. The commas, quotes and
  // leading blanks show that these lines are kept whole and not split into fields.
  c.prizeLines = {{{"  A 14.4k modem, boxed", "with cable", ""},
                   {"\"Mystery\" prize", "", "  , still a prize"},
                   {"", "", ""}}};
  return c;
}

const char kSampleText[] =
    "300\r\n"
    "2.5\r\n"
    "C:\\BBS\\GEN\\BULL7.ANS\r\n"
    "/bbs/text/bull7, plain.asc\r\n"
    "07-04-2027\r\n"
    "3\r\n"
    "2\r\n"
    "  A 14.4k modem, boxed\r\n"
    "with cable\r\n"
    "\r\n"
    "\"Mystery\" prize\r\n"
    "\r\n"
    "  , still a prize\r\n"
    "\r\n"
    "\r\n"
    "\r\n";

// Parses text from memory and gives back the error's message; the name passed in serves only to
// label the error.
std::string Message(const std::string& text) {
  return DataErrorOf([&] { ParseRaffleConfig("sysop.cfg", text); });
}

}  // namespace

TEST(RaffleConfig, SixteenLinesByteExact) { EXPECT_EQ(RaffleConfigText(Sample()), kSampleText); }

TEST(RaffleConfig, ReadsBackUnchangedWithCommasAndLeadingBlanks) {
  EXPECT_EQ(ParseRaffleConfig("sysop.cfg", kSampleText), Sample());
}

TEST(RaffleConfig, TakesBareLineEndsAndSingleFractions) {
  RaffleConfig c = ParseRaffleConfig("sysop.cfg", "100\n5\nc\nm\n01-02-2030\n.5\n3\np1\n");
  EXPECT_EQ(c.totalTickets, WholeTickets(100));
  EXPECT_EQ(c.ticketsPerPlayer, WholeTickets(5));
  EXPECT_EQ(c.lockDate, "01-02-2030");
  EXPECT_EQ(c.entriesPerDay, 0.5f);
  EXPECT_EQ(c.prizeCount, 3.0f);
  EXPECT_EQ(c.prizeLines[0][0], "p1");
  // prize lines the file does not reach read as empty
  EXPECT_EQ(c.prizeLines[0][1], "");
  EXPECT_EQ(c.prizeLines[2][2], "");
}

TEST(RaffleConfig, MalformedOrShortFilesSayWhereAndWhat) {
  EXPECT_EQ(Message("abc\r\n5\r\nc\r\nm\r\n01-02-2030\r\n1\r\n1\r\n"),
            "sysop.cfg line 1: total tickets \"abc\" is not a number");
  EXPECT_EQ(Message("100\r\n5\r\nc\r\nm\r\n01-02-2030\r\n\r\n1\r\n"), "sysop.cfg line 6: entries per day is missing");
  EXPECT_EQ(Message("100\r\n5\r\nc\r\nm\r\n01-02-2030\r\n1\r\nthree\r\n"),
            "sysop.cfg line 7: number of prizes \"three\" is not a number");
  EXPECT_EQ(Message("100\r\n5\r\nc\r\nm\r\n"), "sysop.cfg line 5: lock date is missing");
  EXPECT_EQ(Message(""), "sysop.cfg line 1: total tickets is missing");
}

TEST(RaffleConfig, ValuesTheRoundCannotRunWithNameTheirLineAndWhatTheyMayBe) {
  struct Case {
    const char* lines;  // lines 1, 2, 5, 6 and 7, the others as in a sound file
    const char* told;
  };
  for (const Case& c : {
           Case{"-1 5 01-02-2030 1 1", "sysop.cfg line 1: total tickets -1 must be 0 or more"},
           Case{"100 -5 01-02-2030 1 1", "sysop.cfg line 2: tickets per player -5 must be 1 or more"},
           Case{"100 .5 01-02-2030 1 1", "sysop.cfg line 2: tickets per player .5 must be 1 or more"},
           Case{"100 0 01-02-2030 1 1", "sysop.cfg line 2: tickets per player 0 must be 1 or more"},
           Case{"100 5 01-02-2030 -1 1", "sysop.cfg line 6: entries per day -1 must be 0 or more"},
           Case{"100 5 01-02-2030 1 9", "sysop.cfg line 7: number of prizes 9 must be 1, 2 or 3"},
           Case{"100 5 01-02-2030 1 0", "sysop.cfg line 7: number of prizes 0 must be 1, 2 or 3"},
           Case{"100 5 01-02-2030 1 2.5", "sysop.cfg line 7: number of prizes 2.5 must be 1, 2 or 3"},
       }) {
    SCOPED_TRACE(c.lines);
    // Each buffer holds 15 characters and the terminator, matching the %15s limits below; a longer
    // word would need both changed.
    char total[16], each[16], lock[16], entries[16], prizes[16];
    ASSERT_EQ(std::sscanf(c.lines, "%15s %15s %15s %15s %15s", total, each, lock, entries, prizes), 5);
    EXPECT_EQ(Message(std::string(total) + "\r\n" + each + "\r\nc\r\nm\r\n" + lock + "\r\n" + entries + "\r\n" +
                      prizes + "\r\n"),
              c.told);
  }
  // The edges themselves stand.
  RaffleConfig c = ParseRaffleConfig("sysop.cfg", "0\r\n1\r\nc\r\nm\r\n01-02-2030\r\n0\r\n1\r\n");
  EXPECT_EQ(c.totalTickets, 0);
  EXPECT_EQ(c.ticketsPerPlayer, WholeTickets(1));
  EXPECT_EQ(c.entriesPerDay, 0.0f);
  EXPECT_EQ(c.prizeCount, 1.0f);
}

TEST(RaffleConfig, RangesOfTheEditorsQuestions) {
  EXPECT_EQ(TotalTicketsRange(0), "");
  EXPECT_EQ(TotalTicketsRange(-1), "must be 0 or more");
  EXPECT_EQ(TicketsPerPlayerRange(WholeTickets(1)), "");
  // One ten-thousandth of a ticket below the limit, the nearest value that must be refused.
  EXPECT_EQ(TicketsPerPlayerRange(WholeTickets(1) - 1), "must be 1 or more");
  EXPECT_EQ(EntriesPerDayRange(0), "");
  EXPECT_EQ(EntriesPerDayRange(-0.5f), "must be 0 or more");
  for (float n : {1.0f, 2.0f, 3.0f}) EXPECT_EQ(PrizeCountRange(n), "");
  for (float n : {0.0f, 1.5f, 4.0f, -1.0f}) EXPECT_EQ(PrizeCountRange(n), "must be 1, 2 or 3");
  // Slashes and surrounding blanks are accepted, and 2024 is a leap year; 02-29-2023 below has the
  // right form but is no day of the calendar.
  for (const char* date : {"02-29-2024", " 12/31/2027 "}) EXPECT_EQ(LockDateRange(date), "") << date;
  for (const char* date : {"13-45-2027", "02-29-2023", "someday", ""})
    EXPECT_EQ(LockDateRange(date), "must be a date of the calendar, MM-DD-YYYY") << date;
}

TEST(RaffleConfig, WriteReplacesTheFileAndReadFindsItIgnoringCase) {
  TempDir dir;
  // The file exists in capitals and is written under its lower-case name. Reading SYSOP.CFG back
  // shows that the existing file was replaced and no second one made beside it.
  WriteBytes(dir / "SYSOP.CFG", "old");
  WriteRaffleConfig(Sample(), dir / "sysop.cfg");
  EXPECT_EQ(ReadBytes(dir / "SYSOP.CFG"), kSampleText);
  EXPECT_EQ(ReadRaffleConfig(dir / "sysop.cfg"), Sample());
}

TEST(RaffleConfig, MissingFileIsMarkedMissing) {
  TempDir dir;
  try {
    ReadRaffleConfig(dir / "sysop.cfg");
    ADD_FAILURE();
  } catch (const DataFileError& e) {
    EXPECT_TRUE(e.missing);
    EXPECT_EQ(std::string(e.what()), dir / "sysop.cfg" + ": the file is missing");
  }
}

TEST(RaffleConfig, LockedFromTheLockDateOn) {
  RaffleConfig c;
  c.lockDate = "03-01-2024";
  EXPECT_FALSE(RoundLocked(c, "02-29-2024"));
  EXPECT_TRUE(RoundLocked(c, "03-01-2024"));
  EXPECT_TRUE(RoundLocked(c, "03-02-2024"));
  // Compared as text, 01-01-2025 would come before 03-01-2024 and the round would open again in
  // January; the year has to count first.
  EXPECT_TRUE(RoundLocked(c, "01-01-2025"));
  c.lockDate = " 03/01/2024 ";
  EXPECT_FALSE(RoundLocked(c, "02-29-2024"));
  EXPECT_TRUE(RoundLocked(c, "03-01-2024"));
}

TEST(RaffleConfig, ALockDateThatIsNotADateNamesLineFive) {
  RaffleConfig c;
  c.lockDate = "02-30-2024";
  EXPECT_EQ(DataErrorOf([&] { RoundLocked(c, "01-01-2024"); }),
            "sysop.cfg line 5: lock date \"02-30-2024\" is not a date (MM-DD-YYYY)");
}
