// The one record of the caller and the call, filled once by the drop-file reader, changed
// by the status line and the sysop keys, written back once at the end. It holds the union
// of what the eleven drop-file formats carry; texts the door does not interpret are kept
// only to be written back unchanged. Texts are PC-character-set bytes.
//
// Widths: int16_t for 16-bit fields, int32_t for 32-bit ones. Flags are int16_t, -1 on and
// 0 off, except the four shared output flags, which are bool (the writers turn them into
// each format's own form).
#pragma once

#include <cstdint>
#include <string>

// The drop-file formats the door reads. The numbers are the kinds' own: a file or a log
// that shows a kind shows its number (KindNumber).
enum class DropKind : int16_t {
  kNone = 0,  // a local run: no drop file
  kPcboardSys = 1,
  kUsersSys = 2,  // read with the PCBOARD.SYS beside it
  kDoorSys = 3,
  kCallinfoBbs = 4,
  kChainTxt = 5,
  kDorinfoDef = 6,
  kSfdoorsDat = 7,
  kUserinfoDat = 8,  // read after the DOOR.SYS beside it
  kGtuserBbs = 9,
  kTribbsSys = 10,
  kDoor32Sys = 11,  // the caller's line is a descriptor the BBS left open
};

constexpr int KindNumber(DropKind kind) { return static_cast<int>(kind); }

// The two PCBoard kinds: the exit flag, the PCBoard sysop keys and the user-file record.
constexpr bool IsPcboardKind(DropKind kind) { return kind == DropKind::kPcboardSys || kind == DropKind::kUsersSys; }

struct CallerRecord {
  DropKind DropFileKind = DropKind::kNone;
  std::string DropFilePath;
  // Lines of the drop file as the BBS wrote it (0: none read). A file written back keeps
  // at least as many, up to the format's own count: an empty line the BBS wrote never
  // ends the file early.
  int32_t DropLinesRead = 0;

  // Identity and account.
  std::string FullName;
  std::string FirstName;
  std::string LastName;
  std::string AliasName;
  std::string City;
  std::string HomePhone;
  std::string DataPhone;
  std::string Password;  // kept only to be written back: never shown, never logged
  std::string BirthDate;
  std::string Comment;
  int16_t UserRecordNumber = 0;
  int32_t SecurityLevel = 0;
  int16_t TimesOn = 0;
  std::string LastCallDate;
  std::string LastCallTime;
  std::string ExpirationDate;
  std::string ExpertText;
  std::string ProtocolText;
  int16_t PageLength = 0;
  int16_t DefaultColor = 0;
  std::string ConferencesText;
  std::string ExitConferenceText;
  std::string LastScanDate;
  int32_t Uploads = 0;
  int32_t Downloads = 0;
  int32_t KbUploaded = 0;
  int32_t KbDownloaded = 0;
  int32_t KbToday = 0;
  int32_t KbDailyLimit = 0;
  int32_t FilesToday = 0;
  int16_t MaxDailyFiles = 0;
  int16_t TimeCredits = 0;
  int16_t DoorsOpened = 0;
  int16_t MessagesLeft = 0;
  int16_t ElapsedToday = 0;
  int16_t TimeAllowed = 0;
  int32_t ByteLimit = 0;
  int32_t DailyBytes = 0;

  // Connection.
  std::string ComPortText;
  int16_t ComPort = 0;
  std::string BaudRate;  // exactly "LOCAL" for a local call
  std::string PortRate;
  std::string DoorSysBaudText;
  std::string BaudLineText;
  int16_t DataBits = 0;
  int16_t ErrorCorrecting = 0;
  int16_t NodeNumber = 0;
  // DOOR32.SYS: how the BBS hands the caller over (0 local, 1 a serial handle, 2 a telnet
  // socket) and the number of that inherited descriptor.
  int16_t CommType = 0;
  int32_t CommHandle = -1;
  // Set by the start-up before the reader runs: /FD makes standard input and output the
  // caller's line, whatever the drop file says of the line.
  bool LineOnStdio = false;
  bool LocalOnly = false;  // shared output state: nothing goes to the line

