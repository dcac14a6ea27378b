// Readers of the text drop files; the layouts are in dropfiles/drop_text.h.
#include <algorithm>
#include <cstdint>

#include "common/text.h"
#include "dropfiles/caller_values.h"
#include "dropfiles/drop_error.h"
#include "dropfiles/drop_formats.h"
#include "dropfiles/drop_text.h"

namespace {

// 1-based access to a file's numbered lines.
struct Lines {
  std::vector<std::string> all;
  // n runs from 1 to the count given to Take; nothing checks it, so a reader that asks for a
  // higher line must raise its count too.
  const std::string& operator[](size_t n) const { return all[n - 1]; }
};

// Trimming is the default; ParseTribbsSys alone turns it off.
Lines Take(std::string_view bytes, size_t count, bool trim = true) {
  return Lines{DropFileLines(bytes, count, trim)};
}

// The file's lines as the BBS wrote them, for the write-back of a written-back format.
void CountLines(std::string_view bytes, CallerRecord& rec) {
  // Counts the file as it came, before Take pads or cuts it, so that EndAt in the writers can tell
  // a short file from a full one.
  rec.DropLinesRead = static_cast<int32_t>(SplitLines(bytes).size());
}

int16_t Num16(std::string_view s) { return ToInt16(NumericValue(s)); }
int32_t Num32(std::string_view s) { return ToInt32(NumericValue(s)); }
// True is -1 here, and only a lone capital Y counts. The writers test such flags against zero,
// never against 1.
int16_t YesFlag(const std::string& s) { return s == "Y" ? -1 : 0; }
bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// Characters from 1-based `from`, at most `n` of them; what a short text has.
std::string Mid(const std::string& s, size_t from, size_t n = std::string::npos) {
  // substr throws when it starts past the end, so a position outside the text gives an empty
  // string instead.
  if (from < 1 || from > s.size()) return "";
  return s.substr(from - 1, n);
}
std::string Left(const std::string& s, size_t n) { return s.substr(0, n); }
// A text no longer than n comes back whole; without that test size() - n would wrap around to a
// huge position.
std::string Right(const std::string& s, size_t n) { return s.size() <= n ? s : s.substr(s.size() - n); }

// The port line of DOOR.SYS, CALLINFO.BBS and DORINFOx.DEF: COM and a digit; no usable
// port makes the call local.
void TakePort(const std::string& line, CallerRecord& rec) {
  // The line is kept as it came for the write-back, while the number is read from the fourth
  // character on: COM2 gives 2. COM0, an empty line or a number above 15 gives port 0 and sets
  // BaudRate to LOCAL, so a reader must store its speed before it calls this, or the override is
  // lost.
  rec.ComPortText = line;
  rec.ComPort = Num16(Mid(line, 4));
  if (rec.ComPort >= 1 && rec.ComPort <= 15) return;
  rec.ComPort = 0;
  rec.BaudRate = "LOCAL";
}

std::string HhMm(const ClockTime& now) { return TimeText(now).substr(0, 5); }

// The minute is worked out from the stored HH:MM text, not from the clock, so the two fields
// agree.
void LogonNow(const ClockTime& now, CallerRecord& rec) {
  rec.LogonTime = HhMm(now);
  rec.LogonMinute = MinuteOfDayText(rec.LogonTime);
}

// The logon stamp of CALLINFO.BBS and USERINFO.DAT: the time is its first five characters.
void TakeLogonStamp(const std::string& line, CallerRecord& rec) {
  // The whole line is kept because the writers of both formats send it back unchanged; only the
  // two derived fields use its first five characters.
  rec.LogonStampText = line;
  rec.LogonTime = Trim(Left(line, 5));
  rec.LogonMinute = MinuteOfDayText(rec.LogonTime);
}

}  // namespace

