/*
 * Runs SaveVisit on real files in a temporary directory and compares tickleft.dat, players.dat and
 * sold.dat byte for byte afterwards. Round lays out the files, Visit builds the game as the caller
 * leaves it, and Record spells out the expected player record without the program's own encoder.
 * The cases show that a save adds the visit's tickets and entry to what the files hold at that
 * moment, not to what the visit saw on entry. The failure tests check that a stopped save leaves
 * the data files unchanged.
 */
#include "raffle/round_save.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/files.h"
#include "tests/data_errors.h"
#include "tests/temp_dir.h"

namespace {

constexpr const char* kEntryDay = "06-14-2031";

// A players.dat record written out by hand: name and date blank-padded, the tickets held
// times 10000 in 8 little-endian bytes, the entries in 4.
std::string Record(const std::string& name, const std::string& date, int64_t held, int32_t entries) {
  // A longer name is cut to 40 characters, so a record always comes to 40 + 10 + 8 + 4 = 62 bytes.
  std::string r = name.substr(0, 40);
  r.resize(40, ' ');
  std::string d = date;
  d.resize(10, ' ');
  r += d;
  // 3 tickets become 30000, or 0x7530, so the field starts with the bytes 30 75 and the other six
  // are zero.
  uint64_t h = static_cast<uint64_t>(held * 10000);
  for (int i = 0; i < 8; ++i) r += static_cast<char>((h >> (8 * i)) & 0xFF);
  uint32_t e = static_cast<uint32_t>(entries);
  for (int i = 0; i < 4; ++i) r += static_cast<char>((e >> (8 * i)) & 0xFF);
  return r;
}

// The round's files in a directory that is also the working directory, where SaveVisit finds them.
// A null `sold` leaves sold.dat out, while an empty string creates it empty.
struct Round {
  TempDir dir{true};
  explicit Round(const std::string& left = "250\r\n", const std::string& players = "", const char* sold = "") {
    WriteBytes(dir / "tickleft.dat", left);
    WriteBytes(dir / "players.dat", players);
    if (sold) WriteBytes(dir / "sold.dat", sold);
  }
  // A missing file reads as an empty string here, so a test that needs to tell the two apart asks
  // PathExists.
  std::string operator[](const std::string& file) const { return ReadBytes(dir / file); }
};

// A visit of JOHN DOE as the entry checks leave it, with `codes` taken.
RaffleGame Visit(std::vector<std::string> codes, int64_t heldAtEntry = 0, int32_t entriesAtEntry = 1,
                 const std::string& name = "JOHN DOE") {
  RaffleGame game;
  game.config.totalTickets = WholeTickets(300);
  game.config.ticketsPerPlayer = WholeTickets(10);
  game.player.name = name;
  game.player.lastDate = kEntryDay;
  game.player.entriesToday = entriesAtEntry;
  game.player.ticketsHeld = WholeTickets(heldAtEntry + static_cast<int64_t>(codes.size()));
  game.entryDate = kEntryDay;
  for (const std::string& c : codes) game.tickets.push_back({name, c});
  game.ticketIssued = !codes.empty();
  return game;
}

}  // namespace

TEST(RaffleRoundSave, NewCallerWithTwoTickets) {
  Round round("250\r\n", "", "\"MARY\",\"QQQQ1\"\r\n");
  SaveVisit(Visit({"ABCD123", "XYAB0"}), kEntryDay);
  EXPECT_EQ(round["players.dat"], Record("JOHN DOE", kEntryDay, 2, 1));
  EXPECT_EQ(round["tickleft.dat"], "248\r\n");
  EXPECT_EQ(round["sold.dat"], "\"MARY\",\"QQQQ1\"\r\n\"JOHN DOE\",\"ABCD123\"\r\n\"JOHN DOE\",\"XYAB0\"\r\n");
}

TEST(RaffleRoundSave, KnownCallerRewrittenInPlaceOthersUntouched) {
  std::string others = Record("MARY", "06-01-2031", 4, 1);
  Round round("100\r\n", others + Record("JOHN DOE", kEntryDay, 3, 1) + others);
  SaveVisit(Visit({"ABCD1"}, 3, 2), kEntryDay);
  EXPECT_EQ(round["players.dat"], others + Record("JOHN DOE", kEntryDay, 4, 2) + others);
  EXPECT_EQ(round["tickleft.dat"], "99\r\n");
}

TEST(RaffleRoundSave, NoTicketStillWritesRecordAndTicketsLeft) {
  // The stored record is a day old, so the entries go from 3 back to 1 while the 5 tickets held
  // stay.
  Round round("250\r\n", Record("JOHN DOE", "06-13-2031", 5, 3), nullptr);
  SaveVisit(Visit({}, 5, 1), kEntryDay);
  EXPECT_EQ(round["players.dat"], Record("JOHN DOE", kEntryDay, 5, 1));
  EXPECT_EQ(round["tickleft.dat"], "250\r\n");
  EXPECT_FALSE(PathExists(round.dir / "sold.dat"));
}

