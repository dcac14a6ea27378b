/*
 * Runs ReadDropFile and WriteDropFile on real files in a scratch directory, and compares the
 * record read and the bytes left on disk with fixtures. A table of FormatFixture rows drives the
 * round trip: files are copied in, read into a CallerRecord, altered by the row's change function
 * and written back. The DropFiles class pins the clock and clears PCBDAT before a test runs, so a
 * result depends neither on the time of day nor on the shell. Failures are checked in this process
 * through ExpectError, or in a child through RunTrapChild where the reader is expected to end the
 * whole program.
 */
#include "dropfiles/drop_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "common/text.h"
#include "dropfiles/drop_formats.h"
#include "lintel/errors/error_trap.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "tests/caller_record_dump.h"
#include "tests/drop_fixture.h"
#include "tests/fake_clock.h"

namespace {

// The moment at which both this process and the trap children run. Some readers take the logon
// time from the clock, and a fixed time lets that value stand in a record fixture.
const ClockTime kNoon{1993, 12, 22, 12, 34, 0};

// Googletest builds a new object of this class for a test, so tests share no files. The clock and
// PCBDAT belong to the whole process and have to be reset by hand.
class DropFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFakeClock(kNoon);
    // A PCBDAT inherited from the shell would send the PCBoard reader to a file outside the
    // scratch directory.
    unsetenv("PCBDAT");
  }
  void TearDown() override {
    ClearFakeClock();
    // Cleared again because a test may have set it, and the value would outlive the scratch
    // directory it points into.
    unsetenv("PCBDAT");
  }

  // The names in the directory, sorted.
  std::vector<std::string> Names() const {
    // Directory iteration has no defined order, so the names are sorted before they are compared
    // with a list.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The PCBoard set as a BBS leaves it: PCBOARD.SYS, PCBOARD.DAT naming the user file,
  // and the user file.
  void PcboardSet(int datLines = 119) {
    dir.Copy("pcboard.sys", "PCBOARD.SYS");
    dir.Copy("users", "USERS");
    std::vector<std::string> lines(datLines, "x");
    if (datLines >= 29) lines[28] = dir / "USERS";
    WriteBytes(dir / "PCBOARD.DAT", CrLf(lines));
  }

  // Destroyed after TearDown, which removes the directory even when an assertion has failed.
  ScratchDir dir;
};

// One call of a format, from the files the BBS leaves to the files the door writes back.
struct FormatFixture {
  // Shown in failure messages only; the names used on disk are those in files.
  const char* name;
  DropKind kind;
  // The call's folder: {fixture, file name}; the last is the drop file. The PCBoard kinds
  // also get PCBOARD.DAT and the user file (PcboardSet).
  std::vector<std::pair<const char*, const char*>> files;
  bool overDoorSys;  // the first file is a DOOR.SYS, read first as the start-up does
  const char* record;  // fixture of the record read (RecordDump)
  std::function<void(CallerRecord&)> change;  // what the call changed before the write-back
  // {file name, fixture}: the bytes of the folder's files after the write-back.
  std::vector<std::pair<const char*, const char*>> written;
};