std::vector<std::string> DropFileLines(std::string_view bytes, size_t count, bool trim) {
  std::vector<std::string> lines = SplitLines(bytes);
  // A short file is padded with empty lines and a long one loses its tail, so every index up to
  // count exists and a missing value reads as empty. The readers rely on this and never test the
  // length themselves.
  lines.resize(count);
  if (trim)
    for (std::string& line : lines) line = Trim(line);
  return lines;
}

// Fills the record from the 52 lines of DOOR.SYS. Texts are stored as read and numbers converted,
// in fields that FormatDoorSys writes back in the same order, so a change to one line here needs
// the same change there.
void ParseDoorSys(std::string_view bytes, const ClockTime& now, CallerRecord& rec) {
  rec.DropFileKind = DropKind::kDoorSys;
  CountLines(bytes, rec);
  Lines l = Take(bytes, 52);
  // Set before TakePort, which may replace BaudRate with LOCAL; DoorSysBaudText keeps the BBS's
  // own speed for the write-back.
  rec.DoorSysBaudText = rec.BaudRate = l[2];
  TakePort(l[1], rec);
  rec.DataBits = Num16(l[3]);
  rec.NodeNumber = Num16(l[4]);
  rec.PortRate = l[5];
  rec.LocalScreenOn = l[6] == "Y";
  rec.PrinterOn = YesFlag(l[7]);
  rec.PageBellOn = YesFlag(l[8]);
  rec.CallerAlarmOn = YesFlag(l[9]);
  rec.FullName = l[10];
  rec.City = l[11];
  rec.HomePhone = l[12];
  rec.DataPhone = l[13];
  rec.Password = l[14];
  rec.SecurityLevel = Num32(l[15]);
  rec.TimesOn = Num16(l[16]);
  // Slashes or dashes, always stored with dashes. A file without the date keeps none
  // rather than a made-up "--".
  const std::string& date = l[17];
  // The separators are skipped by position: 12/31/95 gives 12, 31 and 95, stored as 12-31-95.
  // Taking the year from the right end makes 12/31/1995 come out the same.
  rec.LastCallDate = date.empty() ? "" : Left(date, 2) + "-" + Mid(date, 4, 2) + "-" + Right(date, 2);
  // Kept as text beside EntryMinutesLeft, since DoorSysSeconds later compares the two to find the
  // odd seconds.
  rec.SecondsLeftText = l[18];
  rec.EntryMinutesLeft = Num16(l[19]);
  rec.GraphicsText = ToUpper(l[20]);
  // The comparison is with the upper-case text, so gr and rip turn colour on as well.
  rec.ColorOn = rec.GraphicsText == "GR" || rec.GraphicsText == "RIP";
  rec.PageLength = Num16(l[21]);
  rec.ExpertText = l[22];
  rec.ConferencesText = l[23];
  rec.ExitConferenceText = l[24];
  rec.ExpirationDate = l[25];
  rec.UserRecordNumber = Num16(l[26]);
  rec.ProtocolText = l[27];
  rec.Uploads = Num32(l[28]);
  rec.Downloads = Num32(l[29]);
  rec.KbToday = Num32(l[30]);
  rec.KbDailyLimit = Num32(l[31]);
  rec.BirthDate = l[32];
  rec.MainDirPath = l[33];
  rec.GenDirPath = l[34];
  rec.DoorSysSysopName = l[35];
  rec.AliasName = l[36];
  rec.EventTime = l[37];
  rec.ErrorCorrecting = l[38] == "Y" ? 1 : 0;
  rec.AnsiSupportText = l[39];
  rec.RecordLockingText = l[40];
  rec.DefaultColor = Num16(l[41]);
  rec.TimeCredits = Num16(l[42]);
  rec.LastScanDate = l[43];
  rec.LogonTime = l[44];
  rec.LogonMinute = MinuteOfDayText(rec.LogonTime);
  rec.LastCallTime = l[45];
  rec.MaxDailyFiles = Num16(l[46]);
  rec.FilesToday = Num32(l[47]);
  rec.KbUploaded = Num32(l[48]);
  rec.KbDownloaded = Num32(l[49]);
  rec.Comment = l[50];
  rec.DoorsOpened = Num16(l[51]);
  rec.MessagesLeft = Num16(l[52]);
  if (rec.LogonTime.empty()) LogonNow(now, rec);
}

