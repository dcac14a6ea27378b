// Writers of the text drop files; the layouts are in dropfiles/drop_text.h.
#include <algorithm>

#include "common/text.h"
#include "dropfiles/drop_text.h"

namespace {

// The lines, each followed by CR LF.
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

std::string Num(int64_t v) { return IntText(v); }
std::string YesNo(bool on) { return on ? "Y" : "N"; }
// A number the DORINFOx.DEF way: a blank in the place of a plus sign.
std::string Signed(int64_t v) { return v < 0 ? IntText(v) : " " + IntText(v); }
// The reverse of the readers of SFDOORS.DAT and TRIBBS.SYS, which turn a speed of 0 into LOCAL.
std::string ZeroWhenLocal(const std::string& speed) { return speed == "LOCAL" ? "0" : speed; }

// Cuts `lines` to `shortForm` lines, but never below the lines the BBS wrote: the short
// form is for a file that ended there.
void EndAt(std::vector<std::string>& lines, size_t shortForm, const CallerRecord& r) {
  size_t read = r.DropLinesRead > 0 ? static_cast<size_t>(r.DropLinesRead) : 0;
  // For a 52-line DOOR.SYS with a short form of 32, a file read with 31 lines is written with 32,
  // one read with 40 keeps 40, and one read with 60 gets the 52 there are. The outer min keeps
  // resize from adding empty lines.
  lines.resize(std::min(lines.size(), std::max(shortForm, read)));
}

// DOOR.SYS line 18 in step with line 19: the minutes left in seconds, and the seconds the
// BBS gave beyond its whole minutes when its two lines agreed.
std::string DoorSysSeconds(const CallerRecord& r) {
  // With 3630 seconds and 60 minutes on entry, 30 seconds are left over; at 50 minutes left the
  // line becomes 50 * 60 + 30 = 3030. A difference below 0 or of 60 and more means the two lines
  // disagreed, and nothing is added. EntryMinutesLeft must still hold the value read from the
  // file.
  double given = NumericValue(r.SecondsLeftText) - static_cast<double>(r.EntryMinutesLeft) * 60;
  int64_t beyond = given >= 0 && given < 60 ? static_cast<int64_t>(given) : 0;
  return Num(int64_t{r.MinutesLeft} * 60 + beyond);
}

}  // namespace

std::string FormatDoorSys(const CallerRecord& r) {
  std::vector<std::string> lines = {
      r.ComPortText,
      r.DoorSysBaudText,
      Num(r.DataBits),
      Num(r.NodeNumber),
      r.PortRate,
      YesNo(r.LocalScreenOn),
      YesNo(r.PrinterOn != 0),
      YesNo(r.PageBellOn != 0),
      YesNo(r.CallerAlarmOn != 0),
      r.FullName,
      r.City,
      r.HomePhone,
      r.DataPhone,
      r.Password,
      Num(r.SecurityLevel),
      Num(r.TimesOn),
      r.LastCallDate,
      DoorSysSeconds(r),
      Num(r.MinutesLeft),
      r.GraphicsText,
      Num(r.PageLength),
      r.ExpertText,
      r.ConferencesText,
      TrimLeft(r.ExitConferenceText),
      r.ExpirationDate,
      Num(r.UserRecordNumber),
      r.ProtocolText,
      Num(r.Uploads),
      Num(r.Downloads),
      Num(r.KbToday),
      Num(r.KbDailyLimit),
      r.BirthDate,
      r.MainDirPath,
      r.GenDirPath,
      r.DoorSysSysopName,
      r.AliasName,
      r.EventTime,
      YesNo(r.ErrorCorrecting != 0),
      r.AnsiSupportText,
      r.RecordLockingText,
      Num(r.DefaultColor),
      Num(r.TimeCredits),
      r.LastScanDate,
      r.LogonTime,
      r.LastCallTime,
      Num(r.MaxDailyFiles),
      Num(r.FilesToday),
      Num(r.KbUploaded),
      Num(r.KbDownloaded),
      r.Comment,
      Num(r.DoorsOpened),
      Num(r.MessagesLeft),
  };
  // The directory lines end the file when they are empty and the BBS wrote no more.
  if (r.MainDirPath.empty())
    EndAt(lines, 32, r);
  else if (r.GenDirPath.empty())
    EndAt(lines, 33, r);
  return Join(lines);
}

