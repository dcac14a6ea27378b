#include "common/round_commit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/data_file.h"
#include "common/round_lock.h"
#include "platform/boot.h"
#include "platform/files.h"
#include "tests/data_errors.h"
#include "tests/temp_dir.h"

namespace {

// Names with a leading dot are listed too, so a forgotten .winner.dat.new or raffle.jnl makes the
// comparison fail.
std::set<std::string> Entries(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.insert(e.path().filename());
  return names;
}

// A round of three files and the change a save of one ticket makes to it.
struct Round {
  // Has to be the working directory as well, since the steps and the journal use bare file names.
  TempDir dir{true};
  Round() {
    WriteBytes(dir / "sold.dat", "\"ANN\",\"AAAA1\"\r\n");
    WriteBytes(dir / "players.dat", std::string(62, 'a') + std::string(62, 'b'));
    WriteBytes(dir / "tickleft.dat", "250\r\n");
    WriteBytes(dir / "winner.dat", "old winners\r\n");
  }
  std::string operator[](const std::string& file) const { return ReadBytes(dir / file); }
};

RoundChange SaveOfOneTicket() {
  RoundChange change;
  // Offset 15 is the length of ANN's line with its CR LF, so BOB's line is appended.
  change.steps.push_back(WriteStep("sold.dat", 15, "\"BOB\",\"BBBB2\"\r\n", true));
  // Not cut after the write, because other records may follow the one being rewritten.
  change.steps.push_back(WriteStep("players.dat", 62, std::string(62, 'B'), false));
  // Cut after the write: the three new bytes replace only part of the five old ones, and without
  // the cut a second CR LF would remain.
  change.steps.push_back(WriteStep("tickleft.dat", 0, "9\r\n", true));
  return change;
}

// Leaves winner.dat to the caller, because the steps of SaveOfOneTicket do not touch it.
void ExpectNew(const Round& r) {
  EXPECT_EQ(r["sold.dat"], "\"ANN\",\"AAAA1\"\r\n\"BOB\",\"BBBB2\"\r\n");
  EXPECT_EQ(r["players.dat"], std::string(62, 'a') + std::string(62, 'B'));
  EXPECT_EQ(r["tickleft.dat"], "9\r\n");
}

void ExpectOld(const Round& r) {
  EXPECT_EQ(r["sold.dat"], "\"ANN\",\"AAAA1\"\r\n");
  EXPECT_EQ(r["players.dat"], std::string(62, 'a') + std::string(62, 'b'));
  EXPECT_EQ(r["tickleft.dat"], "250\r\n");
  EXPECT_EQ(r["winner.dat"], "old winners\r\n");
}

const std::set<std::string> kRoundFiles = {"players.dat", "sold.dat", "tickleft.dat", "winner.dat"};

}  // namespace

TEST(RoundCommit, CommitAppliesEveryStepAndLeavesNoJournal) {
  Round r;
  RoundChange change = SaveOfOneTicket();
  FileChanges staged;
  StageRoundReplace(change, staged, "winner.dat", "new winners\r\n");
  StageRoundEmpty(change, "tempwin.dat");  // missing: comes into being empty
  CommitRoundChange(change, staged);
  ExpectNew(r);
  EXPECT_EQ(r["winner.dat"], "new winners\r\n");
  EXPECT_EQ(r["tempwin.dat"], "");
  std::set<std::string> want = kRoundFiles;
  want.insert("tempwin.dat");
  EXPECT_EQ(Entries(r.dir), want);
}

// A holder killed after its journal was complete: the next holder finishes the change,
// from any point of it (each step done again gives the same files).
TEST(RoundCommit, ACompleteJournalLeftBehindIsFinishedWhereverItStopped) {
  // The values 0 to 3 count the writes already made; 4 means the rename was made as well.
  for (size_t done = 0; done <= 4; ++done) {
    Round r;
    WriteBytes(r.dir / ".winner.dat.new", "new winners\r\n");
    RoundChange change = SaveOfOneTicket();
    change.steps.push_back(RenameStep(ReplacementTempPath("winner.dat", kStagedSuffix), ReplacementTarget("winner.dat")));
    WriteBytes(r.dir / "raffle.jnl", JournalText(change));
    // The steps the stopped holder had already made (the first half of the next one too).
    for (size_t i = 0; i < done && i < 3; ++i) {
      const JournalStep& s = change.steps[i];
      WriteAtSynced(s.path, s.offset, s.bytes, s.cutAfter, "write");
    }
    // The staged file is gone after this, so doing the rename step again must accept a missing
    // source.
    if (done == 4) RenameSynced(r.dir / ".winner.dat.new", r.dir / "winner.dat");
    FinishLeftRoundChange();
    ExpectNew(r);
    EXPECT_EQ(r["winner.dat"], "new winners\r\n") << done;
    EXPECT_EQ(Entries(r.dir), kRoundFiles) << done;
    FinishLeftRoundChange();  // nothing left to do
    ExpectNew(r);
  }
}