// Every format, read from its fixture and written back: the whole record read and every
// byte written. The formats the BBS reads nothing back from keep their bytes.
const std::vector<FormatFixture>& FormatFixtures() {
  // Built on the first call and returned by reference. The coverage test takes begin() and end()
  // from two separate calls, which is valid only because both see the same vector.
  static const std::vector<FormatFixture> fixtures = {
      {"DOOR.SYS", DropKind::kDoorSys, {{"door.sys", "door.sys"}}, false, "door.sys.record",
       [](CallerRecord& r) {
         // The flags are numbers, -1 for on and 0 for off. The fixture reads as printer 0 and bell
         // -1, so this row switches one on and the other off.
         r.MinutesLeft = 45;
         r.SecurityLevel = 120;
         r.PrinterOn = -1;
         r.PageBellOn = 0;
       },
       {{"door.sys", "door.sys.out"}}},
      {"CALLINFO.BBS", DropKind::kCallinfoBbs, {{"callinfo.bbs", "CALLINFO.BBS"}}, false, "callinfo.bbs.record",
       [](CallerRecord& r) {
         r.MinutesLeft = 45;
         r.MinutesUsed = 20;
         r.SecurityLevel = 60;
       },
       {{"CALLINFO.BBS", "callinfo.bbs.out"}}},
      {"SFDOORS.DAT", DropKind::kSfdoorsDat, {{"sfdoors.dat", "Sfdoors.Dat"}}, false, "sfdoors.dat.record",
       [](CallerRecord& r) {
         r.MinutesLeft = 44;
         r.SecurityLevel = 55;
       },
       {{"Sfdoors.Dat", "sfdoors.dat.out"}}},
      {"DORINFO1.DEF", DropKind::kDorinfoDef, {{"dorinfo1.def", "dorinfo1.def"}}, false, "dorinfo1.def.record",
       [](CallerRecord& r) { r.MinutesLeft = 40; }, {{"dorinfo1.def", "dorinfo1.def.out"}}},
      {"DORINFO1.DEF of a local call", DropKind::kDorinfoDef, {{"dorinfo1.def", "dorinfo1.def"}}, false,
       "dorinfo1.def.record",
       [](CallerRecord& r) {
         // Same input and same minutes as the row above, so a difference between the two output
         // fixtures comes from LocalOnly alone.
         r.MinutesLeft = 40;
         r.LocalOnly = true;
       },
       {{"dorinfo1.def", "dorinfo1.def.local.out"}}},
      {"TRIBBS.SYS", DropKind::kTribbsSys, {{"tribbs.sys", "tribbs.sys"}}, false, "tribbs.sys.record",
       [](CallerRecord& r) {
         r.MinutesLeft = 45;
         r.AnsiOn = false;
       },
       {{"tribbs.sys", "tribbs.sys.out"}}},
      // Read over the DOOR.SYS beside it (the start-up reads that first), which is not written.
      {"USERINFO.DAT", DropKind::kUserinfoDat, {{"door.sys", "DOOR.SYS"}, {"userinfo.dat", "USERINFO.DAT"}}, true,
       "userinfo.dat.record",
       [](CallerRecord& r) {
         // The new level must not reach the DOOR.SYS beside it, which is compared with its own
         // input fixture after the write.
         r.MinutesLeft = 40;
         r.SecurityLevel = 200;
       },
       {{"DOOR.SYS", "door.sys"}, {"USERINFO.DAT", "userinfo.dat.out"}}},
      {"CHAIN.TXT", DropKind::kChainTxt, {{"chain.txt", "chain.txt"}}, false, "chain.txt.record",
       [](CallerRecord& r) {
         // The values are changed although the expected bytes are the input fixture, which shows
         // that a write-back leaves this format alone. The GTUSER.BBS and DOOR32.SYS rows work the
         // same way.
         r.MinutesLeft = 1;
         r.SecurityLevel = 99;
       },
       {{"chain.txt", "chain.txt"}}},
      {"GTUSER.BBS", DropKind::kGtuserBbs, {{"gtuser.bbs", "gtuser.bbs"}}, false, "gtuser.bbs.record",
       [](CallerRecord& r) {
         r.MinutesLeft = 1;
         r.SecurityLevel = 99;
       },
       {{"gtuser.bbs", "gtuser.bbs"}}},
      {"DOOR32.SYS", DropKind::kDoor32Sys, {{"door32.sys", "door32.sys"}}, false, "door32.sys.record",
       [](CallerRecord& r) {
         r.MinutesLeft = 1;
         r.SecurityLevel = 99;
       },
       {{"door32.sys", "door32.sys"}}},
      {"PCBOARD.SYS", DropKind::kPcboardSys, {{"pcboard.sys", "PCBOARD.SYS"}}, false, "pcboard.sys.record",
       [](CallerRecord& r) {
         r.LocalScreenOn = false;
         r.PrinterOn = -1;
         r.MinutesUsed = 20;
         r.MinutesLeft = 45;
         r.SecurityLevel = 60;
       },
       {{"PCBOARD.SYS", "pcboard.sys.out"}, {"USERS", "users.out"}}},
      {"USERS.SYS", DropKind::kUsersSys, {{"pcboard.sys", "PCBOARD.SYS"}, {"users.sys", "USERS.SYS"}}, false,
       "users.sys.record",
       [](CallerRecord& r) {
         // One write-back has to update three files here: the user file, PCBOARD.SYS and
         // USERS.SYS.
         r.MinutesUsed = 20;
         r.MinutesLeft = 45;
         r.MinutesCharged = 5;
         r.SecurityLevel = 90;
       },
       {{"USERS", "users.kind2.out"}, {"PCBOARD.SYS", "pcboard.sys.users.out"}, {"USERS.SYS", "users.sys.out"}}},
      {"USERS.SYS of version 1499", DropKind::kUsersSys,
       {{"pcboard.sys", "PCBOARD.SYS"}, {"users.sys.1499", "USERS.SYS"}}, false, "users.sys.1499.record",
       [](CallerRecord& r) {
         // Only USERS.SYS is compared by content in this row; for the other files the test checks
         // just that the names are unchanged.
         r.MinutesCharged = 5;
         r.SecurityLevel = 90;
       },
       {{"USERS.SYS", "users.sys.1499.out"}}},
  };
  return fixtures;
}

}  // namespace