const char* const kCallinfoSpeeds[6] = {"2400", "300", "1200", "9600", "19200", "LOCAL"};

void ParseCallinfoBbs(std::string_view bytes, CallerRecord& rec) {
  rec.DropFileKind = DropKind::kCallinfoBbs;
  rec.NodeNumber = 1;
  rec.LocalScreenOn = true;
  Lines l = Take(bytes, 36);
  rec.FullName = l[1];
  rec.BaudRate = l[2];
  // Only a single digit from 0 to 5 may index the table: 3 becomes 9600 and 5 becomes LOCAL. Any
  // other text stays as the speed itself.
  if (l[2].size() == 1 && l[2][0] >= '0' && l[2][0] <= '5') rec.BaudRate = kCallinfoSpeeds[l[2][0] - '0'];
  rec.City = l[3];
  rec.SecurityLevel = Num32(l[4]);
  rec.EntryMinutesLeft = Num16(l[5]);
  rec.GraphicsText = l[6];
  rec.ColorOn = l[6] == "COLOR";
  rec.Password = l[7];
  rec.UserRecordNumber = Num16(l[8]);
  rec.MinutesUsed = Num16(l[9]);
  rec.CallinfoLine10 = l[10];
  TakeLogonStamp(l[11], rec);
  rec.ConferencesText = l[12];
  rec.FilesToday = Num32(l[13]);
  rec.KbDailyLimit = Num32(l[14]);
  rec.KbToday = Num32(l[15]);
  rec.CallinfoLine16 = Num32(l[16]);
  rec.HomePhone = l[17];
  rec.CallinfoDateText = l[18];
  rec.LastCallDate = Left(l[18], 8);
  // Only the stored date gets dashes; CallinfoDateText keeps the full line with its own separators
  // for the write-back.
  std::replace(rec.LastCallDate.begin(), rec.LastCallDate.end(), '/', '-');
  rec.ExpertText = l[19];
  rec.ProtocolText = l[20];
  rec.LastScanDate = l[21];
  rec.TimesOn = Num16(l[22]);
  rec.PageLength = Num16(l[23]);
  rec.CallinfoLine24 = l[24];
  rec.Uploads = Num32(l[25]);
  rec.Downloads = Num32(l[26]);
  rec.CallinfoLine27 = l[27];
  rec.CallinfoLine28 = l[28];
  if (ToUpper(l[28]) == "LOCAL") rec.BaudRate = "LOCAL";
  TakePort(l[29], rec);
  rec.BirthDate = l[30];
  // From here on, apart from the port rate's own line, the same rule holds to the end: an empty
  // line leaves the field as the record already had it, instead of blanking it.
  if (!l[31].empty()) rec.PortRate = l[31];
  if (!l[32].empty()) rec.CallinfoLine32 = l[32];
  if (!l[33].empty()) {
    rec.CallinfoLine33 = l[33];
    if (Contains(l[33], "MNP")) rec.ErrorCorrecting = -1;
  }
  if (!l[34].empty()) rec.CallinfoLine34 = l[34];
  // An unusable or negative node number is raised to 1.
  if (!l[35].empty()) rec.NodeNumber = std::max<int16_t>(1, Num16(l[35]));
  if (!l[36].empty()) rec.CallinfoLine36 = l[36];
}

