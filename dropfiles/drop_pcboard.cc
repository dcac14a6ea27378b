/*
 * Translates PCBoard's fixed-offset records into the caller record and back. Each record parser
 * checks the length before it touches an offset, keeps the raw bytes, then picks out its fields;
 * the matching Update function starts from those bytes and overwrites only the fields the door may
 * change. PCBOARD.SYS has to be parsed before PCBOARD.DAT, which may fill in an exit flag the
 * first left blank. For a USERS.SYS call the parsers of PCBOARD.SYS and the user file skip fields
 * that ParseUsersSys supplies.
 */
#include "dropfiles/drop_pcboard.h"

#include <algorithm>

#include "common/text.h"
#include "dropfiles/drop_error.h"

namespace {

// Low byte first: 2C 01 gives 300 and FF FF gives -1. The casts to uint8_t stop a byte of 80 hex
// or more from spreading its sign over the high half. Offsets are not checked here, so the caller
// must have checked the length.
int16_t Get16(std::string_view b, size_t off) {
  return static_cast<int16_t>(static_cast<uint8_t>(b[off]) | static_cast<uint8_t>(b[off + 1]) << 8);
}
int32_t Get32(std::string_view b, size_t off) {
  uint32_t v = 0;
  // Starts at the highest byte and shifts in an unsigned value, so the sign appears only in the
  // final cast.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[off + i]);
  return static_cast<int32_t>(v);
}
uint8_t GetByte(std::string_view b, size_t off) { return static_cast<uint8_t>(b[off]); }
std::string GetText(std::string_view b, size_t off, size_t n) { return std::string(b.substr(off, n)); }
std::string GetTrimmed(std::string_view b, size_t off, size_t n) { return Trim(b.substr(off, n)); }
// NUL bytes as blanks, then trimmed: how USERS.SYS pads its texts.
std::string GetNulText(std::string_view b, size_t off, size_t n) {
  std::string s = GetText(b, off, n);
  std::replace(s.begin(), s.end(), '\0', ' ');
  return Trim(s);
}
// A flag is two characters of text; anything but "-1" counts as off.
bool GetFlag(std::string_view b, size_t off) { return b.substr(off, 2) == "-1"; }

// A negative value is stored in two's complement, so Get16 reads back the same number from -32768
// to 32767.
void Put16(std::string& b, size_t off, int64_t v) {
  b[off] = static_cast<char>(v & 0xff);
  b[off + 1] = static_cast<char>(v >> 8 & 0xff);
}
void Put32(std::string& b, size_t off, int64_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<char>(v >> (8 * i) & 0xff);
}
void PutByte(std::string& b, size_t off, int64_t v) { b[off] = static_cast<char>(v & 0xff); }
// A one-byte field cannot hold more than 255; the nearest value it can hold is stored.
void PutClampedByte(std::string& b, size_t off, int64_t v) { PutByte(b, off, std::clamp<int64_t>(v, 0, 255)); }
// The field is cut or padded with blanks to exactly n bytes ("ABC" in 5 becomes "ABC" and two
// blanks), so the record keeps its length and later offsets do not move.
void PutText(std::string& b, size_t off, size_t n, std::string_view text) {
  std::string field(text.substr(0, n));
  field.resize(n, ' ');
  b.replace(off, n, field);
}
void PutFlag(std::string& b, size_t off, bool on) { b.replace(off, 2, on ? "-1" : " 0"); }

// Raised without a story; a caller that knows the file can add one through TellDropFailuresAs.
void NeedBytes(std::string_view bytes, size_t size, int location) {
  if (bytes.size() < size) RaiseDropFileError(62, location);
}

}  // namespace

