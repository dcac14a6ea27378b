/*
 * Checks the fixed 62-byte player records: their encoding, access by record number starting at 1,
 * the search by name, and staging through FileChanges until the commit. The first tests pin the
 * encoding to literal bytes, and the later ones use EncodePlayerRecord to build the file contents
 * they expect. The number of whole records in the file decides which record numbers may be read or
 * written.
 */
#include "common/players_file.h"

#include <gtest/gtest.h>

#include "tests/data_errors.h"
#include "tests/temp_dir.h"

namespace {

// Takes ints because values such as 0xFF would be a narrowing error in a list of signed chars;
// each one is cut to a single byte here.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// The date is ten characters long and fills its field exactly, so test records differ only in
// name, tickets and entries.
PlayerRecord Player(const std::string& name, TicketCount held = 0, int32_t entries = 1) {
  PlayerRecord r;
  r.name = name;
  r.lastDate = "01-02-2026";
  r.ticketsHeld = held;
  r.entriesToday = entries;
  return r;
}

}  // namespace

TEST(PlayersFile, RecordBytesExact) {
  PlayerRecord r = Player("JOHN DOE", WholeTickets(3), 2);  // 30000 = 0x7530
  // The name is padded with blanks to 40 bytes, the date follows at 40, the tickets at 50 as eight
  // bytes and the entries at 58 as four, 62 in all. The low byte comes first, so 0x7530 is stored
  // as 0x30, 0x75.
  std::string want = "JOHN DOE" + std::string(32, ' ') + "01-02-2026" + Bytes({0x30, 0x75, 0, 0, 0, 0, 0, 0}) +
                     Bytes({2, 0, 0, 0});
  EXPECT_EQ(EncodePlayerRecord(r), want);
  EXPECT_EQ(DecodePlayerRecord(want), r);
}