TEST(RoundCommit, AJournalCutShortIsDroppedWithItsStagedFiles) {
  Round r;
  std::string whole = JournalText(SaveOfOneTicket());
  // Cuts to nothing, inside the 15-byte header line, in the middle, and just before the last line
  // end.
  for (size_t n : {size_t{0}, size_t{10}, whole.size() / 2, whole.size() - 1}) {
    WriteBytes(r.dir / "raffle.jnl", whole.substr(0, n));
    // Staged files without a complete journal belong to a change that never took effect, so they
    // are removed and not renamed into place.
    WriteBytes(r.dir / ".winner.dat.new", "half a draw");
    WriteBytes(r.dir / ".tickleft.dat.new", "half a reset");
    FinishLeftRoundChange();
    ExpectOld(r);
    EXPECT_EQ(Entries(r.dir), kRoundFiles) << n;
  }
}

TEST(RoundCommit, TakingTheLockFinishesWhatWasLeft) {
  Round r;
  WriteBytes(r.dir / "raffle.jnl", JournalText(SaveOfOneTicket()));
  {
    // The change is finished while the lock is being taken, so the holder never sees the old
    // files.
    RoundLockHeld held;
    ExpectNew(r);
  }
  std::set<std::string> want = kRoundFiles;
  // The lock file itself stays behind after the release.
  want.insert("raffle.lck");
  EXPECT_EQ(Entries(r.dir), want);
}

// Whoever can write raffle.jnl must not reach other files through it: such a journal is
// dropped unapplied and told once.
TEST(RoundCommit, AJournalReachingBeyondTheRoundIsDroppedUnapplied) {
  struct Case {
    const char* what;
    JournalStep step;
    const char* told;
  } cases[] = {
      {"write elsewhere", WriteStep("../elsewhere", 0, "x", true), "a write to ../elsewhere"},
      {"write by path", WriteStep("sub/sold.dat", 0, "x", true), "a write to sub/sold.dat"},
      {"cut elsewhere", CutStep("/tmp/elsewhere", 0), "a cut of /tmp/elsewhere"},
      {"rename from a file not staged", RenameStep("sold.dat", "winner.dat"), "a rename of sold.dat over winner.dat"},
      {"rename by absolute path", RenameStep("/tmp/.x.new", "/tmp/x"), "a rename of /tmp/.x.new over /tmp/x"},
      {"rename through ..", RenameStep("../.x.new", "../x"), "a rename of ../.x.new over ../x"},
      {"rename in a folder", RenameStep("sub/.winner.dat.new", "sub/winner.dat"),
       "a rename of sub/.winner.dat.new over sub/winner.dat"},
  };
  for (const Case& c : cases) {
    Round r;
    RoundChange change = SaveOfOneTicket();
    change.steps.push_back(c.step);
    WriteBytes(r.dir / "raffle.jnl", JournalText(change));
    EXPECT_EQ(DataErrorOf([] { FinishLeftRoundChange(); }),
              std::string("raffle.jnl: dropped unapplied: ") + c.told + " is not a change of the round's own files")
        << c.what;
    FinishLeftRoundChange();  // told once: the journal is gone
    ExpectOld(r);
    EXPECT_EQ(Entries(r.dir), kRoundFiles) << c.what;
  }
}

