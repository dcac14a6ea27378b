/*
 * Checks the fixed-length PCBoard records in both directions: a parser takes raw bytes into a
 * CallerRecord, and the matching update function returns the whole record with the changed fields
 * put in. The update functions get no bytes of their own, so a parse has to come first. The kind
 * matters on both sides, as a kind-two caller gets the name, city and password from USERS.SYS
 * instead. Records that are too short end in error 62, and the last test drives random bytes
 * through the same paths.
 */
#include "dropfiles/drop_pcboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "dropfiles/drop_error.h"
#include "tests/drop_fixture.h"

namespace {

constexpr int kLoc = 50;

// The kind goes into the record as well as into the call, because UpdatePcbSys later takes it from
// there. A failed parse is reported but does not stop the test, so the record comes back either
// way.
CallerRecord PcbSys(const std::string& bytes, DropKind kind) {
  CallerRecord rec;
  rec.DropFileKind = kind;
  EXPECT_TRUE(ParsePcbSys(bytes, kind, kLoc, rec));
  return rec;
}

// Records count from 1 and are 400 bytes each, so n = 2 takes bytes 400 to 799 of the fixture.
std::string UserRecord(int n) { return DropFixture("users").substr((n - 1) * 400, 400); }

// A PCBOARD.DAT of `count` lines with the given lines 29 and 78.
std::string PcboardDat(int count, const std::string& line29, const std::string& line78) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) lines.push_back(n == 29 ? line29 : n == 78 ? line78 : "line " + std::to_string(n));
  return CrLf(lines);
}

}  // namespace

TEST(PcboardSys, ReadsEveryFieldForKindOne) {
  CallerRecord r = PcbSys(DropFixture("pcboard.sys"), DropKind::kPcboardSys);
  // The first nine bytes of the fixture are "-1 0-1 0 ": four flags of two characters each, where
  // -1 is on, then the one-character sysop flag, whose blank reads as empty.
  EXPECT_TRUE(r.LocalScreenOn);
  EXPECT_EQ(r.PrinterOn, 0);
  EXPECT_EQ(r.PageBellOn, -1);
  EXPECT_EQ(r.CallerAlarmOn, 0);
  EXPECT_EQ(r.SysopExitFlag, "");
  EXPECT_EQ(r.ErrorCorrecting, 1);
  EXPECT_EQ(r.GraphicsText, "Y");
  EXPECT_TRUE(r.ColorOn);
  EXPECT_EQ(r.NodeChatText, "U");
  EXPECT_EQ(r.PortRate, "38400");
  EXPECT_EQ(r.BaudRate, "14400");
  EXPECT_EQ(r.UserRecordNumber, 2);
  EXPECT_EQ(r.FirstName, "JOHN");
  EXPECT_EQ(r.Password, "SECRET");
  EXPECT_EQ(r.LogonMinute, 845);
  EXPECT_EQ(r.MinutesUsed, 12);
  EXPECT_EQ(r.LogonTime, "14:05");
  EXPECT_EQ(r.TimeAllowed, 90);
  EXPECT_EQ(r.ByteLimit, 40960);
  EXPECT_EQ(r.ExitConferenceText, "3");
  EXPECT_EQ(r.LanguageText, "SPA ");
  EXPECT_EQ(r.FullName, "JOHN PUBLIC");
  EXPECT_EQ(r.EntryMinutesLeft, 60);
  EXPECT_EQ(r.NodeNumber, 2);
  EXPECT_EQ(r.ComPort, 2);
  EXPECT_EQ(r.PcbSysRecord, DropFixture("pcboard.sys"));
}

// For kind two the password, minutes used, language and full name stay at their defaults although
// the same bytes hold them; the first name and the minutes left are still taken.
TEST(PcboardSys, KindTwoLeavesWhatUsersSysGives) {
  CallerRecord r = PcbSys(DropFixture("pcboard.sys"), DropKind::kUsersSys);
  EXPECT_EQ(r.Password, "");
  EXPECT_EQ(r.MinutesUsed, 0);
  EXPECT_EQ(r.LanguageText, "");
  EXPECT_EQ(r.FullName, "");
  EXPECT_EQ(r.FirstName, "JOHN");
  EXPECT_EQ(r.EntryMinutesLeft, 60);
}

