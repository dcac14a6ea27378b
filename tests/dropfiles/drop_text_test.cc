/*
 * Gives the Parse functions drop files as strings, checks the CallerRecord fields they fill, and
 * then checks the lines the Format functions produce from that record. Small helpers parse into a
 * fresh record at a fixed time, and WithLine swaps one line of a good fixture so that a test
 * varies a single value. Parsing stores the minutes in EntryMinutesLeft while formatting writes
 * MinutesLeft, so a test that compares written minutes sets MinutesLeft in between. Towards the
 * end a random test sends one shared record through the parsers in turn, so that leftovers of one
 * format meet the next.
 */
#include "dropfiles/drop_text.h"

#include <gtest/gtest.h>

#include <random>

#include "common/text.h"
#include "dropfiles/drop_error.h"
#include "tests/drop_fixture.h"

namespace {

// A time on one fixed day; the tests vary only the hour and the minute.
ClockTime At(int hour, int minute) {
  ClockTime t;
  t.year = 1993;
  t.month = 12;
  t.day = 22;
  t.hour = hour;
  t.minute = minute;
  return t;
}

std::vector<std::string> DoorLines() { return SplitLines(DropFixture("door.sys")); }

// The content with line n (1-based) replaced.
std::string WithLine(const std::string& bytes, int n, const std::string& line) {
  std::vector<std::string> lines = SplitLines(bytes);
  lines.at(n - 1) = line;
  return CrLf(lines);
}

std::string DoorWith(int n, const std::string& line) { return WithLine(DropFixture("door.sys"), n, line); }

// The clock says 14:20 while the fixture's logon time is 14:05, so a test can tell which of the
// two a logon time came from.
CallerRecord Door(const std::string& bytes) {
  CallerRecord rec;
  ParseDoorSys(bytes, At(14, 20), rec);
  return rec;
}

std::vector<std::string> LinesOf(const std::string& bytes) { return SplitLines(bytes); }

}  // namespace

TEST(DoorSys, ReadsEveryLine) {
  CallerRecord r = Door(DropFixture("door.sys"));
  EXPECT_EQ(r.DropFileKind, DropKind::kDoorSys);
  EXPECT_EQ(r.ComPortText, "COM2:");
  EXPECT_EQ(r.ComPort, 2);
  EXPECT_EQ(r.BaudRate, "19200");
  EXPECT_EQ(r.DoorSysBaudText, "19200");
  EXPECT_EQ(r.DataBits, 8);
  EXPECT_EQ(r.NodeNumber, 3);
  EXPECT_EQ(r.PortRate, "38400");
  EXPECT_TRUE(r.LocalScreenOn);
  EXPECT_EQ(r.PrinterOn, 0);
  EXPECT_EQ(r.PageBellOn, -1);
  EXPECT_EQ(r.CallerAlarmOn, 0);
  EXPECT_EQ(r.FullName, "John Q Public");
  EXPECT_EQ(r.City, "Springfield, IL");
  EXPECT_EQ(r.HomePhone, "217-555-1212");
  EXPECT_EQ(r.DataPhone, "217-555-3434");
  EXPECT_EQ(r.Password, "SECRET");
  EXPECT_EQ(r.SecurityLevel, 110);
  EXPECT_EQ(r.TimesOn, 42);
  // This date is stored with dashes, while the expiration, birth and last scan dates below keep
  // their slashes.
  EXPECT_EQ(r.LastCallDate, "12-21-93");
  EXPECT_EQ(r.SecondsLeftText, "3600");
  EXPECT_EQ(r.EntryMinutesLeft, 60);
  EXPECT_EQ(r.GraphicsText, "GR");
  EXPECT_TRUE(r.ColorOn);
  EXPECT_EQ(r.PageLength, 24);
  EXPECT_EQ(r.ExpertText, "N");
  EXPECT_EQ(r.ConferencesText, "1,2,3");
  EXPECT_EQ(r.ExitConferenceText, "2");
  EXPECT_EQ(r.ExpirationDate, "12/31/99");
  EXPECT_EQ(r.UserRecordNumber, 17);
  EXPECT_EQ(r.ProtocolText, "Z");
  EXPECT_EQ(r.Uploads, 5);
  EXPECT_EQ(r.Downloads, 12);
  EXPECT_EQ(r.KbToday, 100);
  EXPECT_EQ(r.KbDailyLimit, 1000);
  EXPECT_EQ(r.BirthDate, "01/15/60");
  EXPECT_EQ(r.MainDirPath, "C:\\BBS\\MAIN");
  EXPECT_EQ(r.GenDirPath, "C:\\BBS\\GEN");
  EXPECT_EQ(r.DoorSysSysopName, "Sam Sysop");
  EXPECT_EQ(r.AliasName, "JQP");
  EXPECT_EQ(r.EventTime, "02:30");
  EXPECT_EQ(r.ErrorCorrecting, 1);
  EXPECT_EQ(r.AnsiSupportText, "Y");
  EXPECT_EQ(r.RecordLockingText, "Y");
  EXPECT_EQ(r.DefaultColor, 7);
  EXPECT_EQ(r.TimeCredits, 0);
  EXPECT_EQ(r.LastScanDate, "12/20/93");
  EXPECT_EQ(r.LogonTime, "14:05");
  // Minutes since midnight: 14 * 60 + 5 = 845.
  EXPECT_EQ(r.LogonMinute, 14 * 60 + 5);
  EXPECT_EQ(r.LastCallTime, "09:30");
  EXPECT_EQ(r.MaxDailyFiles, 50);
  EXPECT_EQ(r.FilesToday, 3);
  EXPECT_EQ(r.KbUploaded, 512);
  EXPECT_EQ(r.KbDownloaded, 2048);
  EXPECT_EQ(r.Comment, "Likes raffles");
  EXPECT_EQ(r.DoorsOpened, 4);
  EXPECT_EQ(r.MessagesLeft, 9);
}

TEST(DoorSys, PortLineDecidesTheLocalCall) {
  struct {
    const char* line;
    int port;
    const char* baud;
  } cases[] = {
      {"COM1:", 1, "19200"}, {"COM15:", 15, "19200"}, {"COM0:", 0, "LOCAL"},
      {"COM16:", 0, "LOCAL"}, {"COM", 0, "LOCAL"},   {"", 0, "LOCAL"},
  };
  for (const auto& c : cases) {
    CallerRecord r = Door(DoorWith(1, c.line));
    EXPECT_EQ(r.ComPort, c.port) << c.line;
    EXPECT_EQ(r.BaudRate, c.baud) << c.line;
    EXPECT_EQ(r.DoorSysBaudText, "19200") << c.line;
  }
}

TEST(DoorSys, LocalCallKeepsLinesOneAndTwo) {
  CallerRecord r = Door(DoorWith(1, "COM0:"));
  r.MinutesLeft = 60;
  std::vector<std::string> out = LinesOf(FormatDoorSys(r));
  EXPECT_EQ(out[0], "COM0:");
  EXPECT_EQ(out[1], "19200");
}