TEST_F(DropFiles, EveryFormatReadAndWrittenBackAsItsFixtures) {
  for (const FormatFixture& c : FormatFixtures()) {
    SCOPED_TRACE(c.name);
    // Rows share one scratch directory, so files of the previous row would turn up in Names() at
    // the end.
    std::filesystem::remove_all(dir.path);
    std::filesystem::create_directory(dir.path);
    if (IsPcboardKind(c.kind)) PcboardSet();
    std::vector<std::string> names = IsPcboardKind(c.kind) ? Names() : std::vector<std::string>{};
    CallerRecord rec;
    for (const auto& [fixture, fileName] : c.files) {
      names.push_back(fileName);
      // The path in the record is upper case while the file may be "door.sys" or "Sfdoors.Dat" on
      // disk, so the reader has to find it without regard to case. After the loop the path is that
      // of the last file, the one ReadDropFile is to read.
      rec.DropFilePath = ToUpper(dir.Copy(fixture, fileName));  // as the start-up prepares it
      // DOOR.SYS is the first file of such a row. Reading it sets the kind, so the kNone check
      // keeps ReadDoorSys from running again on USERINFO.DAT.
      if (c.overDoorSys && rec.DropFileKind == DropKind::kNone) ReadDoorSys(rec);
    }
    std::sort(names.begin(), names.end());
    // PcboardSet and the row may both supply a file. For USERS.SYS the list holds PCBOARD.SYS
    // twice, and four names remain: PCBOARD.DAT, PCBOARD.SYS, USERS and USERS.SYS.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    ReadDropFile(c.kind, rec);
    EXPECT_EQ(rec.DropFileKind, c.kind);
    // Compared before change runs, so the dump shows what the reader set. The record holds a path
    // under a directory that differs from run to run, hence dir.path is passed along.
    EXPECT_EQ(RecordDump(rec, dir.path), DropFixture(c.record));
    c.change(rec);
    WriteDropFile(rec);
    for (const auto& [fileName, fixture] : c.written) {
      EXPECT_EQ(ReadWholeFile(dir / fileName), DropFixture(fixture)) << fileName;
    }
    EXPECT_EQ(Names(), names);  // each file replaced under its own name, nothing left beside
  }
}

// Fails when a format is added to DropFormats() without a row in the table above, which would
// leave it without a round trip test.
TEST(DropFileFixtures, EveryFormatOfTheTableHasOne) {
  for (const DropFormat& f : DropFormats()) {
    bool found = std::any_of(FormatFixtures().begin(), FormatFixtures().end(),
                             [&](const FormatFixture& c) { return c.kind == f.kind; });
    EXPECT_TRUE(found) << f.name;
  }
}

// The write puts a new file in the old one's place, and a new file would normally get its mode
// from the umask. Mode 0640 has to be carried over; the mask 07777 strips the file type bits from
// st_mode before the comparison.
TEST_F(DropFiles, ReplacedFileKeepsItsPermissionBits) {
  std::string path = dir.Copy("door.sys", "door.sys");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  CallerRecord rec;
  rec.DropFilePath = path;
  ReadDropFile(DropKind::kDoorSys, rec);
  rec.MinutesLeft = 60;
  WriteDropFile(rec);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"door.sys"});
}

TEST_F(DropFiles, WriteThatCannotBeDoneIsAnError) {
  CallerRecord rec;
  rec.DropFilePath = dir / "door.sys";
  WriteBytes(rec.DropFilePath, DropFixture("door.sys"));
  ReadDropFile(DropKind::kDoorSys, rec);
  // The read has succeeded by now, so the failure can come only from the write, whose target
  // directory does not exist. It is a PlatformError, not a DropFileError, and must leave no extra
  // file behind.
  rec.DropFilePath = dir / "gone/door.sys";
  EXPECT_THROW(WriteDropFile(rec), PlatformError);
  EXPECT_EQ(Names(), std::vector<std::string>{"door.sys"});
}

// Covers both the empty kind and a number cast to the enum. Error 5 carries location 0 here, not
// the location of a particular reader.
TEST_F(DropFiles, UnknownKindIsAnError) {
  CallerRecord rec;
  ExpectError(5, 0, [&] { ReadDropFile(DropKind::kNone, rec); });
  ExpectError(5, 0, [&] { ReadDropFile(static_cast<DropKind>(12), rec); });
}