// A step naming a round's file that a link stands in for is refused as it is applied: the
// journal stays, and nothing the link names is touched.
TEST(RoundCommit, AJournalStepMeetsNoLinkInTheRoundFilesPlace) {
  struct Case {
    const char* what;
    JournalStep step;
    const char* file;
    const char* action;
  } cases[] = {
      {"write", WriteStep("tickleft.dat", 0, "* * * * * root x\n", true), "tickleft.dat", "get the length"},
      {"cut", CutStep("sold.dat", 0), "sold.dat", "empty"},
      {"rename", RenameStep(".winner.dat.new", "winner.dat"), ".winner.dat.new", ""},
  };
  for (const Case& c : cases) {
    TempDir outside;
    WriteBytes(outside / "precious", "root's own");
    Round r;
    std::filesystem::remove(r.dir / c.file);
    std::filesystem::create_symlink(outside / (c.step.kind == JournalStep::kWrite ? "cron-job" : "precious"),
                                    r.dir / c.file);
    RoundChange change;
    change.steps.push_back(c.step);
    WriteBytes(r.dir / "raffle.jnl", JournalText(change));
    std::string told = DataErrorOf([] { FinishLeftRoundChange(); });
    if (c.step.kind == JournalStep::kRename) {
      // The link is the staged file: put in place as a link, it names nothing it may follow.
      EXPECT_EQ(told, "no error") << c.what;
      EXPECT_TRUE(std::filesystem::is_symlink(r.dir / "winner.dat"));
      EXPECT_EQ(DataErrorOf([] { ReadDataFile("winner.dat"); }),
                "winner.dat: cannot open for reading: it is a symbolic link, not a plain file of the door directory");
    } else {
      EXPECT_EQ(told, std::string(c.file) + ": cannot " + c.action +
                          ": it is a symbolic link, not a plain file of the door directory")
          << c.what;
      EXPECT_TRUE(std::filesystem::exists(r.dir / "raffle.jnl")) << c.what;
    }
    EXPECT_EQ(ReadBytes(outside / "precious"), "root's own") << c.what;
    EXPECT_EQ(Entries(outside), std::set<std::string>{"precious"}) << c.what;
  }
}