bool ParsePcbSys(std::string_view bytes, DropKind kind, int location, CallerRecord& rec) {
  NeedBytes(bytes, kPcbSysSize, location);
  std::string_view b = bytes.substr(0, kPcbSysSize);
  rec.PcbSysRecord = std::string(b);
  rec.PortRate = GetTrimmed(b, 13, 5);
  rec.BaudRate = ToUpper(GetTrimmed(b, 18, 5));
  // Leaves before the other fields are taken: only the raw record and the two speeds have been set
  // by now.
  if (rec.BaudRate.empty()) return false;
  rec.LocalScreenOn = GetFlag(b, 0);
  rec.PrinterOn = GetFlag(b, 2) ? -1 : 0;
  rec.PageBellOn = GetFlag(b, 4) ? -1 : 0;
  rec.CallerAlarmOn = GetFlag(b, 6) ? -1 : 0;
  rec.SysopExitFlag = GetTrimmed(b, 8, 1);
  rec.ErrorCorrecting = GetFlag(b, 9) ? 1 : 0;
  rec.ColorOn = b[11] == 'Y';
  rec.GraphicsText = rec.ColorOn ? "Y" : "N";
  rec.NodeChatText = GetText(b, 12, 1);
  rec.UserRecordNumber = Get16(b, 23);
  rec.FirstName = GetTrimmed(b, 25, 15);
  rec.LogonMinute = Get16(b, 52);
  rec.LogonTime = GetText(b, 56, 5);
  rec.TimeAllowed = Get16(b, 61);
  // The file counts in units of 1024 bytes, so 500 becomes 512000; UpdatePcbSys divides again.
  // Even the largest 16-bit count fits the 32-bit field.
  rec.ByteLimit = Get16(b, 63) * 1024;
  rec.ExitConferenceText = GetText(b, 65, 1);
  rec.EntryMinutesLeft = Get16(b, 109);
  rec.NodeNumber = GetByte(b, 111);
  rec.ComPort = ToInt16(NumericValue(b.substr(125, 1)));
  // With USERS.SYS the name and password come from that file instead.
  if (kind == DropKind::kPcboardSys) {
    rec.Password = GetTrimmed(b, 40, 12);
    rec.MinutesUsed = Get16(b, 54);
    rec.LanguageText = GetText(b, 80, 4);
    rec.FullName = GetTrimmed(b, 84, 25);
  }
  return true;
}

std::string UpdatePcbSys(const CallerRecord& rec) {
  std::string b = rec.PcbSysRecord;
  // Holds the record at its full size, so that the offsets below exist even when no bytes were
  // kept.
  b.resize(kPcbSysSize, ' ');
  PutFlag(b, 0, rec.LocalScreenOn);
  PutFlag(b, 2, rec.PrinterOn != 0);
  PutFlag(b, 4, rec.PageBellOn != 0);
  PutFlag(b, 6, rec.CallerAlarmOn != 0);
  PutText(b, 8, 1, rec.SysopExitFlag);
  PutText(b, 11, 1, rec.GraphicsText);
  PutText(b, 12, 1, rec.NodeChatText);
  Put16(b, 54, rec.MinutesUsed);
  Put16(b, 63, rec.ByteLimit / 1024);
  // Written only for the kind that read it; for USERS.SYS the bytes stay as they were kept.
  if (rec.DropFileKind == DropKind::kPcboardSys) PutText(b, 80, 4, Trim(rec.LanguageText));
  // The place that gave EntryMinutesLeft at the start takes the minutes left now.
  Put16(b, 109, rec.MinutesLeft);
  return b;
}

