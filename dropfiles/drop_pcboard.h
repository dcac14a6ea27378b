// The PCBoard drop files as bytes: the PCBOARD.SYS record, the BBS user-file record, the
// USERS.SYS record and the lines of PCBOARD.DAT. Readers fill the caller record and keep
// the raw record in it; writers return that record with only the fields they name
// changed, every other byte as it was read. No file access here (dropfiles/drop_files.h).
//
// Binary conventions: integers little-endian two's complement; a text field of n bytes
// is cut or padded with blanks on the right; a "byte" is one character read as its code
// 0..255; a flag is 2 bytes, "-1" on, " 0" off (only exactly "-1" reads as on; any
// nonzero flag is written as "-1").
//
// PCBOARD.SYS, 128 bytes. Kind 1 reads every row; kind 2 skips the rows marked *1.
//   off size  field                          read                         written
//   0   2     LocalScreenOn                  flag                         flag
//   2   2     PrinterOn                      flag                         flag
//   4   2     PageBellOn                     flag                         flag
//   6   2     CallerAlarmOn                  flag                         flag
//   8   1     SysopExitFlag                  trimmed                      the text (blank when "")
//   9   2     ErrorCorrecting                1 when "-1", else 0          -
//   11  1     GraphicsText, ColorOn          "Y" -> "Y" and on; else "N"  GraphicsText
//   12  1     NodeChatText                   as is                        NodeChatText
//   13  5     PortRate                       trimmed                      -
//   18  5     BaudRate                       trimmed, upper-cased         -
//   23  2     UserRecordNumber               16-bit                       -
//   25  15    FirstName                      trimmed                      -
//   40  12    Password *1                    trimmed                      -
//   52  2     LogonMinute                    16-bit                       -
//   54  2     MinutesUsed *1                 16-bit                       MinutesUsed
//   56  5     LogonTime                      as is                        -
//   61  2     TimeAllowed                    16-bit                       -
//   63  2     ByteLimit                      kilobytes, times 1024        ByteLimit / 1024 (low 16 bits)
//   65  1     ExitConferenceText             as is                        -
//   80  4     LanguageText *1                as is                        trimmed (kind 1 only)
//   84  25    FullName *1                    trimmed                      -
//   109 2     EntryMinutesLeft               16-bit                       MinutesLeft
//   111 1     NodeNumber                     byte                         -
//   125 1     ComPort                        num of the character         -
//   An empty connect speed (18) means the BBS has no caller: the door ends silently.
//
// BBS user file: 400-byte records, record n (from 1) at offset (n - 1) * 400, n being
// UserRecordNumber; the file is named by PCBOARD.DAT line 29. Kind 2 reads only the
// rows marked *2 (USERS.SYS gives the others), both kinds write every row.
//   off size  field                          read                         written
//   25  24    City                           trimmed                      City
//   61  13    DataPhone                      trimmed                      DataPhone
//   74  13    HomePhone                      trimmed                      HomePhone
//   87  6     LastCallDate *2                YYMMDD trimmed -> MM-DD-YY   back to YYMMDD
//   98  1     ExpertText                     as is                        ExpertText
//   99  1     ProtocolText                   as is                        ProtocolText
//   101 6     LastScanDate *2                as is                        LastScanDate
//   107 1     SecurityLevel                  byte                         byte, held in 0..255
//   108 2     TimesOn                        16-bit                       TimesOn
//   110 1     PageLength                     byte                         byte, held in 0..255
//   111 2     Uploads                        16-bit, sign-extended        low 16 bits
//   113 2     Downloads                      16-bit, sign-extended        low 16 bits
//   123 30    Comment                        as is                        Comment
//   183 2     ElapsedToday                   16-bit (kind 1 only)         -
//   185 6     ExpirationDate *2              as is                        ExpirationDate
//   A blank last-date field gives an empty LastCallDate and is written back blank.
//
// PCBOARD.DAT: at least 119 lines, taken untrimmed. Line 29 is UsersFilePath; a line 78
// whose num is -1 turns an empty SysopExitFlag into "X". Fewer lines: error 62.
//
// USERS.SYS: one record at the start of the file, 258 bytes, or 285 when the version
// (offset 0) is 1500 or more. "nul" texts have NUL bytes turned into blanks, then are
// trimmed.
//   off size  field                          read                         written
//   0   2     UsersSysVersion                16-bit                       -
//   39  1     updated marker                 -                            byte 1
//   40  26    FullName                       nul                          -
//   66  25    City                           nul                          -
//   91  13    Password                       nul                          -
//   104 14    DataPhone                      trimmed                      -
//   118 14    HomePhone                      trimmed                      -
//   134 6     time of this call              -                            HH:MM and a blank
//   140 1     ExpertText                     "Y" when byte 1, else "N"    -
//   141 1     ProtocolText                   as is                        ProtocolText
//   145 2     SecurityLevel                  16-bit, sign-extended        low 16 bits
//   147 2     TimesOn                        16-bit                       -
//   149 1     PageLength                     byte                         byte, held in 0..255
//   150 2     Uploads                        16-bit, sign-extended        low 16 bits
//   152 2     Downloads                      16-bit, sign-extended        low 16 bits
//   154 4     DailyBytes                     32-bit                       DailyBytes
//   158 31    Comment                        nul                          -
//   220 2     ElapsedToday                   16-bit                       MinutesCharged + ElapsedToday
//   222 2     expiration day                 -                            BbsDayNumber of ExpirationDate
//   226 2     LastConference                 16-bit                       LastConference
//   228 4     TotalBytesDownloaded           32-bit                       TotalBytesDownloaded
//   232 4     TotalBytesUploaded             32-bit                       TotalBytesUploaded
//   236 1     DeleteFlag                     byte                         byte
//   250 4     MessagesRead                   low 16 bits                  sign-extended
//   254 4     MessagesLeft                   low 16 bits                  sign-extended
//   258 1     alias marker (1500 and up)     "0": no alias                -
//   259 26    AliasName (1500 and up)        nul, unless the marker is "0" AliasName
//
// Short records: a PCBOARD.SYS, user-file or USERS.SYS record shorter than its layout is
// not guessed at: reading it raises error 62 ("Input Past End") and nothing is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dropfiles/caller_record.h"
#include "platform/clock.h"

