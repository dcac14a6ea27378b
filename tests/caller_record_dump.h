// The caller record as text, for the tests that compare a whole record: every field that
// differs from a new record's, one "Name: value" line each in the record's order. Texts
// are quoted with bytes outside printable ASCII as \xNN; paths under the test's folder
// start with $DIR; the raw PCBoard records show only their size (their bytes are checked
// by what is written back).
#pragma once

#include <cctype>
#include <cstdio>
#include <string>

#include "dropfiles/caller_record.h"

namespace record_dump {

// `text` with a leading `dir` (as it is or upper-cased, as the start-up upper-cases the
// drop file's path) shown as $DIR.
inline std::string UnderDir(const std::string& text, const std::string& dir) {
  std::string upper = dir;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& prefix : {dir, upper}) {
    if (!prefix.empty() && text.compare(0, prefix.size(), prefix) == 0) return "$DIR" + text.substr(prefix.size());
  }
  return text;
}

inline std::string Value(const std::string& text, const std::string& dir) {
  std::string shown = UnderDir(text, dir);
  std::string out = "\"";
  for (unsigned char c : shown) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7e) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}
inline std::string Value(int32_t number, const std::string&) { return std::to_string(number); }
inline std::string Value(int16_t number, const std::string&) { return std::to_string(number); }
inline std::string Value(bool on, const std::string&) { return on ? "true" : "false"; }
inline std::string Value(DropKind kind, const std::string&) { return std::to_string(KindNumber(kind)); }

}  // namespace record_dump

// `dir`: the folder whose path is shown as $DIR.
inline std::string RecordDump(const CallerRecord& r, const std::string& dir = "") {
  const CallerRecord fresh;
  std::string out;
#define FIELD(name) \
  if (r.name != fresh.name) out += std::string(#name) + ": " + record_dump::Value(r.name, dir) + "\n"
#define RAW_RECORD(name) \
  if (r.name != fresh.name) out += std::string(#name) + ": " + std::to_string(r.name.size()) + " bytes\n"
  FIELD(DropFileKind);
  FIELD(DropFilePath);
  FIELD(DropLinesRead);
  FIELD(FullName);
  FIELD(FirstName);
  FIELD(LastName);
  FIELD(AliasName);
  FIELD(City);
  FIELD(HomePhone);
  FIELD(DataPhone);
  FIELD(Password);
  FIELD(BirthDate);
  FIELD(Comment);
  FIELD(UserRecordNumber);
  FIELD(SecurityLevel);
  FIELD(TimesOn);
  FIELD(LastCallDate);
  FIELD(LastCallTime);
  FIELD(ExpirationDate);
  FIELD(ExpertText);
  FIELD(ProtocolText);
  FIELD(PageLength);
  FIELD(DefaultColor);
  FIELD(ConferencesText);
  FIELD(ExitConferenceText);
  FIELD(LastScanDate);
  FIELD(Uploads);
  FIELD(Downloads);
  FIELD(KbUploaded);
  FIELD(KbDownloaded);
  FIELD(KbToday);
  FIELD(KbDailyLimit);
  FIELD(FilesToday);
  FIELD(MaxDailyFiles);
  FIELD(TimeCredits);
  FIELD(DoorsOpened);
  FIELD(MessagesLeft);
  FIELD(ElapsedToday);
  FIELD(TimeAllowed);
  FIELD(ByteLimit);
  FIELD(DailyBytes);
  FIELD(ComPortText);
  FIELD(ComPort);
  FIELD(BaudRate);
  FIELD(PortRate);
  FIELD(DoorSysBaudText);
  FIELD(BaudLineText);
  FIELD(DataBits);
  FIELD(ErrorCorrecting);
  FIELD(NodeNumber);
  FIELD(CommType);
  FIELD(CommHandle);
  FIELD(LocalOnly);
  FIELD(LogonTime);
  FIELD(LogonMinute);
  FIELD(LogonSecond);
  FIELD(EntryMinutesLeft);
  FIELD(SecondsLeftText);
  FIELD(MinutesUsed);
  FIELD(MinutesLeft);
  FIELD(MinutesCharged);
  FIELD(EventTime);
  FIELD(GraphicsText);
  FIELD(Emulation);
  FIELD(ColorOn);
  FIELD(AnsiOn);
  FIELD(AnsiSupportText);
  FIELD(LocalScreenOn);
  FIELD(PrinterOn);
  FIELD(PageBellOn);
  FIELD(CallerAlarmOn);
  FIELD(RecordLockingText);
  FIELD(SysopExitFlag);
  FIELD(NodeChatText);
  FIELD(LanguageText);
  FIELD(HangUpText);
  FIELD(DropBbsName);
  FIELD(BbsSoftware);
  FIELD(DoorSysSysopName);
  FIELD(DorinfoSysopFirst);
  FIELD(DorinfoSysopLast);
  FIELD(MainDirPath);
  FIELD(GenDirPath);
  FIELD(BbsName);
  FIELD(SysopName);
  FIELD(SysopFirstName);
  FIELD(SysopLastName);
  FIELD(LogonStampText);
  FIELD(CallinfoDateText);
  FIELD(CallinfoLine10);
  FIELD(CallinfoLine24);
  FIELD(CallinfoLine27);
  FIELD(CallinfoLine28);
  FIELD(CallinfoLine32);
  FIELD(CallinfoLine33);
  FIELD(CallinfoLine34);
  FIELD(CallinfoLine36);
  FIELD(SfdoorsLine9);
  FIELD(SfdoorsAnsiText);
  FIELD(SfdoorsLine17);
  FIELD(SfdoorsLine18);
  FIELD(SfdoorsLine19);
  FIELD(SfdoorsLine20);
  FIELD(SfdoorsLine22);
  FIELD(SfdoorsLine23);
  FIELD(DorinfoLine13);
  FIELD(UserinfoLine9);
  FIELD(UserinfoLine12);
  FIELD(TribbsLine15);
  FIELD(CallinfoLine16);
  FIELD(SfdoorsLine8);
  FIELD(SfdoorsSeconds);
  FIELD(SfdoorsLine25);
  FIELD(LastConference);
  FIELD(UserinfoLine11);
  FIELD(UserinfoLine13);
  FIELD(UserinfoLine17);
  FIELD(UserinfoLine18);
  FIELD(TotalBytesDownloaded);
  FIELD(TotalBytesUploaded);
  FIELD(DeleteFlag);
  FIELD(MessagesRead);
  FIELD(UsersFilePath);
  FIELD(UsersSysVersion);
  RAW_RECORD(PcbSysRecord);
  RAW_RECORD(PCBoardUserRecord);
  RAW_RECORD(UsersSysRecord);
#undef FIELD
#undef RAW_RECORD
  return out;
}