TEST(PcboardSys, GraphicsOtherThanYIsNo) {
  std::string bytes = DropFixture("pcboard.sys");
  // Byte 11 holds the graphics letter. The writer stores the N that was derived, so the original 7
  // is not kept.
  bytes[11] = '7';
  CallerRecord r = PcbSys(bytes, DropKind::kPcboardSys);
  EXPECT_EQ(r.GraphicsText, "N");
  EXPECT_FALSE(r.ColorOn);
  EXPECT_EQ(UpdatePcbSys(r)[11], 'N');
}

TEST(PcboardSys, ConnectSpeedUpperCasedAndEmptyMeansNoCaller) {
  std::string bytes = DropFixture("pcboard.sys");
  bytes.replace(18, 5, "loc  ");
  EXPECT_EQ(PcbSys(bytes, DropKind::kPcboardSys).BaudRate, "LOC");
  // Five blanks are a valid record without a caller: the parser returns false here, where a short
  // record throws.
  bytes.replace(18, 5, "     ");
  CallerRecord rec;
  EXPECT_FALSE(ParsePcbSys(bytes, DropKind::kPcboardSys, kLoc, rec));
}

TEST(PcboardSys, WrittenBackWithTheChangedFields) {
  CallerRecord r = PcbSys(DropFixture("pcboard.sys"), DropKind::kPcboardSys);
  r.LocalScreenOn = false;
  r.PrinterOn = -1;
  r.MinutesUsed = 20;
  r.MinutesLeft = 45;
  EXPECT_EQ(UpdatePcbSys(r), DropFixture("pcboard.sys.out"));
}

TEST(PcboardSys, FlagsExitRequestAndKilobytes) {
  CallerRecord r = PcbSys(DropFixture("pcboard.sys"), DropKind::kPcboardSys);
  r.MinutesLeft = 60;
  std::string out = UpdatePcbSys(r);
  EXPECT_EQ(out.substr(0, 9), "-1 0-1 0 ");  // as read, the blank sysop flag still a blank
  // 40960 / 1024 = 40 = 0x28, low byte first. The length 2 is needed because the second byte is
  // NUL and would end a plain literal.
  EXPECT_EQ(out.substr(63, 2), std::string("\x28\x00", 2));
  r.SysopExitFlag = "X";
  r.CallerAlarmOn = -1;
  r.PageBellOn = 0;
  r.ByteLimit = 40960 + 1023;  // the remainder is dropped
  out = UpdatePcbSys(r);
  EXPECT_EQ(out.substr(0, 9), "-1 0 0-1X");
  EXPECT_EQ(out.substr(63, 2), std::string("\x28\x00", 2));
  r.LanguageText = " FR";
  EXPECT_EQ(UpdatePcbSys(r).substr(80, 4), "FR  ");
  // For kind two the language bytes come from the kept record, since parsing leaves LanguageText
  // empty there and writing it would wipe SPA.
  r.DropFileKind = DropKind::kUsersSys;
  EXPECT_EQ(UpdatePcbSys(r).substr(80, 4), "SPA ");
}

TEST(PcboardSys, ShortRecordIsAnError) {
  std::string bytes = DropFixture("pcboard.sys").substr(0, 127);
  CallerRecord rec;
  ExpectError(62, kLoc, [&] { ParsePcbSys(bytes, DropKind::kPcboardSys, kLoc, rec); });
  ExpectError(62, kLoc, [&] { ParsePcbSys("", DropKind::kPcboardSys, kLoc, rec); });
}