TEST(RaffleRoundSave, TicketsLeftAboveTheTotalAreLoweredToIt) {
  Round round("400\r\n");
  SaveVisit(Visit({"ABCD1"}), kEntryDay);
  // The 400 is first lowered to the total of 300, then the ticket sold is taken off.
  EXPECT_EQ(round["tickleft.dat"], "299\r\n");
}

// What other nodes saved meanwhile counts: tickets beyond what the round has left, or
// beyond the caller's allowance, are void; the first ones taken stand.
TEST(RaffleRoundSave, TicketsBeyondWhatIsLeftOrTheAllowanceAreVoid) {
  // The allowance is applied before the tickets left. In "both", 8 held out of 10 lets A and B
  // through and stops C; the one ticket left then goes to A, B counts as sold out, and 9 are held.
  struct Case {
    const char* what;
    const char* left;
    std::string players;  // the caller's record as another node left it
    std::vector<std::string> sold, soldOut, overAllowance;
    const char* leftAfter;
    int64_t heldAfter;
  } cases[] = {
      {"one left", "1\r\n", "", {"A"}, {"B", "C"}, {}, "0\r\n", 1},
      {"none left", "0\r\n", "", {}, {"A", "B", "C"}, {}, "0\r\n", 0},
      {"left below zero", "-4\r\n", "", {}, {"A", "B", "C"}, {}, "0\r\n", 0},
      {"held on another node", "250\r\n", Record("JOHN DOE", kEntryDay, 8, 1), {"A", "B"}, {}, {"C"}, "248\r\n", 10},
      {"allowance full", "250\r\n", Record("JOHN DOE", kEntryDay, 10, 1), {}, {}, {"A", "B", "C"}, "250\r\n", 10},
      {"both", "1\r\n", Record("JOHN DOE", kEntryDay, 8, 1), {"A"}, {"B"}, {"C"}, "0\r\n", 9},
  };
  for (const Case& c : cases) {
    Round round(c.left, c.players, "");
    SaveOutcome got = SaveVisit(Visit({"A", "B", "C"}), kEntryDay);
    auto codes = [](const std::vector<TicketLine>& tickets) {
      std::vector<std::string> out;
      for (const TicketLine& t : tickets) out.push_back(t.code);
      return out;
    };
    EXPECT_EQ(codes(got.sold), c.sold) << c.what;
    EXPECT_EQ(codes(got.soldOut), c.soldOut) << c.what;
    EXPECT_EQ(codes(got.overAllowance), c.overAllowance) << c.what;
    EXPECT_EQ(round["tickleft.dat"], c.leftAfter) << c.what;
    std::string sold;
    for (const std::string& code : c.sold) sold += "\"JOHN DOE\",\"" + code + "\"\r\n";
    EXPECT_EQ(round["sold.dat"], sold) << c.what;
    // The record is written even when no ticket stands. One already on file has its entry of the
    // day counted on from 1 to 2.
    EXPECT_EQ(round["players.dat"], Record("JOHN DOE", kEntryDay, c.heldAfter, c.players.empty() ? 1 : 2)) << c.what;
  }
}

// Another node saved the same caller and other tickets while this visit ran.
TEST(RaffleRoundSave, AppliesTheVisitToTheFilesAsTheyStandNow) {
  Round round("245\r\n", Record("MARY", kEntryDay, 1, 1) + Record("JOHN DOE", kEntryDay, 5, 2));
  // The visit came in with 3 tickets and 1 entry, but the file now says 5 and 2, so the save must
  // give 5 + 2 = 7 and 2 + 1 = 3. The visit's own totals would give 5 and 1.
  SaveVisit(Visit({"ABCD1", "ABCD2"}, 3, 1), kEntryDay);
  EXPECT_EQ(round["players.dat"], Record("MARY", kEntryDay, 1, 1) + Record("JOHN DOE", kEntryDay, 7, 3));
  EXPECT_EQ(round["tickleft.dat"], "243\r\n");
}

TEST(RaffleRoundSave, RecordGoneSinceTheEntryIsAppended) {
  Round round("300\r\n", Record("MARY", "06-13-2031", 0, 1));
  // The game says 7 tickets and 4 entries, but with no record to add to, only this visit's one
  // ticket and one entry are written.
  SaveVisit(Visit({"ABCD1"}, 6, 4), kEntryDay);
  EXPECT_EQ(round["players.dat"], Record("MARY", "06-13-2031", 0, 1) + Record("JOHN DOE", kEntryDay, 1, 1));
}

// The stored date is compared with the entry date, not with the day of the save: a record of 06-14
// gives 3 + 1 = 4 although the save is on 06-15. An older or blank date starts again at 1, and the
// record takes the save's date.
TEST(RaffleRoundSave, EntriesCountedOnOnlyFromARecordOfTheEntryDay) {
  struct Case {
    const char* storedDate;
    int32_t storedEntries;
    int32_t want;
  } cases[] = {
      {kEntryDay, 3, 4},
      {"06-13-2031", 3, 1},
      {"", 3, 1},
  };
  for (const Case& c : cases) {
    Round round("300\r\n", Record("JOHN DOE", c.storedDate, 0, c.storedEntries));
    SaveVisit(Visit({}), "06-15-2031");  // the save falls on the day after the entry
    EXPECT_EQ(round["players.dat"], Record("JOHN DOE", "06-15-2031", 0, c.want)) << c.storedDate;
  }
}

