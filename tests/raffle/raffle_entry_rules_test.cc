/*
 * Checks who may enter the raffle today and how many tickets a caller may hold. DecideEntry looks
 * at the lock date first, then the tickets left, then the caller's entries for the day, and
 * updates the record passed to it when a known caller is admitted. AllowanceFor takes the general
 * allowance unless the extra file names the caller. The helpers build a config and records that
 * pass, so a test can change just the value it is about.
 */
#include "raffle/entry_rules.h"

#include <gtest/gtest.h>

#include "tests/data_errors.h"
#include "tests/temp_dir.h"

namespace {

constexpr const char* kToday = "06-14-2031";

// The defaults lock tomorrow and allow 3 entries, so a test that passes nothing meets no lock.
RaffleConfig Config(const char* lockDate = "06-15-2031", float entriesPerDay = 3) {
  RaffleConfig c;
  c.totalTickets = WholeTickets(300);
  c.ticketsPerPlayer = WholeTickets(10);
  c.lockDate = lockDate;
  c.entriesPerDay = entriesPerDay;
  c.prizeCount = 3;
  return c;
}

PlayerRecord Stored(const char* lastDate, int32_t entries) {
  PlayerRecord p;
  p.name = "JOHN DOE";
  p.lastDate = lastDate;
  p.ticketsHeld = WholeTickets(2);
  p.entriesToday = entries;
  return p;
}

// A new caller's record already counts the present visit as 1, which is why DecideEntry must not
// add to it.
PlayerRecord NewCaller() {
  PlayerRecord p;
  p.name = "JOHN DOE";
  p.lastDate = kToday;
  p.entriesToday = 1;
  return p;
}

}  // namespace

TEST(RaffleEntryRules, LockDateIsTheFirstLockedDay) {
  // The lock date may be written with dashes or slashes, and both are compared as dates:
  // 06/14/2031 locks today just as 06-14-2031 does.
  struct Case {
    const char* lockDate;
    EntryRefusal want;
  } cases[] = {
      {"06-14-2031", EntryRefusal::kLocked},  // today
      {"06-13-2031", EntryRefusal::kLocked},
      {"01-01-1999", EntryRefusal::kLocked},
      {"06-15-2031", EntryRefusal::kNone},    // tomorrow
      {"06/15/2031", EntryRefusal::kNone},
      {"06/14/2031", EntryRefusal::kLocked},
  };
  for (const Case& c : cases) {
    PlayerRecord p = NewCaller();
    EXPECT_EQ(DecideEntry(Config(c.lockDate), WholeTickets(5), false, p, kToday), c.want) << c.lockDate;
  }
}

TEST(RaffleEntryRules, TicketsLeftZeroOrLessRefusesOneAdmits) {
  // Counts are kept in steps of 0.0001 ticket, so the bare 1 is a tiny fraction and still admits.
  struct Case {
    TicketCount left;
    EntryRefusal want;
  } cases[] = {
      {0, EntryRefusal::kSoldOut},
      {WholeTickets(-4), EntryRefusal::kSoldOut},
      {-1, EntryRefusal::kSoldOut},  // -0.0001
      {1, EntryRefusal::kNone},      // 0.0001
      {WholeTickets(1), EntryRefusal::kNone},
  };
  for (const Case& c : cases) {
    PlayerRecord p = NewCaller();
    EXPECT_EQ(DecideEntry(Config(), c.left, false, p, kToday), c.want) << c.left;
  }
}

TEST(RaffleEntryRules, LockComesBeforeSoldOutAndEntries) {
  PlayerRecord p = Stored(kToday, 99);
  // The record has 99 entries and no tickets are left, so three reasons apply at once and the
  // result shows which is tested first.
  EXPECT_EQ(DecideEntry(Config(kToday), 0, true, p, kToday), EntryRefusal::kLocked);
  EXPECT_EQ(DecideEntry(Config(), 0, true, p, kToday), EntryRefusal::kSoldOut);
  // A refusal leaves the record as it was, with 99 entries and not 100.
  EXPECT_EQ(p, Stored(kToday, 99));
}

TEST(RaffleEntryRules, KnownCallerOfTodayIsCountedOnOrRefused) {
  // The stored count is compared before it is raised, and only a count above the limit refuses.
  // With 3 per day a stored 3 passes and becomes 4, and a stored 4 is refused. The limit is not
  // rounded: 2 passes against 2.5 and 3 does not.
  struct Case {
    int32_t stored;
    float perDay;
    EntryRefusal want;
    int32_t after;
  } cases[] = {
      {1, 1, EntryRefusal::kNone, 2},
      {2, 1, EntryRefusal::kNoEntriesLeft, 2},
      {3, 3, EntryRefusal::kNone, 4},
      {4, 3, EntryRefusal::kNoEntriesLeft, 4},
      {1, 0, EntryRefusal::kNoEntriesLeft, 1},
      {2, 2.5f, EntryRefusal::kNone, 3},
      {3, 2.5f, EntryRefusal::kNoEntriesLeft, 3},
      {0, 0, EntryRefusal::kNone, 1},
  };
  for (const Case& c : cases) {
    PlayerRecord p = Stored(kToday, c.stored);
    EXPECT_EQ(DecideEntry(Config("06-15-2031", c.perDay), WholeTickets(5), true, p, kToday), c.want)
        << c.stored << " entries, " << c.perDay << " per day";
    EXPECT_EQ(p.entriesToday, c.after);
    EXPECT_EQ(p.lastDate, kToday);
    EXPECT_EQ(p.ticketsHeld, WholeTickets(2));
  }
}

