// Reading the BBS's drop file into the caller record at start-up and writing it back at
// the end of the call. The layouts are in lintel/drop_text.h (text formats) and
// lintel/drop_pcboard.h (PCBoard formats).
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

#include "lintel/caller_record.h"

// Location numbers of the drop-file code in error reports.
constexpr int kDoorSysLocation = 30;
constexpr int kCallinfoLocation = 20;
constexpr int kUserinfoLocation = 75;
constexpr int kSfdoorsLocation = 120;
constexpr int kChainLocation = 130;
constexpr int kDorinfoLocation = 40;
constexpr int kGtuserLocation = 45;
constexpr int kTribbsLocation = 73;
constexpr int kPcboardSysLocation = 50;
constexpr int kPcboardDatLocation = 51;
constexpr int kUserFileLocation = 52;
constexpr int kUsersSysLocation = 55;

// Reads rec.DropFilePath with the reader of `kind` (1-10); sets rec.DropFileKind. Kind 8
// reads only the USERINFO.DAT itself: the start-up reads the DOOR.SYS beside it first.
// Kind 9 leaves ComPort and NodeNumber as the start-up set them. Other kinds raise 5.
void ReadDropFile(int kind, CallerRecord& rec);

// One reader per format, each on rec.DropFilePath.
void ReadPcboardSys(CallerRecord& rec);  // kind 1
void ReadUsersSys(CallerRecord& rec);    // kind 2
void ReadDoorSys(CallerRecord& rec);     // kind 3
void ReadCallinfoBbs(CallerRecord& rec); // kind 4
void ReadChainTxt(CallerRecord& rec);    // kind 5
void ReadDorinfoDef(CallerRecord& rec);  // kind 6
void ReadSfdoorsDat(CallerRecord& rec);  // kind 7
void ReadUserinfoDat(CallerRecord& rec); // kind 8
void ReadGtuserBbs(CallerRecord& rec);   // kind 9
void ReadTribbsSys(CallerRecord& rec);   // kind 10

// Writes the record back into the file of rec.DropFileKind: kinds 1 and 2 the caller's
// user-file record, then PCBOARD.SYS, then (kind 2) USERS.SYS; kind 8 USERINFO.DAT only;
// the other written kinds their one file. Kinds that are not written back: nothing.
void WriteDropFile(CallerRecord& rec);