void ParseUserinfoDat(std::string_view bytes, CallerRecord& rec) {
  rec.DropFileKind = DropKind::kUserinfoDat;
  Lines l = Take(bytes, 19);
  rec.FullName = l[1];
  rec.BaudRate = l[2];
  rec.CallinfoLine27 = l[3];
  rec.AnsiSupportText = l[4];
  rec.ErrorCorrecting = l[5] == "Y" ? 1 : 0;
  TakeLogonStamp(l[6], rec);
  rec.CallinfoLine10 = l[7];
  rec.EntryMinutesLeft = Num16(l[8]);
  rec.UserinfoLine9 = l[9];
  rec.LastConference = Num16(l[10]);
  rec.UserinfoLine11 = Num16(l[11]);
  rec.UserinfoLine12 = l[12];
  rec.UserinfoLine13 = Num16(l[13]);
  rec.CallinfoLine36 = l[14];
  rec.AliasName = l[15];
  rec.HangUpText = l[16];
  rec.UserinfoLine17 = Num32(l[17]);
  rec.UserinfoLine18 = Num32(l[18]);
  rec.LastScanDate = l[19];
}

void ParseSfdoorsDat(std::string_view bytes, const ClockTime& now, CallerRecord& rec) {
  rec.DropFileKind = DropKind::kSfdoorsDat;
  CountLines(bytes, rec);
  rec.LocalScreenOn = true;
  // The last call date and the count of calls are not taken from the file, so they get today's
  // date and 1.
  rec.LastCallDate = ShortDateText(now);
  LogonNow(now, rec);
  rec.TimesOn = 1;
  Lines l = Take(bytes, 33);
  rec.UserRecordNumber = Num16(l[1]);
  rec.FullName = l[2];
  rec.Password = l[3];
  rec.FirstName = l[4];
  // A speed of 0 marks a local call; ZeroWhenLocal turns LOCAL back into 0 when the file is
  // written.
  rec.BaudRate = NumericValue(l[5]) == 0 ? "LOCAL" : l[5];
  rec.ComPort = Num16(l[6]);
  rec.EntryMinutesLeft = Num16(l[7]);
  rec.SfdoorsLine8 = Num32(l[8]);
  rec.SfdoorsLine9 = l[9];
  rec.SfdoorsAnsiText = l[10];
  // This only ever switches the two flags on; any other text leaves them as they were.
  if (ToUpper(l[10]) == "TRUE") rec.AnsiOn = rec.ColorOn = true;
  rec.SecurityLevel = Num32(l[11]);
  rec.Uploads = Num32(l[12]);
  rec.Downloads = Num32(l[13]);
  rec.TimeAllowed = Num16(l[14]);
  rec.LogonSecond = Num32(l[15]);
  // The logon comes as seconds since midnight: 45000 gives 45000 / 3600 = 12 hours and 1800 / 60 =
  // 30 minutes, so 12:30. LogonSecond itself is kept for the write-back.
  rec.LogonTime = IntText(rec.LogonSecond / 3600) + ":" + IntText(rec.LogonSecond % 3600 / 60);
  rec.SfdoorsSeconds = ToInt32(NumericValue(l[16]) * 60);
  rec.SfdoorsLine17 = l[17];
  rec.SfdoorsLine18 = l[18];
  rec.SfdoorsLine19 = l[19];
  rec.SfdoorsLine20 = l[20];
  if (ToUpper(l[21]) == "TRUE") rec.ErrorCorrecting = 1;
  rec.SfdoorsLine22 = l[22];
  rec.SfdoorsLine23 = l[23];
  rec.NodeNumber = Num16(l[24]);
  rec.SfdoorsLine25 = Num32(l[25]);
  rec.FilesToday = Num32(l[26]);
  rec.KbDailyLimit = Num32(l[27]);
  rec.KbToday = Num32(l[28]);
  rec.KbUploaded = Num32(l[29]);
  rec.KbDownloaded = Num32(l[30]);
  rec.HomePhone = l[31];
  rec.City = l[32];
  if (!l[33].empty()) rec.DorinfoLine13 = l[33];
}