TEST(PcboardDat, UserFileAndExitRequest) {
  CallerRecord r;
  ParsePcboardDat(PcboardDat(119, "/BBS/MAIN/USERS", "-1"), 51, r);
  EXPECT_EQ(r.UsersFilePath, "/BBS/MAIN/USERS");
  EXPECT_EQ(r.SysopExitFlag, "X");

  CallerRecord wantsNext;
  wantsNext.SysopExitFlag = "N";
  ParsePcboardDat(PcboardDat(130, "U", "-1"), 51, wantsNext);
  EXPECT_EQ(wantsNext.SysopExitFlag, "N");

  CallerRecord normal;
  ParsePcboardDat(PcboardDat(119, " U ", "0"), 51, normal);
  EXPECT_EQ(normal.UsersFilePath, " U ");  // lines are taken untrimmed
  EXPECT_EQ(normal.SysopExitFlag, "");
}

TEST(PcboardDat, FewerThan119LinesIsAnError) {
  CallerRecord r;
  ExpectError(62, 51, [&] { ParsePcboardDat(PcboardDat(118, "U", "0"), 51, r); });
  ExpectError(62, 51, [&] { ParsePcboardDat("", 51, r); });
}

TEST(PcboardUser, ReadsTheFieldsForKindOne) {
  CallerRecord r;
  ParsePcbUser(UserRecord(2), DropKind::kPcboardSys, 52, r);
  EXPECT_EQ(r.City, "SPRINGFIELD IL");
  EXPECT_EQ(r.DataPhone, "217-555-3434");
  EXPECT_EQ(r.HomePhone, "217-555-1212");
  // The record stores yymmdd; this date is turned into mm-dd-yy, while the scan and expiration
  // dates below keep the stored form.
  EXPECT_EQ(r.LastCallDate, "12-21-93");
  EXPECT_EQ(r.ExpertText, "N");
  EXPECT_EQ(r.ProtocolText, "Z");
  EXPECT_EQ(r.LastScanDate, "931220");
  EXPECT_EQ(r.SecurityLevel, 50);
  EXPECT_EQ(r.TimesOn, 42);
  EXPECT_EQ(r.PageLength, 24);
  EXPECT_EQ(r.Uploads, 5);
  EXPECT_EQ(r.Downloads, -3);
  // Thirteen characters and 17 blanks fill the 30 bytes of the field: unlike the city, the comment
  // is not trimmed.
  EXPECT_EQ(r.Comment, "Likes raffles" + std::string(17, ' '));
  EXPECT_EQ(r.ElapsedToday, 30);
  EXPECT_EQ(r.ExpirationDate, "930301");
}

TEST(PcboardUser, KindTwoReadsOnlyTheDates) {
  CallerRecord r;
  ParsePcbUser(UserRecord(2), DropKind::kUsersSys, 52, r);
  EXPECT_EQ(r.LastCallDate, "12-21-93");
  EXPECT_EQ(r.LastScanDate, "931220");
  EXPECT_EQ(r.ExpirationDate, "930301");
  EXPECT_EQ(r.City, "");
  EXPECT_EQ(r.SecurityLevel, 0);
  EXPECT_EQ(r.ElapsedToday, 0);
}

TEST(PcboardUser, WrittenBackWithTheNewLevel) {
  CallerRecord r;
  ParsePcbUser(UserRecord(2), DropKind::kPcboardSys, 52, r);
  r.SecurityLevel = 60;
  EXPECT_EQ(UpdatePcbUser(r), DropFixture("users.out").substr(400, 400));
}

TEST(PcboardUser, DatesAndOneByteFields) {
  std::string bytes = UserRecord(2);
  bytes.replace(87, 6, "      ");
  CallerRecord r;
  ParsePcbUser(bytes, DropKind::kPcboardSys, 52, r);
  EXPECT_EQ(r.LastCallDate, "");
  EXPECT_EQ(UpdatePcbUser(r), bytes);  // a blank date stays blank

  r.LastCallDate = "01-02-94";
  // One-byte fields are held at their limits, so 300 becomes 255 and -1 becomes 0. Uploads wraps
  // instead: 70000 - 65536 = 4464 = 0x1170, stored as 70 11.
  r.SecurityLevel = 300;
  r.PageLength = -1;
  r.Uploads = 70000;  // low 16 bits: 4464
  std::string out = UpdatePcbUser(r);
  EXPECT_EQ(out.substr(87, 6), "940102");
  EXPECT_EQ(static_cast<uint8_t>(out[107]), 255);
  EXPECT_EQ(static_cast<uint8_t>(out[110]), 0);
  EXPECT_EQ(out.substr(111, 2), std::string("\x70\x11", 2));
  r.City = "A CITY NAME LONGER THAN THE FIELD";
  EXPECT_EQ(UpdatePcbUser(r).substr(25, 24), "A CITY NAME LONGER THAN ");
}

