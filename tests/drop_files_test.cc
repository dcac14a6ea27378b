/*
 * Reads drop files from fixtures, writes them back and compares the results byte for byte. A test
 * copies fixtures into its own scratch directory, points DropFilePath at one of them, lets
 * ReadDropFile fill a CallerRecord, changes some fields and calls WriteDropFile, which has only
 * that record to tell it the kind and the path. A write therefore needs a read on the same record
 * before it. Errors are checked in two ways: ExpectError catches the exception in the test itself,
 * while RunTrapChild runs the reader in a child for the cases where the program ends.
 */
#include "dropfiles/drop_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "common/text.h"
#include "lintel/error_trap.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "tests/drop_fixture.h"

namespace {

// The fields run year, month, day, hour, minute, second, so this is 22 December 1993 at 12:34:00.
// With the clock fixed, output that depends on the time can be compared with a stored fixture.
const ClockTime kNoon{1993, 12, 22, 12, 34, 0};

class DropFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFakeClock(kNoon);
    // A PCBDAT inherited from the shell would send the PCBoard reader to some other PCBOARD.DAT
    // than the one in the scratch directory.
    unsetenv("PCBDAT");
  }
  void TearDown() override {
    ClearFakeClock();
    // One test sets PCBDAT itself, and the environment belongs to the whole process, so it has to
    // be cleared for the tests that follow.
    unsetenv("PCBDAT");
  }

  // The names in the directory, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // directory_iterator gives its entries in no fixed order, so the names are sorted before a
    // test compares them with a list.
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
    // The 29th line (index 28) holds the full path of the user file; the other lines are filler.
    // With fewer than 29 lines the file names no user file at all.
    if (datLines >= 29) lines[28] = dir / "USERS";
    WriteBytes(dir / "PCBOARD.DAT", CrLf(lines));
  }

  // Made anew for each test before SetUp and deleted after TearDown, so tests cannot see each
  // other's files.
  ScratchDir dir;
};

// One round trip: `fixture` is copied in as `fileName`, read as `kind`, altered by `change` and
// written, after which the file must equal the fixture `expected`.
struct TextCase {
  const char* fixture;
  const char* fileName;
  DropKind kind;
  std::function<void(CallerRecord&)> change;
  const char* expected;
};

}  // namespace

TEST_F(DropFiles, TextFormatsReadAndWrittenBack) {
  TextCase cases[] = {
      {"door.sys", "door.sys", DropKind::kDoorSys,
       [](CallerRecord& r) {
         r.MinutesLeft = 45;
         r.SecurityLevel = 120;
         r.PrinterOn = -1;
         r.PageBellOn = 0;
       },
       "door.sys.out"},
      {"callinfo.bbs", "CALLINFO.BBS", DropKind::kCallinfoBbs,
       [](CallerRecord& r) {
         r.MinutesLeft = 45;
         r.MinutesUsed = 20;
         r.SecurityLevel = 60;
       },
       "callinfo.bbs.out"},
      {"sfdoors.dat", "Sfdoors.Dat", DropKind::kSfdoorsDat,
       [](CallerRecord& r) {
         r.MinutesLeft = 44;
         r.SecurityLevel = 55;
       },
       "sfdoors.dat.out"},
      {"dorinfo1.def", "dorinfo1.def", DropKind::kDorinfoDef, [](CallerRecord& r) { r.MinutesLeft = 40; },
       "dorinfo1.def.out"},
      {"dorinfo1.def", "dorinfo1.def", DropKind::kDorinfoDef,
       [](CallerRecord& r) {
         r.MinutesLeft = 40;
         r.LocalOnly = true;
       },
       "dorinfo1.def.local.out"},
      {"tribbs.sys", "tribbs.sys", DropKind::kTribbsSys,
       [](CallerRecord& r) {
         r.MinutesLeft = 45;
         r.AnsiOn = false;
       },
       "tribbs.sys.out"},
  };
  for (TextCase& c : cases) {
    std::string path = dir.Copy(c.fixture, c.fileName);
    CallerRecord rec;
    // The whole path is upper-cased, directories included, while the file on disk keeps the case
    // of its own name. On a case-sensitive file system the reader and the writer must both find it
    // without regard to case.
    rec.DropFilePath = ToUpper(path);  // as the start-up prepares it
    ReadDropFile(c.kind, rec);
    EXPECT_EQ(rec.DropFileKind, c.kind) << c.fixture;
    c.change(rec);
    WriteDropFile(rec);
    EXPECT_EQ(ReadWholeFile(path), DropFixture(c.expected)) << c.fixture;
    EXPECT_EQ(Names(), std::vector<std::string>{c.fileName});  // replaced under its own name
    // The directory must be empty for the next case, because Names() is expected to give exactly
    // one name.
    std::filesystem::remove(path);
  }
}