TEST_F(DropFiles, PcboardDatFromTheEnvironmentAndTheExitRequest) {
  PcboardSet();
  std::vector<std::string> lines(119, "0");
  lines[28] = dir / "USERS";
  lines[77] = "-1";
  WriteBytes(dir / "other.dat", CrLf(lines));
  setenv("PCBDAT", (dir / "other.dat").c_str(), 1);
  CallerRecord rec;
  rec.DropFilePath = dir / "PCBOARD.SYS";
  ReadDropFile(DropKind::kPcboardSys, rec);
  EXPECT_EQ(rec.SysopExitFlag, "X");
  rec.MinutesLeft = 60;
  WriteDropFile(rec);
  EXPECT_EQ(ReadWholeFile(dir / "PCBOARD.SYS")[8], 'X');
}

// Damages one file of a good set at a time. The location tells which file failed (50 PCBOARD.SYS,
// 51 PCBOARD.DAT, 52 the user file) and the number tells how: 53 missing, 62 too short, 63 no such
// record. Cut to 400 bytes the user file ends before the wanted record starts; cut to 700 it ends
// inside it.
TEST_F(DropFiles, PcboardFilesThatCannotBeRead) {
  struct Case {
    const char* what;
    std::function<void(ScratchDir&)> spoil;
    int number;
    int location;
  };
  Case cases[] = {
      {"short PCBOARD.SYS", [](ScratchDir& d) { WriteBytes(d / "PCBOARD.SYS", DropFixture("pcboard.sys").substr(0, 100)); },
       62, 50},
      {"no PCBOARD.DAT", [](ScratchDir& d) { std::filesystem::remove(d / "PCBOARD.DAT"); }, 53, 51},
      {"short PCBOARD.DAT",
       [](ScratchDir& d) { WriteBytes(d / "PCBOARD.DAT", ReadWholeFile(d / "PCBOARD.DAT").substr(0, 200)); }, 62, 51},
      {"no user file", [](ScratchDir& d) { std::filesystem::remove(d / "USERS"); }, 53, 52},
      {"record beyond the end",
       [](ScratchDir& d) { WriteBytes(d / "USERS", DropFixture("users").substr(0, 400)); }, 63, 52},
      {"truncated record", [](ScratchDir& d) { WriteBytes(d / "USERS", DropFixture("users").substr(0, 700)); }, 62,
       52},
      {"record number 0",
       [](ScratchDir& d) {
         std::string sys = DropFixture("pcboard.sys");
         sys[23] = 0;
         WriteBytes(d / "PCBOARD.SYS", sys);
       },
       63, 52},
  };
  for (Case& c : cases) {
    // Restores whatever the previous case removed or shortened, so a case sees its own damage
    // only.
    PcboardSet();
    c.spoil(dir);
    // Taken after the damage, so the last check shows that a failed read leaves PCBOARD.SYS as it
    // found it.
    std::string before = ReadWholeFile(dir / "PCBOARD.SYS");
    CallerRecord rec;
    rec.DropFilePath = dir / "PCBOARD.SYS";
    SCOPED_TRACE(c.what);
    ExpectError(c.number, c.location, [&] { ReadDropFile(DropKind::kPcboardSys, rec); });
    EXPECT_EQ(ReadWholeFile(dir / "PCBOARD.SYS"), before);
  }
}

TEST_F(DropFiles, NoConnectSpeedEndsTheDoorQuietly) {
  PcboardSet();
  std::string sys = DropFixture("pcboard.sys");
  // Five blanks replace five characters, which keeps the file's length and the offsets of the
  // later fields.
  sys.replace(18, 5, "     ");
  WriteBytes(dir / "PCBOARD.SYS", sys);
  TrapChildResult r = RunTrapChild(dir.path, kNoon, [] {}, [&] {
    CallerRecord rec;
    rec.DropFilePath = dir / "PCBOARD.SYS";
    ReadDropFile(DropKind::kPcboardSys, rec);
    EndDoorProgram(7);  // reached only when the reader returned
  });
  // A reader that returned would give exit code 7. No bell, a blank first row and no LINTEL.ERR
  // set this quiet end apart from a reported error.
  EXPECT_EQ(r.exitCode, kFatalEndStatus);
  EXPECT_EQ(r.bells, 0);
  EXPECT_EQ(RowOf(r, 1), std::string(80, ' '));
  EXPECT_FALSE(std::filesystem::exists(dir / "LINTEL.ERR"));
}