TEST(PcboardUser, ShortRecordIsAnError) {
  CallerRecord r;
  ExpectError(62, 52, [&] { ParsePcbUser(UserRecord(2).substr(0, 399), DropKind::kPcboardSys, 52, r); });
}

TEST(UsersSys, VersionDecidesTheRecordLength) {
  CallerRecord longer;
  ParseUsersSys(DropFixture("users.sys"), 55, longer);
  EXPECT_EQ(longer.UsersSysVersion, 1500);
  EXPECT_EQ(longer.UsersSysRecord.size(), 285u);
  EXPECT_EQ(longer.AliasName, "JQP");

  CallerRecord shorter;
  ParseUsersSys(DropFixture("users.sys.1499"), 55, shorter);
  EXPECT_EQ(shorter.UsersSysVersion, 1499);
  EXPECT_EQ(shorter.UsersSysRecord.size(), 258u);
  EXPECT_EQ(shorter.AliasName, "");
  // A file with more bytes than a 1499 record still gives the short record.
  CallerRecord extra;
  // 258 + 40 = 298 bytes would be enough for the 285-byte layout, so the version must decide and
  // not the size.
  ParseUsersSys(DropFixture("users.sys.1499") + std::string(40, 'Q'), 55, extra);
  EXPECT_EQ(extra.UsersSysRecord, DropFixture("users.sys.1499"));
}

TEST(UsersSys, ReadsEveryField) {
  CallerRecord r;
  ParseUsersSys(DropFixture("users.sys"), 55, r);
  EXPECT_EQ(r.FullName, "JOHN PUBLIC");
  EXPECT_EQ(r.City, "SPRINGFIELD, ILLINOIS");
  EXPECT_EQ(r.Password, "SECRET");
  EXPECT_EQ(r.DataPhone, "217-555-3434");
  EXPECT_EQ(r.HomePhone, "217-555-1212");
  EXPECT_EQ(r.ExpertText, "Y");
  EXPECT_EQ(r.ProtocolText, "X");
  EXPECT_EQ(r.SecurityLevel, 80);
  EXPECT_EQ(r.TimesOn, 43);
  EXPECT_EQ(r.PageLength, 23);
  EXPECT_EQ(r.Uploads, 6);
  EXPECT_EQ(r.Downloads, 7);
  EXPECT_EQ(r.DailyBytes, 123456);
  EXPECT_EQ(r.Comment, "Raffle fan");
  EXPECT_EQ(r.ElapsedToday, 30);
  EXPECT_EQ(r.LastConference, -2);
  EXPECT_EQ(r.TotalBytesDownloaded, 70000);
  EXPECT_EQ(r.TotalBytesUploaded, -70000);
  EXPECT_EQ(r.DeleteFlag, 200);
  EXPECT_EQ(r.MessagesRead, 0x2345);
  EXPECT_EQ(r.MessagesLeft, -5);
}

TEST(UsersSys, WrittenBackForBothVersions) {
  ClockTime now;
  now.hour = 12;
  now.minute = 34;
  for (const char* name : {"users.sys", "users.sys.1499"}) {
    CallerRecord r;
    ParseUsersSys(DropFixture(name), 55, r);
    r.ExpirationDate = "930301";
    r.MinutesCharged = 5;
    r.SecurityLevel = 90;
    EXPECT_EQ(UpdateUsersSys(r, now), DropFixture(std::string(name) + ".out")) << name;
  }
}