TEST(DoorSys, LastCallDateTakesDashes) {
  struct {
    const char* line;
    const char* date;
  } cases[] = {{"12/21/93", "12-21-93"}, {"12-21-93", "12-21-93"}, {"", ""}, {"12/21/1993", "12-21-93"}};
  for (const auto& c : cases) {
    CallerRecord r = Door(DoorWith(17, c.line));
    EXPECT_EQ(r.LastCallDate, c.date) << c.line;
    EXPECT_EQ(LinesOf(FormatDoorSys(r))[16], c.date) << c.line;
  }
}

// The text is stored in upper case. GR and RIP mean colour; NG and a bare number do not.
TEST(DoorSys, GraphicsLine) {
  struct {
    const char* line;
    const char* text;
    bool color;
  } cases[] = {{"GR", "GR", true}, {"gr", "GR", true}, {"RIP", "RIP", true}, {"NG", "NG", false}, {"7", "7", false}};
  for (const auto& c : cases) {
    CallerRecord r = Door(DoorWith(20, c.line));
    EXPECT_EQ(r.GraphicsText, c.text) << c.line;
    EXPECT_EQ(r.ColorOn, c.color) << c.line;
  }
}

// Parsing stops at the first character that is not part of a number, so "12abc" is 12 and an empty
// line is 0. Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Values too large stop
// at the field's limit instead of wrapping: 70000 becomes 32767 in the 16-bit TimesOn but fits the
// 32-bit SecurityLevel, which stops at 2147483647.
TEST(DoorSys, NumbersTakeTheirLeadingValueAndFieldWidth) {
  EXPECT_EQ(Door(DoorWith(16, "12abc")).TimesOn, 12);
  EXPECT_EQ(Door(DoorWith(16, "")).TimesOn, 0);
  EXPECT_EQ(Door(DoorWith(16, "2.5")).TimesOn, 2);
  EXPECT_EQ(Door(DoorWith(16, "3.5")).TimesOn, 4);
  EXPECT_EQ(Door(DoorWith(16, "70000")).TimesOn, 32767);
  EXPECT_EQ(Door(DoorWith(16, "-70000")).TimesOn, -32768);
  EXPECT_EQ(Door(DoorWith(15, "70000")).SecurityLevel, 70000);
  EXPECT_EQ(Door(DoorWith(15, "99999999999")).SecurityLevel, 2147483647);
  // Three hundred digits overflow any integer type on the way, and still end at the field's limit.
  EXPECT_EQ(Door(DoorWith(19, std::string(300, '9'))).EntryMinutesLeft, 32767);
}

TEST(DoorSys, EndsAfterTheEmptyDirectoryLinesOnlyWhereTheFileEnded) {
  std::vector<std::string> all = DoorLines();
  all[16] = "12-21-93";  // the last call's date as it goes back, with dashes
  // Takes the first count lines of the fixture and blanks the ones listed, which are numbered from
  // 1.
  auto cut = [&](size_t count, std::vector<int> emptied) {
    std::vector<std::string> lines(all.begin(), all.begin() + static_cast<long>(count));
    for (int n : emptied) lines[static_cast<size_t>(n - 1)] = "";
    return lines;
  };
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    size_t written;
  };
  for (const Case& c : {
           Case{"every line", cut(52, {}), 52},
           Case{"52 lines, the directories empty (as Magicka writes it)", cut(52, {33, 34}), 52},
           Case{"52 lines, the main directory empty", cut(52, {33}), 52},
           Case{"40 lines, the directories empty", cut(40, {33, 34}), 40},
           Case{"ended after line 32", cut(32, {}), 32},
           Case{"ended after line 33", cut(33, {}), 33},
           Case{"33 lines, the last empty", cut(33, {33}), 33},
       }) {
    SCOPED_TRACE(c.what);
    CallerRecord r = Door(CrLf(c.lines));
    // With no time spent, the seconds and minutes lines go back as they came, so the whole text
    // can be compared.
    r.MinutesLeft = r.EntryMinutesLeft;
    std::vector<std::string> expected = c.lines;
    expected.resize(c.written);
    EXPECT_EQ(FormatDoorSys(r), CrLf(expected));
  }
}

// The seconds move by 60 for each minute spent or given. From 14430 with 240 minutes, one minute
// spent leaves 14430 - 60 = 14370, so the odd 30 seconds survive; ten minutes given turn 14400
// into 15000. When the two lines disagree, as with 0 or 99999 seconds, the result is the minutes
// times 60: 239 * 60 = 14340.
TEST(DoorSys, SecondsLeftGoBackInStepWithTheMinutes) {
  struct Case {
    const char* seconds;  // line 18 as the BBS wrote it, line 19 240
    int minutesLeft;
    const char* written;
  };
  for (const Case& c : {
           Case{"14400", 240, "14400"},  // nothing spent
           Case{"14400", 239, "14340"},
           Case{"14430", 239, "14370"},  // the half minute the BBS gave stays
           Case{"14400", 250, "15000"},  // the sysop gave time
           Case{"0", 239, "14340"},      // lines that disagreed: the minutes
           Case{"99999", 239, "14340"},
           Case{"", 239, "14340"},
           Case{"14400", 0, "0"},
       }) {
    SCOPED_TRACE(c.seconds);
    CallerRecord r = Door(WithLine(DoorWith(18, c.seconds), 19, "240"));
    EXPECT_EQ(r.SecondsLeftText, c.seconds);
    r.MinutesLeft = static_cast<int16_t>(c.minutesLeft);
    std::vector<std::string> lines = LinesOf(FormatDoorSys(r));
    EXPECT_EQ(lines[17], c.written);
    EXPECT_EQ(lines[18], std::to_string(c.minutesLeft));
  }
}

TEST(DoorSys, LineEndsOfEveryKindAndBlanksAround) {
  std::string crlf = DropFixture("door.sys");
  std::string lf, cr, padded;
  for (const std::string& line : DoorLines()) {
    lf += line + "\n";
    cr += line + "\r";
    padded += "  " + line + "   \r\n";
  }
  // Comparing the formatted text covers all the lines at once. It shows that LF, CR and CR LF are
  // read alike and that blanks around a line are dropped.
  std::string expected = FormatDoorSys(Door(crlf));
  EXPECT_EQ(FormatDoorSys(Door(lf)), expected);
  EXPECT_EQ(FormatDoorSys(Door(cr)), expected);
  EXPECT_EQ(FormatDoorSys(Door(padded)), expected);
}

// Lines missing at the end read as empty, so numbers become 0 and the screen flag is off. The
// logon time is the exception: without its line it comes from the clock, here 14:20.
TEST(DoorSys, ShortFileGivesEmptyLinesAndTheLogonTimeNow) {
  CallerRecord r = Door("COM1:\r\n2400\r\n");
  EXPECT_EQ(r.ComPort, 1);
  EXPECT_EQ(r.BaudRate, "2400");
  EXPECT_EQ(r.FullName, "");
  EXPECT_EQ(r.SecurityLevel, 0);
  EXPECT_FALSE(r.LocalScreenOn);
  EXPECT_EQ(r.LogonTime, "14:20");
  EXPECT_EQ(r.LogonMinute, 14 * 60 + 20);
  // An empty line 33 ends the rewritten file after line 32.
  EXPECT_EQ(LinesOf(FormatDoorSys(r)).size(), 32u);
}