std::string FormatCallinfoBbs(const CallerRecord& r) {
  std::string speed = r.BaudRate;
  // Looks the speed up in the reader's table: 9600 is written as 3 and LOCAL as 5. A speed not in
  // the table is written as its own text.
  for (int code = 0; code < 6; ++code)
    if (r.BaudRate == kCallinfoSpeeds[code]) speed = Num(code);
  // The 36 lines are written in full, with empty ones for values the record lacks, so this format
  // needs no count of the lines read.
  return Join({
      r.FullName,
      speed,
      r.City,
      Num(r.SecurityLevel),
      Num(r.MinutesLeft),
      r.GraphicsText,
      r.Password,
      Num(r.UserRecordNumber),
      Num(r.MinutesUsed),
      r.CallinfoLine10,
      r.LogonStampText,
      r.ConferencesText,
      Num(r.FilesToday),
      Num(r.KbDailyLimit),
      Num(r.KbToday),
      Num(r.CallinfoLine16),
      r.HomePhone,
      r.CallinfoDateText,
      r.ExpertText,
      r.ProtocolText,
      r.LastScanDate,
      Num(r.TimesOn),
      Num(r.PageLength),
      r.CallinfoLine24,
      Num(r.Uploads),
      Num(r.Downloads),
      r.CallinfoLine27,
      r.CallinfoLine28,
      r.ComPortText,
      r.BirthDate,
      r.PortRate,
      r.CallinfoLine32,
      r.CallinfoLine33,
      r.CallinfoLine34,
      Num(r.NodeNumber),
      r.CallinfoLine36,
  });
}

// Mirrors ParseUserinfoDat line by line, including the fields named after CALLINFO.BBS lines. The
// logon stamp goes back as the text received, not as the time derived from it.
std::string FormatUserinfoDat(const CallerRecord& r) {
  return Join({
      r.FullName,
      r.BaudRate,
      r.CallinfoLine27,
      r.AnsiSupportText,
      YesNo(r.ErrorCorrecting != 0),
      r.LogonStampText,
      r.CallinfoLine10,
      Num(r.MinutesLeft),
      r.UserinfoLine9,
      Num(r.LastConference),
      Num(r.UserinfoLine11),
      r.UserinfoLine12,
      Num(r.UserinfoLine13),
      r.CallinfoLine36,
      r.AliasName,
      r.HangUpText,
      Num(r.UserinfoLine17),
      Num(r.UserinfoLine18),
      Trim(r.LastScanDate),
  });
}

std::string FormatSfdoorsDat(const CallerRecord& r) {
  std::vector<std::string> lines = {
      Num(r.UserRecordNumber),
      r.FullName,
      r.Password,
      r.FirstName,
      ZeroWhenLocal(r.BaudRate),
      Num(r.ComPort),
      Num(r.MinutesLeft),
      Num(r.SfdoorsLine8),
      r.SfdoorsLine9,
      r.SfdoorsAnsiText,
      Num(r.SecurityLevel),
      Num(r.Uploads),
      Num(r.Downloads),
      Num(r.TimeAllowed),
      Num(r.LogonSecond),
      Num(r.SfdoorsSeconds / 60),
      r.SfdoorsLine17,
      r.SfdoorsLine18,
      r.SfdoorsLine19,
      r.SfdoorsLine20,
      r.ErrorCorrecting != 0 ? "TRUE" : "FALSE",
      r.SfdoorsLine22,
      r.SfdoorsLine23,
      Num(r.NodeNumber),
      Num(r.SfdoorsLine25),
      Num(r.FilesToday),
      Num(r.KbDailyLimit),
      Num(r.KbToday),
      Num(r.KbUploaded),
      Num(r.KbDownloaded),
      r.HomePhone,
      r.City,
      r.DorinfoLine13,
  };
  if (r.DorinfoLine13.empty()) EndAt(lines, 32, r);
  return Join(lines);
}

// A call marked LocalOnly is written as COM0, which TakePort reads back as local; otherwise the
// port line goes out as it was received. BaudLineText likewise restores the full speed line, of
// which BaudRate holds only the first word.
std::string FormatDorinfoDef(const CallerRecord& r) {
  std::vector<std::string> lines = {
      Trim(r.DropBbsName),
      r.DorinfoSysopFirst,
      r.DorinfoSysopLast,
      r.LocalOnly ? "COM0" : r.ComPortText,
      r.BaudLineText,
      r.RecordLockingText,
      r.FirstName,
      r.LastName,
      r.City,
      r.GraphicsText,
      Signed(r.SecurityLevel),
      Signed(r.MinutesLeft),
      r.DorinfoLine13,
  };
  if (r.DorinfoLine13.empty()) EndAt(lines, 12, r);
  return Join(lines);
}

// Mirrors ParseTribbsSys, so the 18 entries must keep its order. Both rates turn LOCAL back into
// 0, since the reader may have copied LOCAL from the caller's speed into the port rate.
std::string FormatTribbsSys(const CallerRecord& r) {
  return Join({
      Num(r.UserRecordNumber),
      r.FullName,
      r.Password,
      Num(r.SecurityLevel),
      r.ExpertText,
      YesNo(r.AnsiOn),
      Num(r.MinutesLeft),
      r.HomePhone,
      r.City,
      r.BirthDate,
      Num(r.NodeNumber),
      Num(r.ComPort),
      ZeroWhenLocal(r.BaudRate),
      ZeroWhenLocal(r.PortRate),
      r.TribbsLine15,
      YesNo(r.ErrorCorrecting != 0),
      r.DropBbsName,
      r.SysopName,
  });
}
