// The nine text drop files, as bytes: each reader fills the caller record from the
// file's content, each writer returns the content of the file to write back. No file
// access here (dropfiles/drop_files.h does that), so every line can be tested byte for byte.
//
// Reading: lines end at CR LF, a lone CR or a lone LF; the reader takes up to the format's
// number of lines, a line missing because the file ended early is empty, lines beyond are
// ignored. Lines are trimmed (blanks only) except in TRIBBS.SYS. A line is one value;
// commas mean nothing. Any bytes are accepted (binary garbage is kept as text, a line of
// any length is taken whole).
//
// "num" is the numeric value of the line (leading number, halves to the even neighbour);
// a value beyond the field's width is held at the nearest end of its range (70000 in a
// 16-bit field gives 32767). "text" is the line as read. A port line gives ComPort = num
// of the text after its first three characters; when that is not 1..15, ComPort = 0 and
// BaudRate = "LOCAL".
//
// Writing: every line ends with CR LF; numbers in decimal with no blanks unless the
// layout says otherwise; flags on are any nonzero value.
//
// DOOR.SYS (kind 3), 52 lines; written with 52 lines, but only 32 when MainDirPath is
// empty and 33 when GenDirPath is empty, and then never fewer than the file had (up to 52):
// the short forms are for a BBS that wrote no more (DropLinesRead).
//   1 ComPortText, ComPort (port line; after line 2)  -> ComPortText
//   2 DoorSysBaudText and BaudRate                    -> DoorSysBaudText (even when local)
//   3 DataBits num   4 NodeNumber num   5 PortRate
//   6-9 LocalScreenOn, PrinterOn, PageBellOn, CallerAlarmOn: "Y" on -> "Y" / "N"
//   10 FullName  11 City  12 HomePhone  13 DataPhone  14 Password
//   15 SecurityLevel num32  16 TimesOn num
//   17 LastCallDate: chars 1-2 "-" chars 4-5 "-" last two (12/21/93 -> 12-21-93); an empty
//      line stays empty                             -> LastCallDate
//   18 SecondsLeftText -> MinutesLeft times 60, plus the seconds line 18 gave beyond line
//      19's minutes when that is 0-59 (so the two lines agree as the BBS wrote them)
//   19 EntryMinutesLeft num -> MinutesLeft
//   20 GraphicsText upper-cased; ColorOn when "GR" or "RIP"  21 PageLength num
//   22 ExpertText  23 ConferencesText  24 ExitConferenceText (written without leading blanks)
//   25 ExpirationDate  26 UserRecordNumber num  27 ProtocolText
//   28 Uploads  29 Downloads  30 KbToday  31 KbDailyLimit (num32)  32 BirthDate
//   33 MainDirPath  34 GenDirPath  35 DoorSysSysopName  36 AliasName  37 EventTime
//   38 ErrorCorrecting 1 when "Y" else 0 -> "Y" / "N"  39 AnsiSupportText
//   40 RecordLockingText  41 DefaultColor num  42 TimeCredits num  43 LastScanDate
//   44 LogonTime, LogonMinute  45 LastCallTime  46 MaxDailyFiles num
//   47 FilesToday  48 KbUploaded  49 KbDownloaded (num32)  50 Comment
//   51 DoorsOpened num  52 MessagesLeft num
//   An empty line 44 gives LogonTime = the time now, HH:MM.
//
// CALLINFO.BBS (kind 4), 36 lines, all written back. NodeNumber starts at 1, LocalScreenOn on.
//   1 FullName
//   2 BaudRate by speed code: 0 "2400", 1 "300", 2 "1200", 3 "9600", 4 "19200", 5 "LOCAL";
//     any other text is kept as read -> the code of BaudRate; a BaudRate with no code
//     (only possible after reading a line that was not a code) is written as it is, so
//     such a line goes back unchanged
//   3 City  4 SecurityLevel num32  5 EntryMinutesLeft num -> MinutesLeft
//   6 GraphicsText; ColorOn when "COLOR"  7 Password  8 UserRecordNumber num
//   9 MinutesUsed num -> MinutesUsed  10 CallinfoLine10
//   11 LogonStampText; LogonTime = its first five characters trimmed, LogonMinute
//   12 ConferencesText  13 FilesToday  14 KbDailyLimit  15 KbToday  16 CallinfoLine16 (num32)
//   17 HomePhone  18 CallinfoDateText; LastCallDate = its first 8 characters, "/" -> "-"
//   19 ExpertText  20 ProtocolText  21 LastScanDate  22 TimesOn num  23 PageLength num
//   24 CallinfoLine24  25 Uploads  26 Downloads (num32)  27 CallinfoLine27
//   28 CallinfoLine28; "LOCAL" in any case makes BaudRate "LOCAL"
//   29 ComPortText, ComPort (port line)  30 BirthDate
//   31 PortRate, 32 CallinfoLine32, 33 CallinfoLine33 (ErrorCorrecting -1 when it holds
//   "MNP"), 34 CallinfoLine34, 35 NodeNumber (num, at least 1), 36 CallinfoLine36: each
//   taken only when the line is not empty.
//
// USERINFO.DAT (kind 8), 19 lines, read over what the DOOR.SYS beside it gave; written
// with 19 lines (that DOOR.SYS is not written).
//   1 FullName  2 BaudRate  3 CallinfoLine27  4 AnsiSupportText
//   5 ErrorCorrecting 1 when "Y" else 0 -> "Y" / "N"
//   6 LogonStampText; LogonTime = first five characters trimmed, LogonMinute
//   7 CallinfoLine10  8 EntryMinutesLeft num -> MinutesLeft  9 UserinfoLine9
//   10 LastConference num  11 UserinfoLine11 num  12 UserinfoLine12  13 UserinfoLine13 num
//   14 CallinfoLine36  15 AliasName  16 HangUpText  17 UserinfoLine17  18 UserinfoLine18
//   (num32)  19 LastScanDate (written trimmed)
//
// SFDOORS.DAT (kind 7), 33 lines; written with 32, plus line 33 when DorinfoLine13 is not
// empty or the file had it. Before reading: LocalScreenOn on, LastCallDate today (MM-DD-YY), LogonTime now
// (HH:MM) with LogonMinute, TimesOn 1.
//   1 UserRecordNumber num  2 FullName  3 Password  4 FirstName
//   5 BaudRate: "LOCAL" when num is 0, else the line -> "0" when "LOCAL", else BaudRate
//   6 ComPort num  7 EntryMinutesLeft num -> MinutesLeft  8 SfdoorsLine8 num32
//   9 SfdoorsLine9  10 SfdoorsAnsiText; "TRUE" in any case switches AnsiOn and ColorOn on
//   11 SecurityLevel  12 Uploads  13 Downloads (num32)  14 TimeAllowed num
//   15 LogonSecond num32; LogonTime = hours ":" minutes without leading zeros (9:5);
//      LogonMinute keeps its value from before
//   16 SfdoorsSeconds = num times 60 -> SfdoorsSeconds / 60, remainder dropped
//   17-20 SfdoorsLine17-20
//   21 ErrorCorrecting 1 when "TRUE" in any case, else unchanged -> "TRUE" / "FALSE"
//   22 SfdoorsLine22  23 SfdoorsLine23  24 NodeNumber num  25 SfdoorsLine25 num32
//   26 FilesToday  27 KbDailyLimit  28 KbToday  29 KbUploaded  30 KbDownloaded (num32)
//   31 HomePhone  32 City  33 DorinfoLine13 (only when not empty)
//
// CHAIN.TXT (kind 5), 29 lines, not written back. LocalScreenOn on, NodeNumber 1.
//   1 UserRecordNumber num  2 AliasName  3 FullName  8 LastCallDate as read
//   10 PageLength num  11 SecurityLevel num32  14 ColorOn when the line holds "1"
//   16 EntryMinutesLeft = seconds (num32) / 60  20 BaudLineText; BaudRate "LOCAL" when the
//   line holds "KB", else the line  21 ComPort num  22 DropBbsName  24 LogonSecond num32
//   25 MinutesUsed = seconds (num32) / 60  26 KbUploaded  27 Uploads  28 KbDownloaded
//   29 Downloads (num32). The other lines are not used.
//
// DORINFOx.DEF (kind 6), 13 lines; written with 12, plus line 13 when DorinfoLine13 is
// not empty or the file had it.
//   1 DropBbsName (written trimmed)  2 DorinfoSysopFirst  3 DorinfoSysopLast
//   4 ComPortText, ComPort (port line; after line 5) -> "COM0" when LocalOnly, else ComPortText
//   5 BaudLineText; BaudRate = the text before its first blank (the whole line when it has
//     none) -> BaudLineText
//   6 RecordLockingText  7 FirstName  8 LastName; FullName = FirstName " " LastName
//   9 City  10 GraphicsText; ColorOn off when the line is "0", else on
//   11 SecurityLevel num32 -> a blank then the digits, or the minus sign then the digits
//   12 EntryMinutesLeft num -> MinutesLeft in the form of line 11
//   13 DorinfoLine13
//   After the lines: NodeNumber = num of the 8th of the last 12 characters of DropFilePath
//   (the x), at least 1; LocalScreenOn on; PortRate = BaudRate; LogonTime now; TimesOn 1;
//   LastCallDate "01-01-80".
//
// GTUSER.BBS (kind 9), one line, trimmed, not written back. Fields are separated by
// blanks: p1 is the first blank, p2..p6 each the first blank after the one before, p7 the
// first blank at or after p6 + 2, p8 the first blank after p7; "field a-b" is the text
// from a up to b - 1, trimmed.
//   SecurityLevel from the first character: "0".."9" 110 - code, "A".."Z" 117 - code,
//   "a".."z" 123 - code, anything else 63.
//   FirstName p1-p2; LastName p2-p3 (";" becomes one blank); FullName First " " Last.
//   Speed p3-p4: with a comma, PortRate = before it (leading blanks off) and BaudRate =
//   after it (trailing blanks off), else BaudRate = the field; "LOCAL" in it gives "LOCAL".
//   ColorOn when p4-p5 is "ANSI". LastCallDate p5-p6. Limits a = num p6-p7, b = num p7-p8.
//   LogonTime = the last five characters, LogonMinute from it.
//   EntryMinutesLeft = min(a, b) - (minute now - LogonMinute). LocalScreenOn on.
//   ComPort and NodeNumber are left as they are (the start-up sets them).
//   No line at all: error 62; a line lacking one of p1..p8: error 5 (location 45).
//
// TRIBBS.SYS (kind 10), 18 lines, not trimmed; written with 18 lines.
//   1 UserRecordNumber num  2 FullName; FirstName = the text before its first blank, when
//   it has one  3 Password  4 SecurityLevel num32  5 ExpertText trimmed
//   6 AnsiOn when the trimmed line is "Y" -> "Y" / "N"  7 EntryMinutesLeft num -> MinutesLeft
//   8 HomePhone  9 City  10 BirthDate  11 NodeNumber num  12 ComPort num
//   13 BaudRate; "0" becomes "LOCAL" -> "0" when "LOCAL", else BaudRate
//   14 PortRate; "0" makes it a copy of BaudRate -> "0" when "LOCAL", else PortRate
//   15 TribbsLine15  16 ErrorCorrecting -1 when the trimmed line is "Y", else 0 -> "Y" / "N"
//   17 DropBbsName  18 SysopName trimmed; with a blank, SysopFirstName = before the first
//   blank and SysopLastName = the rest
//   After the lines: LocalScreenOn on, LogonTime now, TimesOn 1, LastCallDate "01-01-80".
//
// DOOR32.SYS (kind 11), 11 lines, not written back (BBS packages read nothing back from
// it). The caller's line is the descriptor the BBS left open in the door's process.
//   1 CommType: "0" local, "1" a serial handle, "2" a telnet socket
//   2 CommHandle: the descriptor's number, decimal digits
//   3 BaudRate, PortRate the same; comm type 0 makes both "LOCAL" (a local call); the
//     line as read is kept in BaudLineText (a type-0 call the BBS passed a socket for
//     is a telnet call at this speed)
//   4 BbsSoftware  5 UserRecordNumber num  6 FullName  7 AliasName
//   8 SecurityLevel num32  9 EntryMinutesLeft num
//   10 Emulation num; AnsiOn and ColorOn when it is not 0  11 NodeNumber num
//   ComPort 0 (no COM port: the handle is the line). After the lines: LocalScreenOn on,
//   LogonTime now, TimesOn 1, LastCallDate "01-01-80".
//   A missing or empty line 1 or 2: error 62; a line 1 other than 0, 1 or 2, or a line 2
//   that is not a descriptor number: error 13 (location 33). With LineOnStdio (/FD) the
//   caller is on standard input and output whatever lines 1 and 2 say: neither is checked
//   (CommType 0 and CommHandle -1 where they are not of their form) and the call is never
//   made local by them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/caller_record.h"
#include "platform/clock.h"