TEST(DoorSys, AnyBytesAreKeptAsText) {
  // The length is passed because the text contains a zero byte, at which a plain C string would
  // end. It holds no CR or LF, so it remains one line.
  std::string garbage("\x01\x00\xff\x1b[2J\x7f", 7);
  // One mebibyte on a single line, to show that a line's length is not limited.
  std::string huge(1 << 20, 'A');
  CallerRecord r = Door(DoorWith(10, garbage));
  EXPECT_EQ(r.FullName, garbage);
  r.MinutesLeft = 60;
  std::vector<std::string> expected = DoorLines();
  expected[9] = garbage;
  expected[16] = "12-21-93";
  EXPECT_EQ(FormatDoorSys(r), CrLf(expected));
  CallerRecord big = Door(DoorWith(50, huge));
  EXPECT_EQ(big.Comment, huge);
  EXPECT_EQ(LinesOf(FormatDoorSys(big))[49], huge);
}

TEST(DoorSys, WrittenBackWithTheChangedValues) {
  CallerRecord r = Door(DropFixture("door.sys"));
  r.MinutesLeft = 45;
  r.SecurityLevel = 120;
  r.PrinterOn = -1;
  r.PageBellOn = 0;
  EXPECT_EQ(FormatDoorSys(r), DropFixture("door.sys.out"));
}

// Only the blanks in front go: "  7 " is written as "7 ", with the trailing one kept.
TEST(DoorSys, ExitConferenceWrittenWithoutLeadingBlanks) {
  CallerRecord r = Door(DropFixture("door.sys"));
  r.ExitConferenceText = "  7 ";
  EXPECT_EQ(LinesOf(FormatDoorSys(r))[23], "7 ");
}

namespace {

std::string FixtureWith(const std::string& name, int n, const std::string& line) {
  return WithLine(DropFixture(name), n, line);
}

CallerRecord Callinfo(const std::string& bytes) {
  CallerRecord rec;
  ParseCallinfoBbs(bytes, rec);
  return rec;
}

}  // namespace

TEST(CallinfoBbs, ReadsTheLinesTheDoorUses) {
  CallerRecord r = Callinfo(DropFixture("callinfo.bbs"));
  EXPECT_EQ(r.DropFileKind, DropKind::kCallinfoBbs);
  EXPECT_EQ(r.FullName, "JOHN PUBLIC");
  EXPECT_EQ(r.BaudRate, "9600");
  EXPECT_EQ(r.SecurityLevel, 50);
  EXPECT_EQ(r.EntryMinutesLeft, 60);
  EXPECT_TRUE(r.ColorOn);
  EXPECT_EQ(r.UserRecordNumber, 17);
  EXPECT_EQ(r.MinutesUsed, 5);
  // The whole stamp is kept as it was read, and the time is taken from its front: 14:05, which is
  // minute 845.
  EXPECT_EQ(r.LogonStampText, "14:05  12/21/93");
  EXPECT_EQ(r.LogonTime, "14:05");
  EXPECT_EQ(r.LogonMinute, 845);
  EXPECT_EQ(r.CallinfoDateText, "12/20/93 09:30");
  EXPECT_EQ(r.LastCallDate, "12-20-93");
  EXPECT_EQ(r.ComPortText, "COM2");
  EXPECT_EQ(r.ComPort, 2);
  EXPECT_EQ(r.PortRate, "38400");
  // On is -1 in this format, while DOOR.SYS and SFDOORS.DAT give 1. Code that tests this field
  // should compare with 0.
  EXPECT_EQ(r.ErrorCorrecting, -1);
  EXPECT_EQ(r.NodeNumber, 3);
  EXPECT_TRUE(r.LocalScreenOn);
}

TEST(CallinfoBbs, SpeedCodesBothWays) {
  struct {
    const char* code;
    const char* speed;
    const char* written;
  } cases[] = {
      {"0", "2400", "0"}, {"1", "300", "1"},   {"2", "1200", "2"},     {"3", "9600", "3"},
      {"4", "19200", "4"}, {"5", "LOCAL", "5"}, {"9600", "9600", "3"}, {"7", "7", "7"},
      {"38400", "38400", "38400"}, {"", "", ""},
  };
  for (const auto& c : cases) {
    CallerRecord r = Callinfo(FixtureWith("callinfo.bbs", 2, c.code));
    EXPECT_EQ(r.BaudRate, c.speed) << c.code;
    std::vector<std::string> out = SplitLines(FormatCallinfoBbs(r));
    // Stops the test here if the count is wrong, before out[1] is read.
    ASSERT_EQ(out.size(), 36u);
    EXPECT_EQ(out[1], c.written) << c.code;
  }
}

TEST(CallinfoBbs, LocalFromLine28OrThePort) {
  for (const char* line : {"local", "LOCAL", "  Local "})
    EXPECT_EQ(Callinfo(FixtureWith("callinfo.bbs", 28, line)).BaudRate, "LOCAL") << line;
  EXPECT_EQ(Callinfo(FixtureWith("callinfo.bbs", 28, "LOCALLY")).BaudRate, "9600");
  CallerRecord r = Callinfo(FixtureWith("callinfo.bbs", 29, "COM0"));
  EXPECT_EQ(r.ComPort, 0);
  EXPECT_EQ(r.BaudRate, "LOCAL");
}

// An empty, zero or negative node becomes 1, so the record holds a usable node number after this
// reader.
TEST(CallinfoBbs, NodeLine) {
  struct {
    const char* line;
    int node;
  } cases[] = {{"", 1}, {"0", 1}, {"-4", 1}, {"4", 4}};
  for (const auto& c : cases) EXPECT_EQ(Callinfo(FixtureWith("callinfo.bbs", 35, c.line)).NodeNumber, c.node) << c.line;
}

// Two lines are read and 36 are written. Fields that had no line go back as their defaults, so
// numeric lines hold 0 and text lines are empty.
TEST(CallinfoBbs, ShortFileKeepsThirtySixLines) {
  CallerRecord r = Callinfo("JOHN\r\n3\r\n");
  EXPECT_EQ(r.NodeNumber, 1);
  EXPECT_EQ(r.ErrorCorrecting, 0);
  EXPECT_EQ(r.BaudRate, "LOCAL");  // no port line
  r.MinutesLeft = 10;
  std::string out = FormatCallinfoBbs(r);
  std::vector<std::string> lines(36);
  lines[0] = "JOHN";
  // The file said 3, for 9600, but without a port line the call is local, and local is written as
  // code 5.
  lines[1] = "5";
  // The numeric lines that had no value; they are written as 0, not left empty.
  for (int n : {4, 8, 9, 13, 14, 15, 16, 22, 23, 25, 26}) lines[n - 1] = "0";
  lines[4] = "10";
  // The node line, raised from nothing to 1.
  lines[34] = "1";
  EXPECT_EQ(out, CrLf(lines));
}