void ParsePcbUser(std::string_view bytes, DropKind kind, int location, CallerRecord& rec) {
  NeedBytes(bytes, kPcbUserSize, location);
  std::string_view b = bytes.substr(0, kPcbUserSize);
  rec.PCBoardUserRecord = std::string(b);
  std::string date = GetTrimmed(b, 87, 6);  // YYMMDD
  // "930215" becomes "02-15-93". The std::min calls keep substr from throwing on a text shorter
  // than its start position, and a blank date stays empty instead of turning into dashes.
  rec.LastCallDate = date.empty() ? "" : date.substr(std::min<size_t>(2, date.size()), 2) + "-" +
                                             date.substr(std::min<size_t>(4, date.size()), 2) + "-" +
                                             date.substr(0, 2);
  rec.LastScanDate = GetText(b, 101, 6);
  rec.ExpirationDate = GetText(b, 185, 6);
  // USERS.SYS carries its own values for the fields below, so for that kind only the dates above
  // are taken.
  if (kind != DropKind::kPcboardSys) return;
  rec.City = GetTrimmed(b, 25, 24);
  rec.DataPhone = GetTrimmed(b, 61, 13);
  rec.HomePhone = GetTrimmed(b, 74, 13);
  rec.ExpertText = GetText(b, 98, 1);
  rec.ProtocolText = GetText(b, 99, 1);
  rec.SecurityLevel = GetByte(b, 107);
  rec.TimesOn = Get16(b, 108);
  rec.PageLength = GetByte(b, 110);
  rec.Uploads = Get16(b, 111);
  rec.Downloads = Get16(b, 113);
  rec.Comment = GetText(b, 123, 30);
  rec.ElapsedToday = Get16(b, 183);
}

std::string UpdatePcbUser(const CallerRecord& rec) {
  std::string b = rec.PCBoardUserRecord;
  b.resize(kPcbUserSize, ' ');
  const std::string& d = rec.LastCallDate;  // MM-DD-YY
  // The way back: "02-15-93" becomes "930215". The size tests let short texts through without a
  // throw, and an empty date fills the field with blanks.
  std::string yymmdd = (d.size() <= 2 ? d : d.substr(d.size() - 2)) + d.substr(0, 2) +
                       (d.size() > 3 ? d.substr(3, 2) : "");
  PutText(b, 25, 24, rec.City);
  PutText(b, 61, 13, rec.DataPhone);
  PutText(b, 74, 13, rec.HomePhone);
  PutText(b, 87, 6, yymmdd);
  PutText(b, 98, 1, rec.ExpertText);
  PutText(b, 99, 1, rec.ProtocolText);
  PutText(b, 101, 6, rec.LastScanDate);
  PutClampedByte(b, 107, rec.SecurityLevel);
  Put16(b, 108, rec.TimesOn);
  PutClampedByte(b, 110, rec.PageLength);
  Put16(b, 111, rec.Uploads);
  Put16(b, 113, rec.Downloads);
  PutText(b, 123, 30, rec.Comment);
  PutText(b, 185, 6, rec.ExpirationDate);
  return b;
}

void ParsePcboardDat(std::string_view bytes, int location, CallerRecord& rec) {
  std::vector<std::string> lines = SplitLines(bytes);
  // The count is tested before lines are picked by number. The indexes are written as 29 - 1 and
  // 78 - 1 to show the line numbers counted from 1.
  if (lines.size() < static_cast<size_t>(kPcboardDatLines)) RaiseDropFileError(62, location);
  rec.UsersFilePath = lines[29 - 1];
  // Fills in "X" only where PCBOARD.SYS had a blank; an "N" read from there stays.
  if (NumericValue(lines[78 - 1]) == -1 && rec.SysopExitFlag.empty()) rec.SysopExitFlag = "X";
}

