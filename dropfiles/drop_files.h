// Reading the BBS's drop file into the caller record at start-up and writing it back at
// the end of the call. The layouts are in dropfiles/drop_text.h (text formats) and
// dropfiles/drop_pcboard.h (PCBoard formats).
//
// Every failure ends the program through the error trap: a missing drop file through
// FileExists (error 53 with the reader's location); a missing PCBOARD.DAT, user file or
// USERS.SYS with error 53, a short PCBoard record or PCBOARD.DAT with 62 and a user
// record outside the user file with 63, each at its location below; a file that cannot
// be read or written with the error of the system's reason. Drop files are replaced
// whole (written beside, then renamed over the old one, keeping its permission bits), so
// a failed write leaves the old file, never half a new one. The BBS user file, which
// every node shares, has only the caller's record rewritten in place.
#pragma once

#include "dropfiles/caller_record.h"

// Location numbers of the drop-file code in error reports.
constexpr int kDoorSysLocation = 30;
constexpr int kCallinfoLocation = 20;
constexpr int kUserinfoLocation = 75;
constexpr int kSfdoorsLocation = 120;
constexpr int kChainLocation = 130;
constexpr int kDorinfoLocation = 40;
constexpr int kGtuserLocation = 45;
constexpr int kTribbsLocation = 73;
constexpr int kDoor32Location = 33;
constexpr int kPcboardSysLocation = 50;
constexpr int kPcboardDatLocation = 51;
constexpr int kUserFileLocation = 52;
constexpr int kUsersSysLocation = 55;

// Reads rec.DropFilePath with the reader of `kind`; sets rec.DropFileKind. USERINFO.DAT
// reads only the file itself: the start-up reads the DOOR.SYS beside it first. GTUSER.BBS
// leaves ComPort and NodeNumber as the start-up set them. kNone raises 5.
void ReadDropFile(DropKind kind, CallerRecord& rec);

// One reader per format, each on rec.DropFilePath.
void ReadPcboardSys(CallerRecord& rec);  // DropKind::kPcboardSys
void ReadUsersSys(CallerRecord& rec);    // DropKind::kUsersSys
void ReadDoorSys(CallerRecord& rec);     // DropKind::kDoorSys
void ReadCallinfoBbs(CallerRecord& rec); // DropKind::kCallinfoBbs
void ReadChainTxt(CallerRecord& rec);    // DropKind::kChainTxt
void ReadDorinfoDef(CallerRecord& rec);  // DropKind::kDorinfoDef
void ReadSfdoorsDat(CallerRecord& rec);  // DropKind::kSfdoorsDat
void ReadUserinfoDat(CallerRecord& rec); // DropKind::kUserinfoDat
void ReadGtuserBbs(CallerRecord& rec);   // DropKind::kGtuserBbs
void ReadTribbsSys(CallerRecord& rec);   // DropKind::kTribbsSys
void ReadDoor32Sys(CallerRecord& rec);   // DropKind::kDoor32Sys

// Writes the record back into the file of rec.DropFileKind: a PCBoard kind the caller's
// user-file record, then PCBOARD.SYS, then (USERS.SYS only) USERS.SYS itself; USERINFO.DAT
// only that file; the other written kinds their one file. Kinds not written back: nothing.
void WriteDropFile(CallerRecord& rec);