TEST(CallinfoBbs, WrittenBackWithTheChangedValues) {
  CallerRecord r = Callinfo(DropFixture("callinfo.bbs"));
  r.MinutesLeft = 45;
  r.MinutesUsed = 20;
  r.SecurityLevel = 60;
  EXPECT_EQ(FormatCallinfoBbs(r), DropFixture("callinfo.bbs.out"));
}

// USERINFO.DAT is read into a record DOOR.SYS has already filled. What it carries replaces the old
// value: the speed goes from 19200 to 14400 and the minutes from 60 to 58. The rest must be left
// alone, so the parser may not reset the record first.
TEST(UserinfoDat, ReadsOverWhatDoorSysGave) {
  CallerRecord r = Door(DropFixture("door.sys"));
  ParseUserinfoDat(DropFixture("userinfo.dat"), r);
  EXPECT_EQ(r.DropFileKind, DropKind::kUserinfoDat);
  EXPECT_EQ(r.BaudRate, "14400");
  EXPECT_EQ(r.CallinfoLine27, "1");
  EXPECT_EQ(r.ErrorCorrecting, 1);
  // The stamp has seconds, which LogonTime drops.
  EXPECT_EQ(r.LogonStampText, "14:05:33");
  EXPECT_EQ(r.LogonTime, "14:05");
  EXPECT_EQ(r.EntryMinutesLeft, 58);
  EXPECT_EQ(r.LastConference, 3);
  EXPECT_EQ(r.UserinfoLine11, 4);
  EXPECT_EQ(r.UserinfoLine13, 5);
  EXPECT_EQ(r.UserinfoLine17, 123456);
  EXPECT_EQ(r.UserinfoLine18, 654321);
  EXPECT_EQ(r.LastScanDate, "12-20-93");
  // What USERINFO.DAT does not carry stays as DOOR.SYS gave it.
  EXPECT_EQ(r.SecurityLevel, 110);
  EXPECT_EQ(r.ComPort, 2);
  EXPECT_EQ(r.City, "Springfield, IL");
}

TEST(UserinfoDat, WrittenBackWithTheMinutesLeft) {
  CallerRecord r;
  ParseUserinfoDat(DropFixture("userinfo.dat"), r);
  r.MinutesLeft = 40;
  EXPECT_EQ(FormatUserinfoDat(r), DropFixture("userinfo.dat.out"));
  // The blanks are added after parsing, so it is the formatter that has to trim them.
  r.LastScanDate = " 12-20-93 ";
  EXPECT_EQ(SplitLines(FormatUserinfoDat(r))[18], "12-20-93");
}

namespace {

// The clock is 16:45 while the fixture's logon second stands for 14:05, which keeps the two
// sources apart.
CallerRecord Sfdoors(const std::string& bytes) {
  CallerRecord rec;
  ParseSfdoorsDat(bytes, At(16, 45), rec);
  return rec;
}

}  // namespace

TEST(SfdoorsDat, ReadsTheLinesTheDoorUses) {
  CallerRecord r = Sfdoors(DropFixture("sfdoors.dat"));
  EXPECT_EQ(r.DropFileKind, DropKind::kSfdoorsDat);
  EXPECT_EQ(r.UserRecordNumber, 17);
  EXPECT_EQ(r.FullName, "JOHN PUBLIC");
  EXPECT_EQ(r.FirstName, "JOHN");
  EXPECT_EQ(r.BaudRate, "2400");
  EXPECT_EQ(r.ComPort, 2);
  EXPECT_EQ(r.EntryMinutesLeft, 60);
  EXPECT_TRUE(r.AnsiOn);
  EXPECT_TRUE(r.ColorOn);
  EXPECT_EQ(r.SecurityLevel, 50);
  EXPECT_EQ(r.TimeAllowed, 90);
  EXPECT_EQ(r.LogonSecond, 50700);
  // 50700 seconds are 14 hours (50400) and 5 minutes (300). Hours and minutes are joined without
  // padding, hence 14:5 and not 14:05.
  EXPECT_EQ(r.LogonTime, "14:5");
  EXPECT_EQ(r.LogonMinute, 16 * 60 + 45);  // from before reading
  EXPECT_EQ(r.SfdoorsSeconds, 1800);
  EXPECT_EQ(r.ErrorCorrecting, 1);
  EXPECT_EQ(r.NodeNumber, 3);
  EXPECT_EQ(r.DorinfoLine13, "EXTRA");
  EXPECT_EQ(r.LastCallDate, "12-22-93");
  EXPECT_EQ(r.TimesOn, 1);
  EXPECT_TRUE(r.LocalScreenOn);
}

// 32700 is 9 * 3600 + 5 * 60, so the text is 9:5; midnight gives 0:0.
TEST(SfdoorsDat, LogonTimeWithoutLeadingZeros) {
  EXPECT_EQ(Sfdoors(FixtureWith("sfdoors.dat", 15, "32700")).LogonTime, "9:5");
  EXPECT_EQ(Sfdoors(FixtureWith("sfdoors.dat", 15, "0")).LogonTime, "0:0");
}

TEST(SfdoorsDat, LocalSpeedAndFlags) {
  CallerRecord r = Sfdoors(FixtureWith("sfdoors.dat", 5, "0"));
  EXPECT_EQ(r.BaudRate, "LOCAL");
  EXPECT_EQ(SplitLines(FormatSfdoorsDat(r))[4], "0");
  CallerRecord plain = Sfdoors(WithLine(FixtureWith("sfdoors.dat", 10, "FALSE"), 21, "false"));
  EXPECT_FALSE(plain.AnsiOn);
  EXPECT_EQ(plain.ErrorCorrecting, 0);
  EXPECT_EQ(SplitLines(FormatSfdoorsDat(plain))[20], "FALSE");
  EXPECT_TRUE(Sfdoors(FixtureWith("sfdoors.dat", 10, "true")).AnsiOn);
}

TEST(SfdoorsDat, SecondsLineDividedBack) {
  CallerRecord r = Sfdoors(DropFixture("sfdoors.dat"));
  EXPECT_EQ(SplitLines(FormatSfdoorsDat(r))[15], "30");
  // 1859 / 60 is 30 with 59 left over, and the rest is dropped, not rounded up to 31.
  r.SfdoorsSeconds = 1859;
  EXPECT_EQ(SplitLines(FormatSfdoorsDat(r))[15], "30");
}

TEST(SfdoorsDat, LineThirtyThreeOnlyWhenGiven) {
  std::vector<std::string> lines = SplitLines(DropFixture("sfdoors.dat"));
  lines.resize(32);
  CallerRecord r = Sfdoors(CrLf(lines));
  EXPECT_EQ(SplitLines(FormatSfdoorsDat(r)).size(), 32u);
  lines.push_back("");  // an empty line 33 the BBS wrote goes back
  r = Sfdoors(CrLf(lines));
  EXPECT_EQ(SplitLines(FormatSfdoorsDat(r)).size(), 33u);
}

TEST(SfdoorsDat, WrittenBackWithTheChangedValues) {
  CallerRecord r = Sfdoors(DropFixture("sfdoors.dat"));
  r.MinutesLeft = 44;
  r.SecurityLevel = 55;
  EXPECT_EQ(FormatSfdoorsDat(r), DropFixture("sfdoors.dat.out"));
}