// Exactly `count` lines of `bytes` (missing ones empty), trimmed when `trim`.
std::vector<std::string> DropFileLines(std::string_view bytes, size_t count, bool trim);

// CALLINFO.BBS speed codes: the speed of code 0..5.
extern const char* const kCallinfoSpeeds[6];

// Readers: set DropFileKind and fill the fields of the layout above. `now` is the time of
// day the formats that carry no logon time take.
void ParseDoorSys(std::string_view bytes, const ClockTime& now, CallerRecord& rec);
void ParseCallinfoBbs(std::string_view bytes, CallerRecord& rec);
void ParseUserinfoDat(std::string_view bytes, CallerRecord& rec);
void ParseSfdoorsDat(std::string_view bytes, const ClockTime& now, CallerRecord& rec);
void ParseChainTxt(std::string_view bytes, CallerRecord& rec);
// Takes the node from rec.DropFilePath.
void ParseDorinfoDef(std::string_view bytes, const ClockTime& now, CallerRecord& rec);
// Raises DropFileError on a line it cannot take apart (see above).
void ParseGtuserBbs(std::string_view bytes, const ClockTime& now, CallerRecord& rec);
void ParseTribbsSys(std::string_view bytes, const ClockTime& now, CallerRecord& rec);
// Raises DropFileError for a bad line 1 or 2 (see above), before it changes the record.
void ParseDoor32Sys(std::string_view bytes, const ClockTime& now, CallerRecord& rec);

// Writers: the whole file to write back, CR LF after every line.
std::string FormatDoorSys(const CallerRecord& rec);
std::string FormatCallinfoBbs(const CallerRecord& rec);
std::string FormatUserinfoDat(const CallerRecord& rec);
std::string FormatSfdoorsDat(const CallerRecord& rec);
std::string FormatDorinfoDef(const CallerRecord& rec);
std::string FormatTribbsSys(const CallerRecord& rec);