TEST(RaffleEntryRules, StoredDateIsComparedWithItsBlanksTrimmed) {
  // The count of 4 makes the trimming visible: taken for another day, this record would be
  // admitted and restart at 1.
  PlayerRecord p = Stored(" 06-14-2031 ", 4);
  EXPECT_EQ(DecideEntry(Config(), WholeTickets(5), true, p, kToday), EntryRefusal::kNoEntriesLeft);
  p = Stored("06-14-2031", 1);
  EXPECT_EQ(DecideEntry(Config(), WholeTickets(5), true, p, kToday), EntryRefusal::kNone);
  EXPECT_EQ(p.entriesToday, 2);
}

TEST(RaffleEntryRules, KnownCallerOfAnotherDayStartsAgainAtOne) {
  // The stored date is matched as text, unlike the lock date, so today written with slashes counts
  // as another day. An empty date and the same day of another year do so too.
  for (const char* other : {"06-13-2031", "06/14/2031", "", "06-14-2030"}) {
    PlayerRecord p = Stored(other, 40);
    // With 0 entries per day and 40 stored, a comparison made before the restart would refuse.
    EXPECT_EQ(DecideEntry(Config("06-15-2031", 0), WholeTickets(5), true, p, kToday), EntryRefusal::kNone) << other;
    EXPECT_EQ(p.entriesToday, 1);
    EXPECT_EQ(p.lastDate, kToday);
  }
}

TEST(RaffleEntryRules, NewCallerIsNeverRefusedForEntries) {
  PlayerRecord p = NewCaller();
  // The same record marked as known would be refused here, since its 1 is above 0.
  EXPECT_EQ(DecideEntry(Config("06-15-2031", 0), WholeTickets(5), false, p, kToday), EntryRefusal::kNone);
  EXPECT_EQ(p, NewCaller());
}

// Visits that end normally store the record; with 3 entries per day a caller is admitted
// four times a day, refused on the fifth, and starts again the next day.
TEST(RaffleEntryRules, VisitsOfADayWithThreeEntriesPerDay) {
  RaffleConfig config = Config("12-31-2031", 3);
  PlayerRecord stored = NewCaller();
  bool known = false;
  std::vector<EntryRefusal> seen;
  for (int visit = 0; visit < 5; ++visit) {
    PlayerRecord p = stored;
    seen.push_back(DecideEntry(config, WholeTickets(5), known, p, kToday));
    // A refused visit stores nothing. The stored count runs 1, 2, 3, 4 over the admitted visits,
    // and the fifth finds 4 above 3.
    if (seen.back() == EntryRefusal::kNone) stored = p;
    known = true;
  }
  EXPECT_EQ(seen, (std::vector<EntryRefusal>{EntryRefusal::kNone, EntryRefusal::kNone, EntryRefusal::kNone,
                                             EntryRefusal::kNone, EntryRefusal::kNoEntriesLeft}));
  EXPECT_EQ(stored.entriesToday, 4);
  // The date moves on while the lock is still months away, so the count of 4 gives way to 1.
  EXPECT_EQ(DecideEntry(config, WholeTickets(5), true, stored, "06-15-2031"), EntryRefusal::kNone);
  EXPECT_EQ(stored.entriesToday, 1);
}

TEST(RaffleEntryRules, LockDateThatIsNotADateNamesTheLine) {
  PlayerRecord p = NewCaller();
  try {
    // The config holds the lock date as text, so a bad one comes to light here, and the error has
    // to name the file and line it belongs to.
    DecideEntry(Config("soon"), WholeTickets(5), false, p, kToday);
    FAIL() << "no error";
  } catch (const DataFileError& e) {
    EXPECT_EQ(e.file, "sysop.cfg");
    EXPECT_EQ(e.line, 5);
  }
}

TEST(RaffleEntryRules, AllowanceFromTheLastMatchingExtraLine) {
  // Names match without regard to case or quotes, and a blank before the number is accepted. Two
  // lines name John Doe, and the later one wins: 7, not 25.
  std::vector<ExtraAllowance> extra = ParseExtraFile("extra.dat", "\"john doe\",25\r\nMARY,3\r\nJohn Doe, 7\r\n");
  EXPECT_EQ(AllowanceFor(WholeTickets(10), extra, "JOHN DOE"), WholeTickets(7));
  EXPECT_EQ(AllowanceFor(WholeTickets(10), extra, "MARY"), WholeTickets(3));
  // The whole name has to match; JOHN alone keeps the general 10.
  EXPECT_EQ(AllowanceFor(WholeTickets(10), extra, "JOHN"), WholeTickets(10));
  EXPECT_EQ(AllowanceFor(WholeTickets(10), {}, "JOHN DOE"), WholeTickets(10));
  // An extra allowance replaces the general one instead of adding to it, so a listed 0 means no
  // tickets, not "not listed".
  EXPECT_EQ(AllowanceFor(WholeTickets(10), ParseExtraFile("extra.dat", "JOHN DOE,0\n"), "JOHN DOE"), 0);
}

TEST(RaffleEntryRules, ExtraFileMissingMeansNoAllowancesMalformedIsAnError) {
  TempDir dir(true);
  EXPECT_TRUE(ReadExtraAllowances().empty());
  WriteBytes(dir / "extra.dat", "BOB,5\r\n");
  EXPECT_EQ(ReadExtraAllowances(), (std::vector<ExtraAllowance>{{"BOB", WholeTickets(5)}}));
  WriteBytes(dir / "extra.dat", "BOB,5\r\nALICE,lots\r\n");
  // One bad line fails the whole read, although BOB's line before it is good.
  EXPECT_EQ(DataErrorOf([] { ReadExtraAllowances(); }), "extra.dat line 2: allowance \"lots\" is not a number");
}