TEST(ChainTxt, ReadsTheLinesTheDoorUses) {
  CallerRecord r;
  ParseChainTxt(DropFixture("chain.txt"), r);
  EXPECT_EQ(r.DropFileKind, DropKind::kChainTxt);
  EXPECT_EQ(r.UserRecordNumber, 17);
  EXPECT_EQ(r.AliasName, "JQP");
  EXPECT_EQ(r.FullName, "John Q Public");
  // This reader keeps the slashes, unlike the DOOR.SYS and CALLINFO.BBS readers, which turn them
  // into dashes.
  EXPECT_EQ(r.LastCallDate, "12/21/93");
  EXPECT_EQ(r.PageLength, 24);
  EXPECT_EQ(r.SecurityLevel, 50);
  EXPECT_TRUE(r.ColorOn);
  EXPECT_EQ(r.EntryMinutesLeft, 60);
  EXPECT_EQ(r.BaudLineText, "14400");
  EXPECT_EQ(r.BaudRate, "14400");
  EXPECT_EQ(r.ComPort, 2);
  EXPECT_EQ(r.DropBbsName, "The Brindle BBS");
  EXPECT_EQ(r.LogonSecond, 50700);
  EXPECT_EQ(r.MinutesUsed, 10);
  EXPECT_EQ(r.KbUploaded, 512);
  EXPECT_EQ(r.Uploads, 5);
  EXPECT_EQ(r.KbDownloaded, 2048);
  EXPECT_EQ(r.Downloads, 12);
  EXPECT_EQ(r.NodeNumber, 1);
  EXPECT_TRUE(r.LocalScreenOn);
}

TEST(ChainTxt, KilobytesMeanLocalAndColourNeedsAOne) {
  CallerRecord r;
  ParseChainTxt(WithLine(FixtureWith("chain.txt", 20, "KB"), 14, "0"), r);
  EXPECT_EQ(r.BaudRate, "LOCAL");
  EXPECT_EQ(r.BaudLineText, "KB");
  EXPECT_FALSE(r.ColorOn);
  CallerRecord s;
  ParseChainTxt(FixtureWith("chain.txt", 16, "119.5"), s);
  EXPECT_EQ(s.EntryMinutesLeft, 2);  // 120 seconds: the half goes to the even neighbour
  ParseChainTxt(FixtureWith("chain.txt", 16, "118.5"), s);
  // 118.5 rounds to 118, and 118 / 60 leaves one whole minute.
  EXPECT_EQ(s.EntryMinutesLeft, 1);
}

namespace {

// The path has to be in the record before parsing, since the node number is taken from the file
// name and not from the content.
CallerRecord Dorinfo(const std::string& bytes, const std::string& path = "/BBS/NODE1/DORINFO1.DEF") {
  CallerRecord rec;
  rec.DropFilePath = path;
  ParseDorinfoDef(bytes, At(16, 45), rec);
  return rec;
}

}  // namespace

TEST(DorinfoDef, ReadsTheLinesTheDoorUses) {
  CallerRecord r = Dorinfo(DropFixture("dorinfo1.def"));
  EXPECT_EQ(r.DropFileKind, DropKind::kDorinfoDef);
  EXPECT_EQ(r.DropBbsName, "The Brindle BBS");
  EXPECT_EQ(r.DorinfoSysopFirst, "SAM");
  EXPECT_EQ(r.DorinfoSysopLast, "SYSOP");
  EXPECT_EQ(r.ComPort, 2);
  EXPECT_EQ(r.BaudRate, "2400");
  // The speed is the part before the first blank, 2400; the full line is kept so that it can go
  // back unchanged.
  EXPECT_EQ(r.BaudLineText, "2400 BAUD,N,8,1");
  EXPECT_EQ(r.PortRate, "2400");
  EXPECT_EQ(r.FirstName, "JOHN");
  EXPECT_EQ(r.LastName, "PUBLIC");
  EXPECT_EQ(r.FullName, "JOHN PUBLIC");
  EXPECT_TRUE(r.ColorOn);
  EXPECT_EQ(r.SecurityLevel, 30);
  EXPECT_EQ(r.EntryMinutesLeft, 45);
  EXPECT_EQ(r.DorinfoLine13, "-1");
  EXPECT_EQ(r.NodeNumber, 1);
  EXPECT_EQ(r.LogonTime, "16:45");
  EXPECT_EQ(r.TimesOn, 1);
  // DORINFO1.DEF has no line for the last call or the number of calls, so both are defaults.
  EXPECT_EQ(r.LastCallDate, "01-01-80");
  EXPECT_TRUE(r.LocalScreenOn);
  EXPECT_TRUE(r.AliasName.empty());
}

// The digit in front of the extension is the node. A letter or no character at all gives 1, and a
// path without a directory works too.
TEST(DorinfoDef, NodeFromTheFileName) {
  struct {
    const char* path;
    int node;
  } cases[] = {{"/BBS/DORINFO1.DEF", 1}, {"/BBS/DORINFO3.DEF", 3}, {"/BBS/DORINFOA.DEF", 1}, {"DORINFO9.DEF", 9},
               {"/X/DORINFO.DEF", 1}};
  for (const auto& c : cases) EXPECT_EQ(Dorinfo(DropFixture("dorinfo1.def"), c.path).NodeNumber, c.node) << c.path;
}

// Without a blank the whole line counts as the speed. Port 0 turns both rates into LOCAL, yet the
// original speed line stays in BaudLineText.
TEST(DorinfoDef, SpeedLineWithoutABlankIsTheSpeed) {
  EXPECT_EQ(Dorinfo(FixtureWith("dorinfo1.def", 5, "38400")).BaudRate, "38400");
  CallerRecord r = Dorinfo(FixtureWith("dorinfo1.def", 4, "COM0"));
  EXPECT_EQ(r.BaudRate, "LOCAL");
  EXPECT_EQ(r.PortRate, "LOCAL");
  EXPECT_EQ(r.BaudLineText, "2400 BAUD,N,8,1");
}

// A number of zero or more is written with a blank where the sign would be, and a negative one
// puts its minus there: " 30", " 0" and "-5".
TEST(DorinfoDef, LevelAndMinutesWithTheirLeadingBlank) {
  CallerRecord r = Dorinfo(DropFixture("dorinfo1.def"));
  r.MinutesLeft = 45;
  std::vector<std::string> out = SplitLines(FormatDorinfoDef(r));
  EXPECT_EQ(out[10], " 30");
  EXPECT_EQ(out[11], " 45");
  r.SecurityLevel = -5;
  r.MinutesLeft = 0;
  out = SplitLines(FormatDorinfoDef(r));
  EXPECT_EQ(out[10], "-5");
  EXPECT_EQ(out[11], " 0");
}

TEST(DorinfoDef, GraphicsZeroMeansNoColour) {
  EXPECT_FALSE(Dorinfo(FixtureWith("dorinfo1.def", 10, "0")).ColorOn);
  EXPECT_TRUE(Dorinfo(FixtureWith("dorinfo1.def", 10, "2")).ColorOn);
}