TEST_F(DropFiles, UserinfoDatWrittenWhileDoorSysKeepsItsContent) {
  std::string doorSys = dir.Copy("door.sys", "DOOR.SYS");
  std::string userinfo = dir.Copy("userinfo.dat", "USERINFO.DAT");
  CallerRecord rec;
  rec.DropFilePath = doorSys;
  // The same record goes through both readers. What USERINFO.DAT does not supply must survive from
  // DOOR.SYS, so the second read may not reset the record.
  ReadDoorSys(rec);
  // Moving the path before the second read also decides where the write goes: DOOR.SYS has to come
  // out unchanged at the end.
  rec.DropFilePath = userinfo;
  ReadDropFile(DropKind::kUserinfoDat, rec);
  EXPECT_EQ(rec.DropFileKind, DropKind::kUserinfoDat);
  EXPECT_EQ(rec.SecurityLevel, 110);  // from DOOR.SYS
  EXPECT_EQ(rec.BaudRate, "14400");   // from USERINFO.DAT
  rec.MinutesLeft = 40;
  rec.SecurityLevel = 200;
  WriteDropFile(rec);
  EXPECT_EQ(ReadWholeFile(userinfo), DropFixture("userinfo.dat.out"));
  EXPECT_EQ(ReadWholeFile(doorSys), DropFixture("door.sys"));
}

TEST_F(DropFiles, ChainTxtGtuserBbsAndDoor32SysAreNotWritten) {
  // Each element is spelled as a std::pair so that all three have one type, pair of const char*
  // and DropKind; the loop over a braced list does not compile with mixed types.
  for (auto [fixture, kind] : {std::pair{"chain.txt", DropKind::kChainTxt}, std::pair{"gtuser.bbs", DropKind::kGtuserBbs},
                               std::pair{"door32.sys", DropKind::kDoor32Sys}}) {
    std::string path = dir.Copy(fixture, fixture);
    CallerRecord rec;
    rec.DropFilePath = path;
    ReadDropFile(kind, rec);
    // Both values are changed so that a write, if one took place, would show up in the byte
    // comparison below.
    rec.MinutesLeft = 1;
    rec.SecurityLevel = 99;
    WriteDropFile(rec);
    EXPECT_EQ(ReadWholeFile(path), DropFixture(fixture)) << fixture;
    EXPECT_EQ(Names(), std::vector<std::string>{fixture});
    std::filesystem::remove(path);
  }
}

TEST_F(DropFiles, ReplacedFileKeepsItsPermissionBits) {
  std::string path = dir.Copy("door.sys", "door.sys");
  // 0640 is not what a newly created file gets under the common umask 022 (that is 0644), so a
  // replacement made with default permissions would be noticed.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  CallerRecord rec;
  rec.DropFilePath = path;
  ReadDropFile(DropKind::kDoorSys, rec);
  rec.MinutesLeft = 60;
  WriteDropFile(rec);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type from st_mode and keeps the permission, set-id and sticky bits:
  // 0100640 & 07777 is 0640.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"door.sys"});
}

TEST_F(DropFiles, WriteThatCannotBeDoneIsAnError) {
  CallerRecord rec;
  rec.DropFilePath = dir / "door.sys";
  WriteBytes(rec.DropFilePath, DropFixture("door.sys"));
  ReadDropFile(DropKind::kDoorSys, rec);
  // The read succeeded, so kind and contents are valid; only the target directory does not exist.
  // The failure is a PlatformError, not the DropFileError that the readers raise, and the existing
  // door.sys stays with nothing beside it.
  rec.DropFilePath = dir / "gone/door.sys";
  EXPECT_THROW(WriteDropFile(rec), PlatformError);
  EXPECT_EQ(Names(), std::vector<std::string>{"door.sys"});
}

TEST_F(DropFiles, UnknownKindIsAnError) {
  CallerRecord rec;
  ExpectError(5, 0, [&] { ReadDropFile(DropKind::kNone, rec); });
  // The kinds end at 11, so 12 is the first number past them. Both calls give error 5 at location
  // 0, as no reader with a location of its own is chosen.
  ExpectError(5, 0, [&] { ReadDropFile(static_cast<DropKind>(12), rec); });
}