// Unlike the quiet end, this one rings once and prints a message, but it bypasses the error log.
// The first round has no PCBOARD.SYS and the second has one of 127 bytes. That order matters,
// since nothing removes the file between rounds.
TEST_F(DropFiles, UsersSysWithoutItsPcboardSysEndsTheDoor) {
  dir.Copy("users.sys", "USERS.SYS");
  for (bool present : {false, true}) {
    if (present) WriteBytes(dir / "PCBOARD.SYS", DropFixture("pcboard.sys").substr(0, 127));
    TrapChildResult r = RunTrapChild(dir.path, kNoon, [] {}, [&] {
      CallerRecord rec;
      rec.DropFilePath = dir / "USERS.SYS";
      ReadDropFile(DropKind::kUsersSys, rec);
      EndDoorProgram(7);
    });
    EXPECT_EQ(r.exitCode, kFatalEndStatus);
    EXPECT_EQ(r.bells, 1);
    EXPECT_EQ(RowOf(r, 1).substr(0, 26), "Error reading PCBOARD.SYS ");
    EXPECT_FALSE(std::filesystem::exists(dir / "LINTEL.ERR"));
    EXPECT_EQ(ReadWholeFile(dir / "USERS.SYS"), DropFixture("users.sys"));
  }
}

TEST_F(DropFiles, MissingDropFileNamesItsReader) {
  struct {
    DropKind kind;
    const char* name;
    int location;
  } cases[] = {{DropKind::kPcboardSys, "PCBOARD.SYS", 50}, {DropKind::kDoorSys, "DOOR.SYS", 30},
               {DropKind::kCallinfoBbs, "CALLINFO.BBS", 20}, {DropKind::kChainTxt, "CHAIN.TXT", 130},
               {DropKind::kDorinfoDef, "DORINFO1.DEF", 40},  {DropKind::kSfdoorsDat, "SFDOORS.DAT", 120},
               {DropKind::kUserinfoDat, "USERINFO.DAT", 75}, {DropKind::kGtuserBbs, "GTUSER.BBS", 45},
               {DropKind::kTribbsSys, "TRIBBS.SYS", 73},   {DropKind::kDoor32Sys, "DOOR32.SYS", 33}};
  for (const auto& c : cases) {
    TrapChildResult r = RunTrapChild(dir.path, kNoon, [] {}, [&] {
      CallerRecord rec;
      rec.DropFilePath = dir / c.name;
      ReadDropFile(c.kind, rec);
      EndDoorProgram(7);
    });
    EXPECT_EQ(r.exitCode, kFatalEndStatus) << c.name;
    std::string log = ReadWholeFile(dir / "LINTEL.ERR");
    // The blank after the number makes the match exact: without it a search for location 13 would
    // also accept 130.
    EXPECT_NE(log.find("#  53  in Line " + std::to_string(c.location) + " "), std::string::npos) << c.name << log;
    // Removed so that the next row can find only the text its own child wrote.
    std::filesystem::remove(dir / "LINTEL.ERR");
  }
}

// The same damage as "record beyond the end" above, error 63 at location 52, but run in a child to
// check that the trap logs it and that PCBOARD.SYS survives.
TEST_F(DropFiles, FailureInsideAReaderIsReportedThroughTheTrap) {
  PcboardSet();
  WriteBytes(dir / "USERS", DropFixture("users").substr(0, 400));
  TrapChildResult r = RunTrapChild(dir.path, kNoon, [] {}, [&] {
    CallerRecord rec;
    rec.DropFilePath = dir / "PCBOARD.SYS";
    ReadDropFile(DropKind::kPcboardSys, rec);
    EndDoorProgram(7);
  });
  EXPECT_EQ(r.exitCode, kFatalEndStatus);
  EXPECT_EQ(ReadWholeFile(dir / "LINTEL.ERR").substr(0, 34), "Lintel: ERROR #  63  in Line 52  O");
  EXPECT_EQ(ReadWholeFile(dir / "PCBOARD.SYS"), DropFixture("pcboard.sys"));
}

TEST_F(DropFiles, UsersSysThatCannotBeRead) {
  // PCBOARD.SYS has to be good here. Without it the USERS.SYS reader ends the program, and this
  // test runs in the test process itself.
  PcboardSet();
  CallerRecord rec;
  rec.DropFilePath = dir / "USERS.SYS";
  ExpectError(53, 55, [&] { ReadDropFile(DropKind::kUsersSys, rec); });
  WriteBytes(dir / "USERS.SYS", DropFixture("users.sys").substr(0, 280));
  ExpectError(62, 55, [&] { ReadDropFile(DropKind::kUsersSys, rec); });
}