TEST(DorinfoDef, WrittenBackRemoteAndLocal) {
  CallerRecord r = Dorinfo(DropFixture("dorinfo1.def"));
  r.MinutesLeft = 40;
  EXPECT_EQ(FormatDorinfoDef(r), DropFixture("dorinfo1.def.out"));
  // The same record is formatted again, so LocalOnly alone accounts for the different bytes.
  r.LocalOnly = true;
  EXPECT_EQ(FormatDorinfoDef(r), DropFixture("dorinfo1.def.local.out"));
}

TEST(DorinfoDef, TwelveLinesWithoutLineThirteen) {
  std::vector<std::string> lines = SplitLines(DropFixture("dorinfo1.def"));
  lines.resize(12);
  lines[0] = "  The Brindle BBS  ";
  CallerRecord r = Dorinfo(CrLf(lines));
  r.MinutesLeft = 45;
  lines[0] = "The Brindle BBS";
  EXPECT_EQ(FormatDorinfoDef(r), CrLf(lines));
  lines.push_back("");  // an empty line 13 the BBS wrote goes back
  r = Dorinfo(CrLf(lines));
  r.MinutesLeft = 45;
  EXPECT_EQ(FormatDorinfoDef(r), CrLf(lines));
}

namespace {

// This format carries neither a port nor a node. Both are set beforehand so that a test can see
// the parser leave them alone.
CallerRecord Gtuser(const std::string& bytes) {
  CallerRecord rec;
  rec.ComPort = 2;
  rec.NodeNumber = 4;
  ParseGtuserBbs(bytes, At(14, 20), rec);
  return rec;
}

}  // namespace

TEST(GtuserBbs, ReadsTheFields) {
  CallerRecord r = Gtuser(DropFixture("gtuser.bbs"));
  EXPECT_EQ(r.DropFileKind, DropKind::kGtuserBbs);
  EXPECT_EQ(r.SecurityLevel, 52);
  EXPECT_EQ(r.FirstName, "JOHN");
  EXPECT_EQ(r.LastName, "PUBLIC");
  EXPECT_EQ(r.FullName, "JOHN PUBLIC");
  EXPECT_EQ(r.PortRate, "38400");
  EXPECT_EQ(r.BaudRate, "14400");
  EXPECT_TRUE(r.ColorOn);
  EXPECT_EQ(r.LastCallDate, "12-21-93");
  EXPECT_EQ(r.LogonTime, "14:05");
  EXPECT_EQ(r.LogonMinute, 845);
  // The caller logged on at 14:05 and the clock says 14:20, so 15 minutes of the 45 are used up.
  EXPECT_EQ(r.EntryMinutesLeft, 45 - 15);
  EXPECT_TRUE(r.LocalScreenOn);
  EXPECT_EQ(r.ComPort, 2);
  EXPECT_EQ(r.NodeNumber, 4);
}

// The level is the character's place counted down from the end of a list. Digits 0 to 9 give 62 to
// 53, A to Z give 52 to 27 and a to z give 26 to 1, so '5' is 62 - 5 = 57. Any other character,
// such as '#' or a byte above ASCII, gives 63.
TEST(GtuserBbs, LevelFromTheFirstCharacter) {
  struct {
    char c;
    int level;
  } cases[] = {{'A', 52}, {'5', 57}, {'#', 63}, {'0', 62}, {'9', 53}, {'Z', 27}, {'a', 26}, {'z', 1}, {'\xe9', 63}};
  for (const auto& c : cases) {
    std::string line = DropFixture("gtuser.bbs");
    line[0] = c.c;
    EXPECT_EQ(Gtuser(line).SecurityLevel, c.level) << c.c;
  }
}

TEST(GtuserBbs, SpeedsNamesAndLimits) {
  CallerRecord r = Gtuser("5 ANN ; LOCAL NONE 01-01-93 30 90 14:10\r\n");
  // A semicolon marks a missing last name and becomes one blank. The full name is still joined
  // with a blank of its own, so it ends in two.
  EXPECT_EQ(r.LastName, " ");
  EXPECT_EQ(r.FullName, "ANN  ");
  EXPECT_EQ(r.BaudRate, "LOCAL");
  EXPECT_FALSE(r.ColorOn);
  // The limit that counts is the 30, not the 90, less the ten minutes between 14:10 and 14:20.
  EXPECT_EQ(r.EntryMinutesLeft, 30 - 10);
  CallerRecord s = Gtuser("5 ANN LEE 2400 ANSI 01-01-93 30 90 14:10");
  EXPECT_EQ(s.BaudRate, "2400");
  // A single speed fills BaudRate and leaves the port rate empty. The line also has no line end,
  // which is accepted.
  EXPECT_EQ(s.PortRate, "");
}