void ParseChainTxt(std::string_view bytes, CallerRecord& rec) {
  rec.DropFileKind = DropKind::kChainTxt;
  rec.LocalScreenOn = true;
  rec.NodeNumber = 1;
  Lines l = Take(bytes, 29);
  rec.UserRecordNumber = Num16(l[1]);
  rec.AliasName = l[2];
  rec.FullName = l[3];
  rec.LastCallDate = l[8];
  rec.PageLength = Num16(l[10]);
  rec.SecurityLevel = Num32(l[11]);
  if (Contains(l[14], "1")) rec.ColorOn = true;
  rec.EntryMinutesLeft = ToInt16(Num32(l[16]) / 60);
  rec.BaudLineText = l[20];
  // A KB anywhere in the speed line marks a local call; BaudLineText still has the line as it
  // came.
  rec.BaudRate = Contains(l[20], "KB") ? "LOCAL" : l[20];
  rec.ComPort = Num16(l[21]);
  rec.DropBbsName = l[22];
  rec.LogonSecond = Num32(l[24]);
  rec.MinutesUsed = ToInt16(Num32(l[25]) / 60);
  rec.KbUploaded = Num32(l[26]);
  rec.Uploads = Num32(l[27]);
  rec.KbDownloaded = Num32(l[28]);
  rec.Downloads = Num32(l[29]);
}

void ParseDorinfoDef(std::string_view bytes, const ClockTime& now, CallerRecord& rec) {
  rec.DropFileKind = DropKind::kDorinfoDef;
  CountLines(bytes, rec);
  Lines l = Take(bytes, 13);
  rec.DropBbsName = l[1];
  rec.DorinfoSysopFirst = l[2];
  rec.DorinfoSysopLast = l[3];
  rec.BaudLineText = l[5];
  // The speed is the part before the first blank, so "2400 BAUD" gives 2400. With no blank find
  // returns npos and substr takes the whole line. TakePort follows, so that a local port can
  // override the result.
  rec.BaudRate = l[5].substr(0, l[5].find(' '));
  TakePort(l[4], rec);
  rec.RecordLockingText = l[6];
  rec.FirstName = l[7];
  rec.LastName = l[8];
  rec.FullName = rec.FirstName + " " + rec.LastName;
  rec.City = l[9];
  rec.GraphicsText = l[10];
  rec.ColorOn = TrimLeft(l[10]) != "0";
  rec.SecurityLevel = Num32(l[11]);
  rec.EntryMinutesLeft = Num16(l[12]);
  rec.DorinfoLine13 = l[13];

  // The node is the x of DORINFOx.DEF: the last 12 characters of the path are the file name, and
  // its eighth character is the digit. DropFilePath must therefore be set before this reader runs.
  // A result below 1 becomes node 1.
  rec.NodeNumber = std::max<int16_t>(1, Num16(Mid(Right(rec.DropFilePath, 12), 8, 1)));
  rec.LocalScreenOn = true;
  // Copied after TakePort, so a local call has LOCAL in both rates.
  rec.PortRate = rec.BaudRate;
  LogonNow(now, rec);
  rec.TimesOn = 1;
  // The format has no last call date, so a fixed early one fills the field.
  rec.LastCallDate = "01-01-80";
}

namespace {

// 1-based position of the first blank at or after 1-based `from`; 0 when there is none.
size_t BlankFrom(const std::string& s, size_t from) {
  // A start past the end counts as no blank, so ParseGtuserBbs can pass a position just after the
  // last character without a check of its own.
  if (from < 1 || from > s.size()) return 0;
  size_t at = s.find(' ', from - 1);
  return at == std::string::npos ? 0 : at + 1;
}

// The text from 1-based position a up to b - 1, trimmed.
std::string Between(const std::string& s, size_t a, size_t b) { return Trim(s.substr(a - 1, b - a)); }

// The characters 0-9, A-Z and a-z form one falling scale: 0 gives 62 and 9 gives 53, A gives 52
// and Z gives 27, a gives 26 and z gives 1. Any other character gives 63, above them all.
int32_t GtuserLevel(unsigned char c) {
  if (c >= '0' && c <= '9') return 110 - c;
  if (c >= 'A' && c <= 'Z') return 117 - c;
  if (c >= 'a' && c <= 'z') return 123 - c;
  return 63;
}

}  // namespace