TEST(UsersSys, AliasMarkerZeroGivesBlanks) {
  std::string bytes = DropFixture("users.sys");
  // Byte 258 marks whether an alias follows. With '0' the writer blanks the 26 alias bytes and
  // does not copy back the name still standing in the input.
  bytes[258] = '0';
  CallerRecord r;
  ParseUsersSys(bytes, 55, r);
  EXPECT_EQ(r.AliasName, "");
  EXPECT_EQ(UpdateUsersSys(r, ClockTime{}).substr(258), "0" + std::string(26, ' '));
}

TEST(UsersSys, ShortRecordIsAnError) {
  CallerRecord r;
  ExpectError(62, 55, [&] { ParseUsersSys(DropFixture("users.sys").substr(0, 284), 55, r); });
  ExpectError(62, 55, [&] { ParseUsersSys(DropFixture("users.sys.1499").substr(0, 257), 55, r); });
  ExpectError(62, 55, [&] { ParseUsersSys("", 55, r); });
}

TEST(BbsDayNumber, NoLeapDays) {
  // The stored low 16 bits, read back unsigned.
  auto day = [](int y, int m, int d) { return static_cast<uint16_t>(BbsDayNumber(y, m, d)); };
  // (1993 * 36525 - 69397500) / 100 = 33968, plus 59 days for January and February and 1 for the
  // day. 34028 is too large for a signed 16-bit value, hence the unsigned view.
  EXPECT_EQ(static_cast<uint16_t>(ExpirationDayNumber("930301")), 34028);
  EXPECT_EQ(day(1993, 3, 1), 34028);
  EXPECT_EQ(day(1900, 1, 1), 1);
  EXPECT_EQ(day(1993, 12, 31), 33968 + 31 + 334);
  EXPECT_EQ(day(1993, 13, 5), 33968 + 5);  // a month outside 1..12 adds nothing
  EXPECT_EQ(day(1992, 3, 1), 33603 + 1 + 59);  // (1992 * 36525 - 69397500) / 100 = 33603
  EXPECT_EQ(day(1993, 2, 29), day(1993, 3, 1));
  EXPECT_EQ(ExpirationDayNumber(""), BbsDayNumber(1900, 0, 0));
}

TEST(PcboardRecords, ArbitraryBytesGiveARecordOrError62) {
  // A fixed seed repeats the same rounds, and sizes from 0 to 599 can fall on both sides of the
  // 128, 258, 285 and 400 byte limits.
  std::mt19937 random(1993);
  for (int round = 0; round < 300; ++round) {
    std::string bytes(random() % 600, ' ');
    for (char& c : bytes) c = static_cast<char>(random());
    CallerRecord r;
    r.DropFileKind = random() % 2 == 0 ? DropKind::kPcboardSys : DropKind::kUsersSys;
    try {
      if (ParsePcbSys(bytes, r.DropFileKind, kLoc, r)) {
        EXPECT_EQ(UpdatePcbSys(r).size(), 128u);
      }
      // Stands outside the if so that a false return is held to the same rule: "no caller" may
      // come only from a full record.
      EXPECT_GE(bytes.size(), 128u);
    } catch (const DropFileError& e) {
      EXPECT_EQ(e.number, 62);
      EXPECT_LT(bytes.size(), 128u);
    }
    try {
      ParsePcbUser(bytes, r.DropFileKind, 52, r);
      EXPECT_EQ(UpdatePcbUser(r).size(), 400u);
    } catch (const DropFileError& e) {
      EXPECT_EQ(e.number, 62);
      EXPECT_LT(bytes.size(), 400u);
    }
    try {
      ParseUsersSys(bytes, 55, r);
      EXPECT_EQ(UpdateUsersSys(r, ClockTime{}).size(), r.UsersSysVersion >= 1500 ? 285u : 258u);
    } catch (const DropFileError& e) {
      EXPECT_EQ(e.number, 62);
      // 285 is the upper limit because the version bytes are random too: from 258 to 284 bytes the
      // outcome depends on them.
      EXPECT_LT(bytes.size(), 285u);
    }
  }
}