// An empty file has no line to read and gives 62. A line that is there but lacks fields gives 5,
// even when only the logon time is missing, as in the last row.
TEST(GtuserBbs, LinesItCannotTakeApart) {
  struct {
    const char* bytes;
    int number;
  } cases[] = {
      {"", 62},
      {"\r\n", 5},
      {"AJOHNPUBLIC", 5},
      {"A JOHN PUBLIC 2400 ANSI 12-21-93 60", 5},
      {"A JOHN PUBLIC 2400 ANSI 12-21-93 60 45", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    ExpectError(c.number, 45, [&] { Gtuser(c.bytes); });
  }
}

namespace {

CallerRecord Tribbs(const std::string& bytes) {
  CallerRecord rec;
  ParseTribbsSys(bytes, At(16, 45), rec);
  return rec;
}

}  // namespace

TEST(TribbsSys, ReadsUntrimmedLines) {
  CallerRecord r = Tribbs(DropFixture("tribbs.sys"));
  EXPECT_EQ(r.DropFileKind, DropKind::kTribbsSys);
  EXPECT_EQ(r.UserRecordNumber, 17);
  EXPECT_EQ(r.FullName, "John Q Public");
  EXPECT_EQ(r.FirstName, "John");
  EXPECT_EQ(r.SecurityLevel, 50);
  EXPECT_EQ(r.ExpertText, "N");
  EXPECT_TRUE(r.AnsiOn);
  EXPECT_EQ(r.EntryMinutesLeft, 60);
  EXPECT_EQ(r.City, "Springfield, IL  ");
  EXPECT_EQ(r.NodeNumber, 2);
  EXPECT_EQ(r.ComPort, 1);
  EXPECT_EQ(r.BaudRate, "9600");
  EXPECT_EQ(r.PortRate, "38400");
  EXPECT_EQ(r.TribbsLine15, " Brindle ");
  EXPECT_EQ(r.ErrorCorrecting, -1);
  EXPECT_EQ(r.DropBbsName, "The Brindle BBS");
  EXPECT_EQ(r.SysopName, "Sam T Sysop");
  // The sysop's name is split at its first blank, so everything after Sam belongs to the last
  // name.
  EXPECT_EQ(r.SysopFirstName, "Sam");
  EXPECT_EQ(r.SysopLastName, "T Sysop");
  EXPECT_EQ(r.LogonTime, "16:45");
  EXPECT_EQ(r.TimesOn, 1);
  EXPECT_EQ(r.LastCallDate, "01-01-80");
  EXPECT_TRUE(r.LocalScreenOn);
}

TEST(TribbsSys, ZeroSpeedsAreLocal) {
  std::vector<std::string> lines = SplitLines(DropFixture("tribbs.sys"));
  lines[12] = "0";
  lines[13] = "0";
  CallerRecord r = Tribbs(CrLf(lines));
  EXPECT_EQ(r.BaudRate, "LOCAL");
  EXPECT_EQ(r.PortRate, "LOCAL");
  r.MinutesLeft = 60;
  EXPECT_EQ(FormatTribbsSys(r), CrLf(lines));
  lines[13] = "57600";
  EXPECT_EQ(Tribbs(CrLf(lines)).PortRate, "57600");
}

// A name of one word cannot be split, so the first and last names that were in the record before
// stay.
TEST(TribbsSys, OneWordSysopName) {
  CallerRecord r;
  r.SysopFirstName = "From";
  r.SysopLastName = "Config";
  ParseTribbsSys(FixtureWith("tribbs.sys", 18, "  Sam  "), At(16, 45), r);
  EXPECT_EQ(r.SysopName, "Sam");
  EXPECT_EQ(r.SysopFirstName, "From");
  EXPECT_EQ(r.SysopLastName, "Config");
}

TEST(TribbsSys, WrittenBackWithTheChangedValues) {
  CallerRecord r = Tribbs(DropFixture("tribbs.sys"));
  r.MinutesLeft = 45;
  r.AnsiOn = false;
  EXPECT_EQ(FormatTribbsSys(r), DropFixture("tribbs.sys.out"));
}

// The list has the requested size whatever the text holds: four lines are padded with empty ones
// to six, and a request for one drops the rest. CR LF counts as one line end, and passing true
// strips the blanks from " b ".
TEST(DropFileLines, ExactlyTheCountAskedFor) {
  EXPECT_EQ(DropFileLines("a\r\n b \nc\rd", 6, true), (std::vector<std::string>{"a", "b", "c", "d", "", ""}));
  EXPECT_EQ(DropFileLines("a\r\n b \n", 1, false), (std::vector<std::string>{"a"}));
  EXPECT_EQ(DropFileLines("\r\n\r\nx", 3, false), (std::vector<std::string>{"", "", "x"}));
}

namespace {

// Counts CR LF pairs; -1 when the text holds a CR or LF outside such a pair.
int CrLfLines(const std::string& text) {
  // Text after the last pair is not counted, so a file that lacks its final line end comes out one
  // short.
  int pairs = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++pairs;
      // Steps over the LF of the pair, which would otherwise be taken for a stray one in the next
      // round.
      ++i;
    } else if (text[i] == '\r' || text[i] == '\n') {
      return -1;
    }
  }
  return pairs;
}

}  // namespace

// Whatever the bytes, the formatters must produce the right number of whole lines, and the parsers
// may fail only with the error numbers listed. Any other exception escapes and fails the test.
TEST(TextDropFiles, ArbitraryBytesGiveWholeFiles) {
  // A fixed seed makes the standard generator give the same sequence again, so a failing round can
  // be repeated.
  std::mt19937 random(1993);
  // CR and LF appear twice to make line ends frequent. The zero byte is part of the set, which is
  // why its size comes from sizeof, less the terminator.
  const char alphabet[] = "\r\n\r\n  0123456789-/:,;YNGRCOMLAKB\x00\x1a\xff";
  for (int round = 0; round < 300; ++round) {
    std::string bytes(random() % 3000, ' ');
    // About a quarter of the bytes can have any value; the rest come from the alphabet, which
    // gives the parsers numbers, dates and times to work on.
    for (char& c : bytes) c = random() % 4 == 0 ? static_cast<char>(random()) : alphabet[random() % (sizeof alphabet - 1)];
    ClockTime now = At(static_cast<int>(random() % 24), static_cast<int>(random() % 60));
    // One record passes through all the parsers of a round, so a value left by an earlier format
    // must not upset a later one.
    CallerRecord r;
    // Puts a random character where the node digit belongs. For an empty text substr gives an
    // empty string, so the name is then DORINFO.DEF.
    r.DropFilePath = "/BBS/DORINFO" + bytes.substr(0, 1) + ".DEF";
    ParseDoorSys(bytes, now, r);
    // The short forms never below the lines the file had (at most the format's 52).
    const int had = std::min(r.DropLinesRead, 52);
    // The length the directory lines ask for: 32, 33 or the full 52. The larger of this and the
    // lines read is expected.
    const int rule = r.MainDirPath.empty() ? 32 : (r.GenDirPath.empty() ? 33 : 52);
    EXPECT_EQ(CrLfLines(FormatDoorSys(r)), std::max(rule, had)) << had;
    ParseCallinfoBbs(bytes, r);
    EXPECT_EQ(CrLfLines(FormatCallinfoBbs(r)), 36);
    ParseUserinfoDat(bytes, r);
    EXPECT_EQ(CrLfLines(FormatUserinfoDat(r)), 19);
    ParseSfdoorsDat(bytes, now, r);
    EXPECT_EQ(CrLfLines(FormatSfdoorsDat(r)), r.DorinfoLine13.empty() && r.DropLinesRead < 33 ? 32 : 33);
    ParseDorinfoDef(bytes, now, r);
    EXPECT_EQ(CrLfLines(FormatDorinfoDef(r)), r.DorinfoLine13.empty() && r.DropLinesRead < 13 ? 12 : 13);
    // Holds even though the character in the file name was random: whatever is not a usable digit
    // gives node 1.
    EXPECT_GE(r.NodeNumber, 1);
    ParseTribbsSys(bytes, now, r);
    EXPECT_EQ(CrLfLines(FormatTribbsSys(r)), 18);
    ParseChainTxt(bytes, r);
    try {
      ParseGtuserBbs(bytes, now, r);
    } catch (const DropFileError& e) {
      EXPECT_TRUE(e.number == 5 || e.number == 62) << e.number;
    }
    try {
      ParseDoor32Sys(bytes, now, r);
      EXPECT_EQ(r.DropFileKind, DropKind::kDoor32Sys);
      EXPECT_TRUE(r.CommType >= 0 && r.CommType <= 2) << r.CommType;
      EXPECT_GE(r.CommHandle, 0);
    } catch (const DropFileError& e) {
      EXPECT_TRUE(e.number == 13 || e.number == 62) << e.number;
    }
  }
}

namespace {

CallerRecord Door32(const std::string& bytes) {
  CallerRecord rec;
  ParseDoor32Sys(bytes, At(16, 45), rec);
  return rec;
}

}  // namespace