// The reader follows a chain: PCBOARD.SYS, then PCBOARD.DAT for the path of the user file, then
// the caller's record in that file. The write changes PCBOARD.SYS and USERS, and PCBOARD.DAT stays
// in place.
TEST_F(DropFiles, PcboardSysReadAndWrittenBack) {
  PcboardSet();
  CallerRecord rec;
  rec.DropFilePath = ToUpper(dir / "PCBOARD.SYS");
  ReadDropFile(DropKind::kPcboardSys, rec);
  EXPECT_EQ(rec.DropFileKind, DropKind::kPcboardSys);
  EXPECT_EQ(rec.UsersFilePath, dir / "USERS");
  EXPECT_EQ(rec.FullName, "JOHN PUBLIC");
  EXPECT_EQ(rec.City, "SPRINGFIELD IL");
  EXPECT_EQ(rec.SecurityLevel, 50);
  rec.LocalScreenOn = false;
  rec.PrinterOn = -1;
  rec.MinutesUsed = 20;
  rec.MinutesLeft = 45;
  rec.SecurityLevel = 60;
  WriteDropFile(rec);
  EXPECT_EQ(ReadWholeFile(dir / "PCBOARD.SYS"), DropFixture("pcboard.sys.out"));
  EXPECT_EQ(ReadWholeFile(dir / "USERS"), DropFixture("users.out"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"PCBOARD.DAT", "PCBOARD.SYS", "USERS"}));
}

TEST_F(DropFiles, PcboardDatFromTheEnvironmentAndTheExitRequest) {
  PcboardSet();
  std::vector<std::string> lines(119, "0");
  lines[28] = dir / "USERS";
  // The 78th line holds the exit request: "-1" there becomes "X" in SysopExitFlag. The PCBOARD.DAT
  // beside PCBOARD.SYS has "x" on that line, so the flag also shows which of the two files was
  // read.
  lines[77] = "-1";
  WriteBytes(dir / "other.dat", CrLf(lines));
  setenv("PCBDAT", (dir / "other.dat").c_str(), 1);
  CallerRecord rec;
  rec.DropFilePath = dir / "PCBOARD.SYS";
  ReadDropFile(DropKind::kPcboardSys, rec);
  EXPECT_EQ(rec.SysopExitFlag, "X");
  rec.MinutesLeft = 60;
  WriteDropFile(rec);
  // The flag read from other.dat is written into the ninth byte of PCBOARD.SYS.
  EXPECT_EQ(ReadWholeFile(dir / "PCBOARD.SYS")[8], 'X');
}

// This kind works on three files at once: USERS.SYS is the drop file, but the write also updates
// PCBOARD.SYS and the caller's record in USERS. The latter two get other bytes than in the
// PCBOARD.SYS test, hence their own expected fixtures.
TEST_F(DropFiles, UsersSysReadAndWrittenBack) {
  PcboardSet();
  dir.Copy("users.sys", "USERS.SYS");
  CallerRecord rec;
  rec.DropFilePath = dir / "USERS.SYS";
  ReadDropFile(DropKind::kUsersSys, rec);
  EXPECT_EQ(rec.DropFileKind, DropKind::kUsersSys);
  EXPECT_EQ(rec.FullName, "JOHN PUBLIC");
  EXPECT_EQ(rec.FirstName, "JOHN");
  EXPECT_EQ(rec.Password, "SECRET");
  EXPECT_EQ(rec.City, "SPRINGFIELD, ILLINOIS");
  EXPECT_EQ(rec.ExpirationDate, "930301");
  EXPECT_EQ(rec.ElapsedToday, 30);
  EXPECT_EQ(rec.AliasName, "JQP");
  rec.MinutesUsed = 20;
  rec.MinutesLeft = 45;
  rec.TimeAdjust = 5;
  rec.SecurityLevel = 90;
  WriteDropFile(rec);
  EXPECT_EQ(ReadWholeFile(dir / "USERS"), DropFixture("users.kind2.out"));
  EXPECT_EQ(ReadWholeFile(dir / "PCBOARD.SYS"), DropFixture("pcboard.sys.users.out"));
  EXPECT_EQ(ReadWholeFile(dir / "USERS.SYS"), DropFixture("users.sys.out"));
}

TEST_F(DropFiles, UsersSysOfVersion1499) {
  PcboardSet();
  dir.Copy("users.sys.1499", "USERS.SYS");
  CallerRecord rec;
  rec.DropFilePath = dir / "USERS.SYS";
  ReadDropFile(DropKind::kUsersSys, rec);
  // This older layout yields no alias, where the other USERS.SYS fixture gives "JQP"; the write
  // must keep to the layout that was read.
  EXPECT_EQ(rec.AliasName, "");
  rec.TimeAdjust = 5;
  rec.SecurityLevel = 90;
  WriteDropFile(rec);
  EXPECT_EQ(ReadWholeFile(dir / "USERS.SYS"), DropFixture("users.sys.1499.out"));
}