  // Call time.
  std::string LogonTime;  // HH:MM
  int16_t LogonMinute = 0;
  int32_t LogonSecond = 0;
  int16_t EntryMinutesLeft = 0;
  std::string SecondsLeftText;
  int16_t MinutesUsed = 0;
  int16_t MinutesLeft = 0;
  // Minutes counted against the caller on top of the time in the door: the sysop's keys
  // take or give five (below 0: minutes given), a chat's minutes are given back.
  int16_t MinutesCharged = 0;
  std::string EventTime;

  // Terminal and toggles.
  std::string GraphicsText;
  int16_t Emulation = 0;  // DOOR32.SYS: 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 and up others
  bool ColorOn = false;        // shared output state
  bool AnsiOn = false;         // shared output state
  std::string AnsiSupportText;
  bool LocalScreenOn = false;  // shared output state
  int16_t PrinterOn = 0;
  int16_t PageBellOn = 0;
  int16_t CallerAlarmOn = 0;
  std::string RecordLockingText;
  std::string SysopExitFlag;  // "" normal (a blank in the file), "N" or "X"
  std::string NodeChatText;
  std::string LanguageText;
  std::string HangUpText;

  // BBS and sysop texts.
  std::string DropBbsName;
  std::string BbsSoftware;  // DOOR32.SYS: the BBS package's name and version
  std::string DoorSysSysopName;
  std::string DorinfoSysopFirst;
  std::string DorinfoSysopLast;
  std::string MainDirPath;
  std::string GenDirPath;
  std::string BbsName;  // from the door configuration file (line 2)
  std::string SysopName;
  std::string SysopFirstName;
  std::string SysopLastName;

  // Kept texts, written back unchanged.
  std::string LogonStampText;
  std::string CallinfoDateText;
  std::string CallinfoLine10;
  std::string CallinfoLine24;
  std::string CallinfoLine27;
  std::string CallinfoLine28;
  std::string CallinfoLine32;
  std::string CallinfoLine33;
  std::string CallinfoLine34;
  std::string CallinfoLine36;
  std::string SfdoorsLine9;
  std::string SfdoorsAnsiText;
  std::string SfdoorsLine17;
  std::string SfdoorsLine18;
  std::string SfdoorsLine19;
  std::string SfdoorsLine20;
  std::string SfdoorsLine22;
  std::string SfdoorsLine23;
  std::string DorinfoLine13;
  std::string UserinfoLine9;
  std::string UserinfoLine12;
  std::string TribbsLine15;
  // Kept numbers.
  int32_t CallinfoLine16 = 0;
  int32_t SfdoorsLine8 = 0;
  int32_t SfdoorsSeconds = 0;
  int32_t SfdoorsLine25 = 0;
  int16_t UserinfoLine11 = 0;
  int16_t UserinfoLine13 = 0;
  int32_t UserinfoLine17 = 0;
  int32_t UserinfoLine18 = 0;
  // Kept numbers of the caller's USERS.SYS record (LastConference is USERINFO.DAT's line
  // 10 too).
  int16_t LastConference = 0;
  int32_t TotalBytesDownloaded = 0;
  int32_t TotalBytesUploaded = 0;
  int16_t DeleteFlag = 0;  // the record's delete mark, a byte value
  int16_t MessagesRead = 0;

  // PCBoard bookkeeping between reading and writing: every byte not named is written back
  // as read.
  std::string UsersFilePath;
  int16_t UsersSysVersion = 0;
  std::string PcbSysRecord;       // 128 bytes
  std::string PCBoardUserRecord;  // 400 bytes
  std::string UsersSysRecord;     // 258 or 285 bytes

  bool operator==(const CallerRecord&) const = default;
};