TEST(RoundCommit, AWriteThatCannotBeMadeUndoesTheOthers) {
  Round r;
  // Files may not grow past 400 bytes (more than the journal): the record, an append to
  // a players.dat of 6 records, cannot be written.
  std::string players = std::string(62, 'a') + std::string(62, 'b') + std::string(62 * 4, 'c');
  WriteBytes(r.dir / "players.dat", players);
  RoundChange change;
  change.steps.push_back(WriteStep("sold.dat", 15, "\"BOB\",\"BBBB2\"\r\n", true));
  change.steps.push_back(WriteStep("tickleft.dat", 0, "9\r\n", true));
  // The append would end at 372 + 62 = 434. The first 28 bytes may still fit under the limit, so
  // undoing has to restore the old length too.
  change.steps.push_back(WriteStep("players.dat", 372, std::string(62, 'C'), false));
  // Stands after the step that fails, so winner.dat must come out unchanged.
  change.steps.push_back(CutStep("winner.dat", 0));
  pid_t child = ::fork();
  if (child == 0) {
    // Sets the hard limit as well, which an ordinary process cannot raise again; the child takes
    // it so that the parent can go on writing files.
    struct rlimit rl = {400, 400};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    FileChanges staged;
    // The child compares the message itself and answers by its exit status, since a failed
    // expectation in a forked process would not reach the parent.
    std::string error = DataErrorOf([&] { CommitRoundChange(change, staged); });
    ::_exit(error == "players.dat: cannot write: File too large" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(r["players.dat"], players);
  // Back to the two records that ExpectOld compares with; the undone append was already checked on
  // the six.
  WriteBytes(r.dir / "players.dat", std::string(62, 'a') + std::string(62, 'b'));
  ExpectOld(r);
  EXPECT_EQ(Entries(r.dir), kRoundFiles);
}

// -- the log of saves ---------------------------------------------------------------------

namespace {

RoundChange SecondSave() {
  RoundChange change;
  change.steps.push_back(WriteStep("sold.dat", 30, "\"CY\",\"CCCC3\"\r\n", true));
  change.steps.push_back(WriteStep("players.dat", 124, std::string(62, 'C'), false));
  change.steps.push_back(WriteStep("tickleft.dat", 0, "8\r\n", true));
  return change;
}

void ExpectBothSaves(const Round& r) {
  EXPECT_EQ(r["sold.dat"], "\"ANN\",\"AAAA1\"\r\n\"BOB\",\"BBBB2\"\r\n\"CY\",\"CCCC3\"\r\n");
  EXPECT_EQ(r["players.dat"], std::string(62, 'a') + std::string(62, 'B') + std::string(62, 'C'));
  EXPECT_EQ(r["tickleft.dat"], "8\r\n");
}

// The generation of the journal's records, as the first log line gives it.
std::string GenerationOf(const std::string& journal) {
  size_t at = journal.find("\nlog ");
  return at == std::string::npos ? "" : journal.substr(at + 5, 16);
}

void Make(const RoundChange& change, size_t steps) {
  for (size_t i = 0; i < steps && i < change.steps.size(); ++i) {
    const JournalStep& s = change.steps[i];
    WriteAtSynced(s.path, s.offset, s.bytes, s.cutAfter, "write");
  }
}

}  // namespace

TEST(RoundCommit, ASaveIsAppendedToTheJournalMadeAndMarkedDone) {
  Round r;
  FileChanges staged;
  {
    RoundLockHeld held;
    CommitRoundChange(SaveOfOneTicket(), staged);
  }
  ExpectNew(r);
  const std::string one = r["raffle.jnl"];
  const std::string generation = GenerationOf(one);
  ASSERT_EQ(generation.size(), 16u);
  const JournalTag tag{generation, BootId()};
  EXPECT_EQ(one, JournalText(SaveOfOneTicket(), tag) + "done\n");
  {
    RoundLockHeld held;  // a journal of changes made is left as it is
    CommitRoundChange(SecondSave(), staged);
  }
  ExpectBothSaves(r);
  EXPECT_EQ(r["raffle.jnl"], one + JournalText(SecondSave(), tag) + "done\n");
}

// A kill in the middle of a save, after its record was synced: in the same boot every
// earlier record is made, and the next holder makes the last one again from wherever it
// stopped, syncs the files and removes the journal.
TEST(RoundCommit, ASaveStoppedInTheMiddleIsMadeWholeInTheSameBoot) {
  for (size_t done = 0; done <= 3; ++done) {
    Round r;
    const JournalTag tag{"00000000000000aa", BootId()};
    Make(SaveOfOneTicket(), 3);
    Make(SecondSave(), done);
    WriteBytes(r.dir / "raffle.jnl", JournalText(SaveOfOneTicket(), tag) + "done\n" + JournalText(SecondSave(), tag));
    { RoundLockHeld held; }
    ExpectBothSaves(r);
    std::set<std::string> want = kRoundFiles;
    want.insert("raffle.lck");
    EXPECT_EQ(Entries(r.dir), want) << done;
  }
}

// A record cut short behind the records made: its save never began, and it is cut off.
TEST(RoundCommit, ARecordCutShortBehindTheSavesMadeIsCutOff) {
  Round r;
  const JournalTag tag{"00000000000000aa", BootId()};
  Make(SaveOfOneTicket(), 3);
  const std::string made = JournalText(SaveOfOneTicket(), tag) + "done\n";
  const std::string second = JournalText(SecondSave(), tag);
  for (size_t n : {size_t{1}, second.size() / 2, second.size() - 1}) {
    WriteBytes(r.dir / "raffle.jnl", made + second.substr(0, n));
    { RoundLockHeld held; }
    ExpectNew(r);
    EXPECT_EQ(r["raffle.jnl"], made) << n;
  }
}

// After a power cut (another boot id in the journal) any write not synced may be lost:
// every record is made again, in order, whatever of them reached the disk.
TEST(RoundCommit, AfterAPowerCutEveryRecordIsMadeAgain) {
  const JournalTag before{"00000000000000aa", "11111111-2222-3333-4444-555555555555"};
  struct Case {
    const char* what;
    size_t first, second;  // steps of each save that reached the disk
  } cases[] = {{"none", 0, 0}, {"all", 3, 3}, {"the first", 3, 0}, {"half of each", 1, 2}, {"the second", 0, 3}};
  for (const Case& c : cases) {
    Round r;
    Make(SaveOfOneTicket(), c.first);
    Make(SecondSave(), c.second);
    WriteBytes(r.dir / "raffle.jnl",
               JournalText(SaveOfOneTicket(), before) + "done\n" + JournalText(SecondSave(), before) + "done\n");
    { RoundLockHeld held; }
    ExpectBothSaves(r);
    EXPECT_FALSE(PathExists(r.dir / "raffle.jnl")) << c.what;
  }
}

// The checkpoint: a journal past its bound has its files synced and starts again with the
// next save's record, under a new generation.
TEST(RoundCommit, AJournalPastItsBoundStartsAgain) {
  Round r;
  const JournalTag tag{"00000000000000aa", BootId()};
  Make(SaveOfOneTicket(), 3);
  std::string log;
  while (log.size() < 40 * 1024) log += JournalText(SaveOfOneTicket(), tag) + "done\n";
  WriteBytes(r.dir / "raffle.jnl", log);
  FileChanges staged;
  {
    RoundLockHeld held;
    CommitRoundChange(SecondSave(), staged);
  }
  ExpectBothSaves(r);
  EXPECT_EQ(r["raffle.jnl"], JournalText(SecondSave(), {"00000000000000ab", BootId()}) + "done\n");
}

// A change that replaces files after saves: it stands alone in the journal, which is gone
// once it is made, the saves' files synced before.
TEST(RoundCommit, AChangeThatReplacesFilesFollowsTheSaves) {
  Round r;
  FileChanges staged;
  {
    RoundLockHeld held;
    CommitRoundChange(SaveOfOneTicket(), staged);
    RoundChange draw;
    StageRoundReplace(draw, staged, "winner.dat", "new winners\r\n");
    draw.steps.push_back(CutStep("sold.dat", 0));
    CommitRoundChange(draw, staged);
  }
  EXPECT_EQ(r["winner.dat"], "new winners\r\n");
  EXPECT_EQ(r["sold.dat"], "");
  EXPECT_EQ(r["players.dat"], std::string(62, 'a') + std::string(62, 'B'));
  std::set<std::string> want = kRoundFiles;
  want.insert("raffle.lck");
  EXPECT_EQ(Entries(r.dir), want);
}

// A save whose write fails (the file-size limit) after its record was synced: every file
// as it was, and the journal holds the earlier saves and nothing of this one.
TEST(RoundCommit, ASaveThatCannotBeMadeLeavesTheJournalAsItWas) {
  Round r;
  FileChanges staged;
  CommitRoundChange(SaveOfOneTicket(), staged);
  const std::string journal = r["raffle.jnl"];
  RoundChange big;
  big.steps.push_back(WriteStep("tickleft.dat", 0, "7\r\n", true));
  big.steps.push_back(WriteStep("players.dat", 62 * 40, std::string(62, 'D'), false));
  pid_t child = ::fork();
  if (child == 0) {
    struct rlimit rl = {2000, 2000};  // more than the journal, less than the record's place
    ::setrlimit(RLIMIT_FSIZE, &rl);
    FileChanges none;
    std::string error = DataErrorOf([&] { CommitRoundChange(big, none); });
    ::_exit(error == "players.dat: cannot write: File too large" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectNew(r);
  EXPECT_EQ(r["raffle.jnl"], journal);
}

// A record of this boot marked done was made: nothing of it is made again, whatever it
// names (a record to be made is checked, as any journal).
TEST(RoundCommit, OnlyTheRecordsToBeMadeAreCheckedForStraySteps) {
  const JournalTag tag{"00000000000000aa", BootId()};
  RoundChange stray;
  stray.steps.push_back(WriteStep("../elsewhere", 0, "x", true));
  Round r;
  WriteBytes(r.dir / "raffle.jnl", JournalText(stray, tag) + "done\n");
  EXPECT_EQ(DataErrorOf([] { FinishLeftRoundChange(); }), "no error");
  EXPECT_FALSE(PathExists(r.dir / "../elsewhere"));
  WriteBytes(r.dir / "raffle.jnl", JournalText(stray, tag));
  EXPECT_EQ(DataErrorOf([] { FinishLeftRoundChange(); }),
            "raffle.jnl: dropped unapplied: a write to ../elsewhere is not a change of the round's own files");
  ExpectOld(r);
  EXPECT_EQ(Entries(r.dir), kRoundFiles);
}