// Each case damages one file of a complete set. The number tells the failure: 53 for a missing
// file, 62 for one that ends too early, 63 for a record that does not exist. The location tells
// the file: 50 for PCBOARD.SYS, 51 for PCBOARD.DAT, 52 for the user file.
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
         // Byte 23, counted from zero, carries the number of the caller's user record. Zero is no
         // valid record number and gives the same error 63 as a record past the end.
         sys[23] = 0;
         WriteBytes(d / "PCBOARD.SYS", sys);
       },
       63, 52},
  };
  for (Case& c : cases) {
    // Writes all three files afresh, which undoes the damage of the case before.
    PcboardSet();
    c.spoil(dir);
    // Taken after the damage, because two of the cases alter PCBOARD.SYS itself; a failed read
    // must leave even those bytes alone.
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
  // Five blanks replace five bytes, so everything after the speed field keeps its offset.
  sys.replace(18, 5, "     ");
  WriteBytes(dir / "PCBOARD.SYS", sys);
  // The reader ends the program here instead of throwing, so it has to run in a child. Passing 7
  // to EndDoorProgram tells a reader that returned from one that ended with 0.
  TrapChildResult r = RunTrapChild(dir.path, kNoon, [] {}, [&] {
    CallerRecord rec;
    rec.DropFilePath = dir / "PCBOARD.SYS";
    ReadDropFile(DropKind::kPcboardSys, rec);
    EndDoorProgram(7);  // reached only when the reader returned
  });
  // Quietly means no bell, an empty first screen row and no error log.
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.bells, 0);
  EXPECT_EQ(RowOf(r, 1), std::string(80, ' '));
  EXPECT_FALSE(std::filesystem::exists(dir / "LINTEL.ERR"));
}

TEST_F(DropFiles, UsersSysWithoutItsPcboardSysEndsTheDoor) {
  dir.Copy("users.sys", "USERS.SYS");
  // PCBOARD.SYS is first absent and then cut to 127 bytes. Both must end alike, with one bell and
  // a message on the screen, and without an entry in LINTEL.ERR.
  for (bool present : {false, true}) {
    if (present) WriteBytes(dir / "PCBOARD.SYS", DropFixture("pcboard.sys").substr(0, 127));
    TrapChildResult r = RunTrapChild(dir.path, kNoon, [] {}, [&] {
      CallerRecord rec;
      rec.DropFilePath = dir / "USERS.SYS";
      ReadDropFile(DropKind::kUsersSys, rec);
      EndDoorProgram(7);
    });
    EXPECT_EQ(r.exitCode, 0);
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
    EXPECT_EQ(r.exitCode, 0) << c.name;
    std::string log = ReadWholeFile(dir / "LINTEL.ERR");
    EXPECT_NE(log.find("#  53  in Line " + std::to_string(c.location) + " "), std::string::npos) << c.name << log;
    // Removed so that the next round reads only what its own child logged.
    std::filesystem::remove(dir / "LINTEL.ERR");
  }
}

// The same damage as the "record beyond the end" case, but with nothing to catch the error, so it
// has to reach the log with its number 63 and location 52.
TEST_F(DropFiles, FailureInsideAReaderIsReportedThroughTheTrap) {
  PcboardSet();
  WriteBytes(dir / "USERS", DropFixture("users").substr(0, 400));
  TrapChildResult r = RunTrapChild(dir.path, kNoon, [] {}, [&] {
    CallerRecord rec;
    rec.DropFilePath = dir / "PCBOARD.SYS";
    ReadDropFile(DropKind::kPcboardSys, rec);
    EndDoorProgram(7);
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadWholeFile(dir / "LINTEL.ERR").substr(0, 34), "Lintel: ERROR #  63  in Line 52  O");
  EXPECT_EQ(ReadWholeFile(dir / "PCBOARD.SYS"), DropFixture("pcboard.sys"));
}

TEST_F(DropFiles, UsersSysThatCannotBeRead) {
  // The rest of the set is complete, so the errors can only come from USERS.SYS, whose location is
  // 55. It is first missing (53), then cut to 280 bytes (62).
  PcboardSet();
  CallerRecord rec;
  rec.DropFilePath = dir / "USERS.SYS";
  ExpectError(53, 55, [&] { ReadDropFile(DropKind::kUsersSys, rec); });
  WriteBytes(dir / "USERS.SYS", DropFixture("users.sys").substr(0, 280));
  ExpectError(62, 55, [&] { ReadDropFile(DropKind::kUsersSys, rec); });
}