TEST(Door32Sys, ReadsEveryLine) {
  CallerRecord r = Door32(DropFixture("door32.sys"));
  EXPECT_EQ(r.DropFileKind, DropKind::kDoor32Sys);
  EXPECT_EQ(r.CommType, 2);
  EXPECT_EQ(r.CommHandle, 7);
  // Port 0 does not mean a local call in this format; the connection is given by the comm type and
  // the handle instead.
  EXPECT_EQ(r.ComPort, 0);
  EXPECT_EQ(r.BaudRate, "115200");
  EXPECT_EQ(r.PortRate, "115200");
  EXPECT_EQ(r.BbsSoftware, "Night Owl BBS 2.4");
  EXPECT_EQ(r.UserRecordNumber, 42);
  EXPECT_EQ(r.FullName, "John Q Public");
  EXPECT_EQ(r.FirstName, "");  // the start-up takes it from the full name
  EXPECT_EQ(r.AliasName, "JQP");
  EXPECT_EQ(r.SecurityLevel, 110);
  EXPECT_EQ(r.EntryMinutesLeft, 60);
  EXPECT_EQ(r.Emulation, 1);
  EXPECT_TRUE(r.AnsiOn);
  EXPECT_TRUE(r.ColorOn);
  EXPECT_EQ(r.NodeNumber, 3);
  EXPECT_TRUE(r.LocalScreenOn);
  EXPECT_EQ(r.LogonTime, "16:45");
  EXPECT_EQ(r.LogonMinute, 16 * 60 + 45);
  // The eleven lines of this format tell neither the number of calls nor the last one, so these
  // two are defaults.
  EXPECT_EQ(r.TimesOn, 1);
  EXPECT_EQ(r.LastCallDate, "01-01-80");
}

// Comm type 0 alone makes the call local and sets both rates to LOCAL, even with a handle of 12.
// Blanks and leading zeros are accepted, so " 007 " is 7, and 2147483647 is the largest handle
// allowed.
TEST(Door32Sys, CommTypeDecidesTheLocalCall) {
  struct {
    const char* type;
    const char* handle;
    int commType;
    int commHandle;
    const char* baud;
  } cases[] = {
      {"0", "0", 0, 0, "LOCAL"},      {" 0 ", "12", 0, 12, "LOCAL"}, {"1", "3", 1, 3, "115200"},
      {"2", " 007 ", 2, 7, "115200"}, {"2", "2147483647", 2, 2147483647, "115200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "/" + c.handle);
    CallerRecord r = Door32(WithLine(WithLine(DropFixture("door32.sys"), 1, c.type), 2, c.handle));
    EXPECT_EQ(r.CommType, c.commType);
    EXPECT_EQ(r.CommHandle, c.commHandle);
    EXPECT_EQ(r.BaudRate, c.baud);
    EXPECT_EQ(r.PortRate, c.baud);
  }
}

// An empty line counts as 0, and the values 1 to 4 all switch on both ANSI and colour.
TEST(Door32Sys, EmulationZeroMeansNoAnsi) {
  for (auto [line, ansi] : {std::pair{"0", false}, std::pair{"1", true}, std::pair{"2", true},
                            std::pair{"3", true}, std::pair{"4", true}, std::pair{"", false}}) {
    CallerRecord r = Door32(WithLine(DropFixture("door32.sys"), 10, line));
    EXPECT_EQ(r.AnsiOn, ansi) << line;
    EXPECT_EQ(r.ColorOn, ansi) << line;
  }
}

TEST(Door32Sys, LineEndsOfEveryKindAndAShortFile) {
  CallerRecord lf = Door32("1\n5\n38400\nBBS\n9\nMARY ROE\nMR\n20\n30\n0\n2\n");
  // The last line has no line end here and must still be read.
  CallerRecord cr = Door32("1\r5\r38400\rBBS\r9\rMARY ROE\rMR\r20\r30\r0\r2");
  for (const CallerRecord& r : {lf, cr}) {
    EXPECT_EQ(r.CommType, 1);
    EXPECT_EQ(r.CommHandle, 5);
    EXPECT_EQ(r.FullName, "MARY ROE");
    EXPECT_EQ(r.AliasName, "MR");
    EXPECT_EQ(r.SecurityLevel, 20);
    EXPECT_EQ(r.EntryMinutesLeft, 30);
    EXPECT_FALSE(r.AnsiOn);
    EXPECT_EQ(r.NodeNumber, 2);
  }
  CallerRecord shortFile = Door32("2\r\n4\r\n");
  EXPECT_EQ(shortFile.CommHandle, 4);
  EXPECT_EQ(shortFile.BaudRate, "");
  EXPECT_EQ(shortFile.FullName, "");
  // Two lines are enough to be accepted. The missing node stays 0 here, while the CALLINFO.BBS
  // reader raises it to 1.
  EXPECT_EQ(shortFile.NodeNumber, 0);
}

// Under /FD the line is standard input/output: lines 1 and 2 are not looked at, and comm
// type 0 does not make the call local.
TEST(Door32Sys, LinesOneAndTwoAreNotCheckedWhenTheLineIsStandardIo) {
  struct {
    const char* type;
    const char* handle;
    int commType;
    int commHandle;
  } cases[] = {
      {"2", "-1", 2, -1}, {"0", "-1", 0, -1}, {"", "", 0, -1}, {"3", "seven", 0, -1}, {"1", "5", 1, 5}, {"0", "0", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "/" + c.handle);
    CallerRecord r;
    r.LineOnStdio = true;
    ParseDoor32Sys(WithLine(WithLine(DropFixture("door32.sys"), 1, c.type), 2, c.handle), At(16, 45), r);
    EXPECT_EQ(r.DropFileKind, DropKind::kDoor32Sys);
    EXPECT_EQ(r.CommType, c.commType);
    EXPECT_EQ(r.CommHandle, c.commHandle);
    EXPECT_EQ(r.BaudRate, "115200");
  }
}

// A line that is missing or blank gives 62; one that holds something unusable gives 13. The type
// must be exactly 0, 1 or 2, so 12 is refused, and the handle takes digits only: no sign, no
// decimal point and nothing above 2147483647.
TEST(Door32Sys, BadCommTypeOrHandleIsABadDropFile) {
  struct {
    const char* bytes;
    int number;
  } cases[] = {
      {"", 62},
      {"\r\n", 62},
      {"2", 62},
      {"2\r\n", 62},
      {"2\r\n  \r\n38400\r\n", 62},
      {"\r\n7\r\n", 62},
      {"3\r\n7\r\n", 13},
      {"-1\r\n7\r\n", 13},
      {"12\r\n7\r\n", 13},
      {"T\r\n7\r\n", 13},
      {"2\r\nseven\r\n", 13},
      {"2\r\n-7\r\n", 13},
      {"2\r\n+7\r\n", 13},
      {"2\r\n7x\r\n", 13},
      {"2\r\n7.0\r\n", 13},
      {"2\r\n2147483648\r\n", 13},
      {"2\r\n99999999999999999999\r\n", 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    CallerRecord rec;
    // A marker to show that both lines are checked before anything is stored: after the error the
    // name and the kind are still as they were.
    rec.FullName = "before";
    ExpectError(c.number, 33, [&] { ParseDoor32Sys(c.bytes, At(16, 45), rec); });
    EXPECT_EQ(rec.DropFileKind, DropKind::kNone);
    EXPECT_EQ(rec.FullName, "before");
  }
}