void ParseUsersSys(std::string_view bytes, int location, CallerRecord& rec) {
  // Two length checks: the first makes it possible to read the version, the second asks for what
  // that version needs. A file of 258 bytes passes with version 1499 and raises 62 with version
  // 1500.
  NeedBytes(bytes, kUsersSysShortSize, location);
  rec.UsersSysVersion = Get16(bytes, 0);
  bool withAlias = rec.UsersSysVersion >= 1500;
  size_t size = withAlias ? kUsersSysLongSize : kUsersSysShortSize;
  NeedBytes(bytes, size, location);
  std::string_view b = bytes.substr(0, size);
  rec.UsersSysRecord = std::string(b);
  rec.FullName = GetNulText(b, 40, 26);
  rec.City = GetNulText(b, 66, 25);
  rec.Password = GetNulText(b, 91, 13);
  rec.DataPhone = GetTrimmed(b, 104, 14);
  rec.HomePhone = GetTrimmed(b, 118, 14);
  rec.ExpertText = GetByte(b, 140) == 1 ? "Y" : "N";
  rec.ProtocolText = GetText(b, 141, 1);
  rec.SecurityLevel = Get16(b, 145);
  rec.TimesOn = Get16(b, 147);
  rec.PageLength = GetByte(b, 149);
  rec.Uploads = Get16(b, 150);
  rec.Downloads = Get16(b, 152);
  rec.DailyBytes = Get32(b, 154);
  rec.Comment = GetNulText(b, 158, 31);
  rec.ElapsedToday = Get16(b, 220);
  rec.LastConference = Get16(b, 226);
  rec.TotalBytesDownloaded = Get32(b, 228);
  rec.TotalBytesUploaded = Get32(b, 232);
  rec.DeleteFlag = GetByte(b, 236);
  rec.MessagesRead = static_cast<int16_t>(Get32(b, 250));
  rec.MessagesLeft = static_cast<int16_t>(Get32(b, 254));
  if (withAlias) rec.AliasName = b[258] == '0' ? "" : GetNulText(b, 259, 26);
}

std::string UpdateUsersSys(const CallerRecord& rec, const ClockTime& now) {
  std::string b = rec.UsersSysRecord;
  // The same version rule as in ParseUsersSys, so the record goes back in the layout it came in.
  b.resize(rec.UsersSysVersion >= 1500 ? kUsersSysLongSize : kUsersSysShortSize, ' ');
  PutByte(b, 39, 1);
  PutText(b, 134, 6, TimeText(now).substr(0, 5) + " ");
  PutText(b, 141, 1, rec.ProtocolText);
  Put16(b, 145, rec.SecurityLevel);
  PutClampedByte(b, 149, rec.PageLength);
  Put16(b, 150, rec.Uploads);
  Put16(b, 152, rec.Downloads);
  Put32(b, 154, rec.DailyBytes);
  // Minutes charged in the door are added to those already used today: 30 with 5 charged gives 35,
  // with 5 given (-5) it gives 25.
  Put16(b, 220, rec.MinutesCharged + rec.ElapsedToday);
  // This file holds the expiration as a day number, while the caller record keeps the user file's
  // YYMMDD text.
  Put16(b, 222, ExpirationDayNumber(rec.ExpirationDate));
  Put16(b, 226, rec.LastConference);
  Put32(b, 228, rec.TotalBytesDownloaded);
  Put32(b, 232, rec.TotalBytesUploaded);
  PutByte(b, 236, rec.DeleteFlag);
  Put32(b, 250, rec.MessagesRead);
  Put32(b, 254, rec.MessagesLeft);
  // The short layout ends before offset 259, where a replace would throw.
  if (b.size() >= kUsersSysLongSize) PutText(b, 259, 26, rec.AliasName);
  return b;
}

int16_t BbsDayNumber(int year, int month, int day) {
  static const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // 69397500 is 1900 * 36525, so this counts 365.25 days for each year since 1900, cut to whole
  // days. For 15 February 1993 it gives 33968 + 15, and the month adds 31: 34014.
  int64_t n = (static_cast<int64_t>(year) * 36525 - 69397500) / 100 + day;
  if (month >= 1 && month <= 12) n += kDaysBefore[month - 1];
  // Only the low 16 bits are kept, so 34014 is returned as -31522, the same two bytes in the file.
  return static_cast<int16_t>(static_cast<uint16_t>(n & 0xffff));
}

int16_t ExpirationDayNumber(std::string_view yymmdd) {
  // Past the end of the text a part is empty and counts as 0, where substr would throw; an empty
  // date thus gives day number 0.
  auto part = [&](size_t from) { return from < yymmdd.size() ? yymmdd.substr(from, 2) : std::string_view(); };
  return BbsDayNumber(1900 + ToInt16(NumericValue(part(0))), ToInt16(NumericValue(part(2))),
                      ToInt16(NumericValue(part(4))));
}