TEST(PlayersFile, NegativeValuesAreTwosComplementLittleEndian) {
  PlayerRecord r = Player("X", -1, -2);
  std::string bytes = EncodePlayerRecord(r);
  // Offset 50 skips the name and the date. The count -1 is eight bytes of 0xFF; the entries -2 are
  // 0xFFFFFFFE, so 0xFE comes first.
  EXPECT_EQ(bytes.substr(50), Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(DecodePlayerRecord(bytes), r);
}

TEST(PlayersFile, FortyCharacterNameFillsTheFieldLongerIsCut) {
  std::string forty(40, 'A');
  std::string bytes = EncodePlayerRecord(Player(forty));
  ASSERT_EQ(bytes.size(), 62u);
  EXPECT_EQ(bytes.substr(0, 40), forty);
  EXPECT_EQ(bytes.substr(40, 10), "01-02-2026");

  std::string longer = forty + "BCDEF";
  // The five extra characters must be dropped and not run on into the date at offset 40.
  EXPECT_EQ(EncodePlayerRecord(Player(longer)), bytes);
  EXPECT_EQ(DecodePlayerRecord(bytes).name, forty);
}

TEST(PlayersFile, OpenCreatesAnEmptyFile) {
  TempDir dir;
  std::string file = dir / "players.dat";
  // Counting takes a missing file as zero records and must not create it; opening does create it.
  EXPECT_EQ(PlayerRecordCount(file), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(OpenPlayersFile(file), 0);
  EXPECT_EQ(ReadBytes(file), "");
}

TEST(PlayersFile, WriteAppendsAndRewritesByRecordNumber) {
  TempDir dir;
  std::string file = dir / "players.dat";
  WritePlayerRecord(1, Player("ALICE"), file);
  WritePlayerRecord(2, Player("BOB", WholeTickets(2)), file);
  // Record 1 exists by now, so its 62 bytes are rewritten in place and record 2 stays as it is.
  WritePlayerRecord(1, Player("ALICE", WholeTickets(5), 3), file);
  EXPECT_EQ(PlayerRecordCount(file), 2);
  EXPECT_EQ(ReadBytes(file), EncodePlayerRecord(Player("ALICE", WholeTickets(5), 3)) +
                                 EncodePlayerRecord(Player("BOB", WholeTickets(2))));
  EXPECT_EQ(ReadPlayerRecord(2, file), Player("BOB", WholeTickets(2)));
}

TEST(PlayersFile, PartialTrailingRecordIsNotCountedAndIsWrittenOver) {
  TempDir dir;
  std::string file = dir / "players.dat";
  std::string first = EncodePlayerRecord(Player("ALICE"));
  // 62 + 30 = 92 bytes hold one whole record, so the count is 1 and the next record to append is
  // number 2.
  WriteBytes(file, first + std::string(30, 'z'));
  EXPECT_EQ(PlayerRecordCount(file), 1);
  EXPECT_EQ(OpenPlayersFile(file), 1);
  // Record 2 starts at offset 62, where the stray bytes begin, and its 62 bytes cover all 30 of
  // them.
  WritePlayerRecord(2, Player("BOB"), file);
  EXPECT_EQ(ReadBytes(file), first + EncodePlayerRecord(Player("BOB")));
}

TEST(PlayersFile, RecordNumbersOutsideTheFileAreErrors) {
  TempDir dir;
  std::string file = dir / "players.dat";
  WritePlayerRecord(1, Player("ALICE"), file);
  // A write may go one past the count, which appends; with one record that is number 2, and number
  // 3 would leave a gap. A read must stay within 1 to the count.
  EXPECT_EQ(DataErrorOf([&] { WritePlayerRecord(3, Player("BOB"), file); }),
            file + ": record 3 cannot be written (the file holds 1 records)");
  EXPECT_EQ(DataErrorOf([&] { ReadPlayerRecord(2, file); }), file + ": record 2 does not exist (the file holds 1 records)");
  EXPECT_EQ(DataErrorOf([&] { ReadPlayerRecord(0, file); }), file + ": record 0 does not exist (the file holds 1 records)");
}

TEST(PlayersFile, FindTakesTheFirstRecordWhoseNameMatches) {
  TempDir dir;
  std::string file = dir / "players.dat";
  PlayerRecord found;
  // Record numbers start at 1, so 0 is free to mean that no record was found.
  EXPECT_EQ(FindPlayerRecord("BOB", found, file), 0);  // no file yet
  std::string longName(45, 'L');
  WritePlayerRecord(1, Player("ALICE"), file);
  WritePlayerRecord(2, Player("BOB", WholeTickets(1)), file);
  WritePlayerRecord(3, Player("BOB", WholeTickets(9)), file);
  WritePlayerRecord(4, Player(longName), file);
  EXPECT_EQ(FindPlayerRecord("BOB", found, file), 2);
  EXPECT_EQ(found.ticketsHeld, WholeTickets(1));
  EXPECT_EQ(FindPlayerRecord("BO", found, file), 0);
  EXPECT_EQ(FindPlayerRecord("BOB ", found, file), 2);  // stored as BOB, so found as BOB
  // a name is found by its stored form, cut to 40
  EXPECT_EQ(FindPlayerRecord(longName, found, file), 4);
  EXPECT_EQ(FindPlayerRecord(longName.substr(0, 40), found, file), 4);
  // 39 letters would be stored with a blank in the last place, so they differ from the 40 letters
  // of record 4.
  EXPECT_EQ(FindPlayerRecord(longName.substr(0, 39), found, file), 0);
}

TEST(PlayersFile, StagedRecordTakesEffectAtTheCommitOnly) {
  TempDir dir;
  std::string file = dir / "players.dat";
  std::string alice = EncodePlayerRecord(Player("ALICE"));
  WriteBytes(file, alice + std::string(30, 'z'));  // a partial record at the end
  {
    FileChanges changes;
    StagePlayerRecord(changes, 2, Player("BOB", WholeTickets(2)), file);
    StagePlayerRecord(changes, 1, Player("ALICE", WholeTickets(5), 3), file);  // the later one wins
    EXPECT_EQ(ReadBytes(file), alice + std::string(30, 'z'));
    // The limit comes from the file on disk, which still holds one whole record; the staged record
    // 2 does not make number 3 the next one to append.
    EXPECT_EQ(DataErrorOf([&] { StagePlayerRecord(changes, 3, Player("CY"), file); }),
              file + ": record 3 cannot be written (the file holds 1 records)");
    CommitFileChanges(changes);
  }
  // BOB is absent and the stray bytes are back: the second staging for this file started again
  // from the bytes on disk and took the place of the first, instead of adding to it.
  EXPECT_EQ(ReadBytes(file), EncodePlayerRecord(Player("ALICE", WholeTickets(5), 3)) + std::string(30, 'z'));
  {
    FileChanges changes;
    StagePlayerRecord(changes, 2, Player("BOB"), file);
    StagePlayerRecord(changes, 1, Player("DEE"), dir / "new.dat");  // a missing file starts empty
    CommitFileChanges(changes);
  }
  // Record 2 goes through this time because the other staged record belongs to a different file.
  EXPECT_EQ(ReadBytes(file), EncodePlayerRecord(Player("ALICE", WholeTickets(5), 3)) + EncodePlayerRecord(Player("BOB")));
  EXPECT_EQ(ReadBytes(dir / "new.dat"), EncodePlayerRecord(Player("DEE")));
}