constexpr size_t kPcbSysSize = 128;
constexpr size_t kPcbUserSize = 400;
constexpr size_t kUsersSysShortSize = 258;
constexpr size_t kUsersSysLongSize = 285;
constexpr int kPcboardDatLines = 119;

// Fills the fields of the PCBOARD.SYS layout for `kind` (a PCBoard kind) from the start of
// `bytes` and keeps the record. False when the connect speed is empty. Raises 62 at
// `location` when `bytes` is shorter than a record.
bool ParsePcbSys(std::string_view bytes, DropKind kind, int location, CallerRecord& rec);
// The kept record with the written fields of `rec.DropFileKind` put in.
std::string UpdatePcbSys(const CallerRecord& rec);

void ParsePcbUser(std::string_view bytes, DropKind kind, int location, CallerRecord& rec);
std::string UpdatePcbUser(const CallerRecord& rec);

// Takes UsersFilePath and the exit request from PCBOARD.DAT's content.
void ParsePcboardDat(std::string_view bytes, int location, CallerRecord& rec);

// `bytes` is the start of USERS.SYS (at least the record its version asks for).
void ParseUsersSys(std::string_view bytes, int location, CallerRecord& rec);
// `now` gives the time of this call.
std::string UpdateUsersSys(const CallerRecord& rec, const ClockTime& now);

// The BBS's day number: (year * 36525 - 69397500) / 100 (remainder dropped) + day + the
// days before the month in a 365-day year (0 for a month outside 1..12); no leap days;
// low 16 bits.
int16_t BbsDayNumber(int year, int month, int day);
// Of a YYMMDD text: year 1900 + num of characters 1-2, month 3-4, day 5-6.
int16_t ExpirationDayNumber(std::string_view yymmdd);