TEST(RaffleRoundSave, NameLongerThanTheFieldFindsItsOwnRecord) {
  std::string name(45, 'N');
  Round round("300\r\n");
  SaveVisit(Visit({"A1"}, 0, 1, name), kEntryDay);
  // The second save has to look for the name as cut to the field; comparing all 45 characters
  // would find nothing and append a second record.
  SaveVisit(Visit({"A2"}, 0, 1, name), kEntryDay);
  EXPECT_EQ(round["players.dat"], Record(name, kEntryDay, 2, 2));
}

TEST(RaffleRoundSave, MissingPlayersFileIsCreated) {
  TempDir dir(true);
  WriteBytes(dir / "tickleft.dat", "10\r\n");
  SaveVisit(Visit({"A1"}), kEntryDay);
  EXPECT_EQ(ReadBytes(dir / "players.dat"), Record("JOHN DOE", kEntryDay, 1, 1));
}

TEST(RaffleRoundSave, UnreadableTicketsLeftWritesNothing) {
  std::string players = Record("JOHN DOE", kEntryDay, 3, 1);
  for (const char* left : std::initializer_list<const char*>{"lots\r\n", "", nullptr}) {
    Round round(left ? left : "", players, "\"MARY\",\"QQQQ1\"\r\n");
    // Round always writes the file, so the missing case removes it again.
    if (!left) std::remove((round.dir / "tickleft.dat").c_str());
    std::string error = DataErrorOf([] { SaveVisit(Visit({"ABCD1"}, 3, 2), kEntryDay); });
    EXPECT_NE(error, "no error");
    EXPECT_EQ(error.rfind("tickleft.dat", 0), 0u) << error;
    EXPECT_EQ(round["players.dat"], players);
    EXPECT_EQ(round["sold.dat"], "\"MARY\",\"QQQQ1\"\r\n");
  }
}

TEST(RaffleRoundSave, SoldFileThatCannotGrowLeavesEveryFileAsItWas) {
  std::string players = Record("JOHN DOE", kEntryDay, 3, 1);
  std::string sold;
  // Ten lines of 16 bytes and thirty of 17 make 670, and the visit's ticket line would need 20
  // more.
  for (int i = 0; i < 40; ++i) sold += "\"MARY\",\"QQQQ" + std::to_string(i) + "\"\r\n";
  Round round("250\r\n", players, sold.c_str());
  // In a child whose files may not grow past sold.dat's length (more than the journal of
  // the save): the tickets cannot be appended, and neither the record nor the tickets left
  // may change without them.
  pid_t child = ::fork();
  // The child has to end in _exit. If it ran on, it would go through the later checks and remove
  // the directory that the parent still has to look at.
  if (child == 0) {
    struct rlimit rl = {sold.size(), sold.size()};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    std::string error = DataErrorOf([] { SaveVisit(Visit({"ABCD1"}, 3, 1), kEntryDay); });
    ::_exit(error == "sold.dat: cannot append: File too large" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Writing past the limit raises SIGXFSZ, which by default kills the process, so an ordinary exit
  // shows that the save got an error back instead.
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(round["players.dat"], players);
  EXPECT_EQ(round["tickleft.dat"], "250\r\n");
  EXPECT_EQ(round["sold.dat"], sold);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(round.dir.path), {}), 4);  // and raffle.lck: no temporary file
}

// A sold.dat whose last ticket lost its line end gets it back before the visit's tickets;
// one whose last line was cut short in a ticket stops the save with every file as it was.
TEST(RaffleRoundSave, TheEndOfSoldDatIsLookedAtFirst) {
  {
    Round round("250\r\n", "", "\"MARY\",\"QQQQ1\"\r\n\"CY\",\"CCCC9\"");
    SaveVisit(Visit({"ABCD123"}), kEntryDay);
    EXPECT_EQ(round["sold.dat"], "\"MARY\",\"QQQQ1\"\r\n\"CY\",\"CCCC9\"\r\n\"JOHN DOE\",\"ABCD123\"\r\n");
    EXPECT_EQ(round["tickleft.dat"], "249\r\n");
  }
  // Here the code has no closing quote, so part of it may be lost and a line end alone would not
  // make the ticket whole.
  Round round("250\r\n", "", "\"MARY\",\"QQQQ1\"\r\n\"CY\",\"CCC");
  try {
    SaveVisit(Visit({"ABCD123"}), kEntryDay);
    ADD_FAILURE() << "saved";
  } catch (const DataFileError& e) {
    EXPECT_STREQ(e.what(),
                 "sold.dat line 2: the last line, without its line end, is cut short: ticket code without its "
                 "closing quote");
  }
  EXPECT_EQ(round["sold.dat"], "\"MARY\",\"QQQQ1\"\r\n\"CY\",\"CCC");
  EXPECT_EQ(round["players.dat"], "");
  EXPECT_EQ(round["tickleft.dat"], "250\r\n");
  EXPECT_FALSE(PathExists(round.dir / "raffle.jnl"));
}