// Splits one line of blank-separated fields. Eight blanks are located first and stored in p[1] to
// p[8]; each field is then the text between two neighbours. Fewer than eight blanks is error 5 and
// a file with no line at all is error 62, both raised before any field but DropFileKind is set.
void ParseGtuserBbs(std::string_view bytes, const ClockTime& now, CallerRecord& rec) {
  rec.DropFileKind = DropKind::kGtuserBbs;
  std::vector<std::string> lines = SplitLines(bytes);
  if (lines.empty()) RaiseDropFileError(62, DropFileLocation(DropKind::kGtuserBbs));
  std::string line = Trim(lines[0]);
  size_t p[9] = {};
  for (int i = 1; i <= 8; ++i) {
    size_t from = i == 1 ? 1 : p[i - 1] + (i == 7 ? 2 : 1);
    // Each search starts just past the previous blank. The seventh starts one character further
    // on, so a blank that leads the field after p[6] is not taken for its end; Between trims it
    // away.
    p[i] = BlankFrom(line, from);
    if (p[i] == 0) RaiseDropFileError(5, DropFileLocation(DropKind::kGtuserBbs));
  }
  // An empty line has already failed in the loop above, so line[0] exists.
  rec.SecurityLevel = GtuserLevel(static_cast<unsigned char>(line[0]));
  rec.FirstName = Between(line, p[1], p[2]);
  rec.LastName = Between(line, p[2], p[3]);
  // A lone semicolon in the last name's place is stored as a single blank.
  if (rec.LastName == ";") rec.LastName = " ";
  rec.FullName = rec.FirstName + " " + rec.LastName;
  std::string speed = Between(line, p[3], p[4]);
  size_t comma = speed.find(',');
  // With a comma the part before it is the port's rate and the part after it the caller's:
  // 38400,2400 gives 38400 and 2400. Without one, PortRate is left as it was.
  if (comma != std::string::npos) {
    rec.PortRate = TrimLeft(speed.substr(0, comma));
    rec.BaudRate = TrimRight(speed.substr(comma + 1));
  } else {
    rec.BaudRate = speed;
  }
  if (Contains(speed, "LOCAL")) rec.BaudRate = "LOCAL";
  if (Between(line, p[4], p[5]) == "ANSI") rec.ColorOn = true;
  rec.LastCallDate = Between(line, p[5], p[6]);
  double a = NumericValue(Between(line, p[6], p[7]));
  double b = NumericValue(Between(line, p[7], p[8]));
  rec.LogonTime = Right(line, 5);
  rec.LogonMinute = MinuteOfDayText(rec.LogonTime);
  // The smaller of the two limits counts, less the minutes gone since logon. With limits 60 and
  // 45, a logon at 20:00 and the clock at 20:10, this gives 45 - 10 = 35.
  rec.EntryMinutesLeft = ToInt16(std::min(a, b) - (MinuteOfDay(now) - rec.LogonMinute));
  rec.LocalScreenOn = true;
}

void ParseTribbsSys(std::string_view bytes, const ClockTime& now, CallerRecord& rec) {
  rec.DropFileKind = DropKind::kTribbsSys;
  // Lines are read untrimmed, so names and other texts keep their blanks for the write-back; those
  // compared with Y are trimmed one by one below.
  Lines l = Take(bytes, 18, false);
  rec.UserRecordNumber = Num16(l[1]);
  rec.FullName = l[2];
  size_t blank = l[2].find(' ');
  // A name of one word leaves FirstName as it was.
  if (blank != std::string::npos) rec.FirstName = l[2].substr(0, blank);
  rec.Password = l[3];
  rec.SecurityLevel = Num32(l[4]);
  rec.ExpertText = Trim(l[5]);
  rec.AnsiOn = Trim(l[6]) == "Y";
  rec.EntryMinutesLeft = Num16(l[7]);
  rec.HomePhone = l[8];
  rec.City = l[9];
  rec.BirthDate = l[10];
  rec.NodeNumber = Num16(l[11]);
  rec.ComPort = Num16(l[12]);
  rec.BaudRate = l[13] == "0" ? "LOCAL" : l[13];
  // Needs the BaudRate set just above: a port rate of 0 takes over the caller's speed, which may
  // itself be LOCAL.
  rec.PortRate = l[14] == "0" ? rec.BaudRate : l[14];
  rec.TribbsLine15 = l[15];
  rec.ErrorCorrecting = Trim(l[16]) == "Y" ? -1 : 0;
  rec.DropBbsName = l[17];
  rec.SysopName = Trim(l[18]);
  blank = rec.SysopName.find(' ');
  if (blank != std::string::npos) {
    rec.SysopFirstName = rec.SysopName.substr(0, blank);
    rec.SysopLastName = rec.SysopName.substr(blank + 1);
  }

  rec.LocalScreenOn = true;
  LogonNow(now, rec);
  rec.TimesOn = 1;
  rec.LastCallDate = "01-01-80";
}

namespace {

// A DOOR32.SYS value the call cannot go without: error 62 when it is not there, 13 when
// it is not of its form.
void NeedDoor32Value(const std::string& line, bool wellFormed) {
  // Emptiness is tested first, because an empty line is also ill-formed and would otherwise be
  // reported as 13.
  if (line.empty()) RaiseDropFileError(62, DropFileLocation(DropKind::kDoor32Sys));
  if (!wellFormed) RaiseDropFileError(13, DropFileLocation(DropKind::kDoor32Sys));
}

bool IsCommType(const std::string& line) { return line.size() == 1 && line[0] >= '0' && line[0] <= '2'; }

// A descriptor number: decimal digits only, within the range of a descriptor.
bool IsHandle(const std::string& line) {
  // Ten digits are enough for INT32_MAX, 2147483647, and always fit stoll, which would throw on a
  // much longer number. The last line then rejects ten-digit values above that limit.
  if (line.empty() || line.size() > 10) return false;
  for (char c : line)
    if (c < '0' || c > '9') return false;
  return std::stoll(line) <= INT32_MAX;
}

}  // namespace

void ParseDoor32Sys(std::string_view bytes, const ClockTime& now, CallerRecord& rec) {
  Lines l = Take(bytes, 11);
  // Both lines are checked before the record is changed. When the call runs on standard input and
  // output they are not needed, and bad values become type 0 and handle -1 below.
  if (!rec.LineOnStdio) {
    NeedDoor32Value(l[1], IsCommType(l[1]));
    NeedDoor32Value(l[2], IsHandle(l[2]));
  }
  rec.DropFileKind = DropKind::kDoor32Sys;
  rec.CommType = static_cast<int16_t>(IsCommType(l[1]) ? l[1][0] - '0' : 0);
  rec.CommHandle = IsHandle(l[2]) ? static_cast<int32_t>(std::stoll(l[2])) : -1;
  rec.ComPort = 0;
  rec.BaudLineText = l[3];
  rec.BaudRate = rec.CommType == 0 && !rec.LineOnStdio ? "LOCAL" : l[3];
  rec.PortRate = rec.BaudRate;
  rec.BbsSoftware = l[4];
  rec.UserRecordNumber = Num16(l[5]);
  rec.FullName = l[6];
  rec.AliasName = l[7];
  rec.SecurityLevel = Num32(l[8]);
  rec.EntryMinutesLeft = Num16(l[9]);
  rec.Emulation = Num16(l[10]);
  // Emulation 0 is plain text; any other number turns on both ANSI and colour.
  rec.AnsiOn = rec.ColorOn = rec.Emulation != 0;
  rec.NodeNumber = Num16(l[11]);

  rec.LocalScreenOn = true;
  LogonNow(now, rec);
  rec.TimesOn = 1;
  rec.LastCallDate = "01-01-80";
}
