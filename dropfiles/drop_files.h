// Reading the BBS's drop file into the caller record at start-up and writing it back at
// the end of the call, through the rows of dropfiles/drop_formats.h. The layouts are in
// dropfiles/drop_text.h (text formats) and dropfiles/drop_pcboard.h (PCBoard formats).
//
// Every failure is a DropFileError (dropfiles/drop_error.h): a missing drop file error
// 53 at the format's location, ending as kMissingFile; a missing PCBOARD.DAT, user file or
// USERS.SYS error 53, a short PCBoard record or PCBOARD.DAT 62 and a user record outside
// the user file 63, each at its location; a file that cannot be read the system's failure
// (PCBOARD.DAT and the user file: a DropFileError with it as the cause, the others a
// PlatformError). Drop files are replaced whole (written beside, then renamed over the
// old one, keeping its permission bits), so a failed write leaves the old file, never
// half a new one. The BBS user file, which every node shares, has only the caller's
// record rewritten in place.
#pragma once

#include "dropfiles/caller_record.h"

// Location numbers of the PCBoard files read beside the drop file.
constexpr int kPcboardDatLocation = 51;
constexpr int kUserFileLocation = 52;

// Reads rec.DropFilePath with the reader of `kind`; sets rec.DropFileKind. USERINFO.DAT
// reads only the file itself: the start-up reads the DOOR.SYS beside it first. GTUSER.BBS
// leaves ComPort and NodeNumber as the start-up set them. A kind with no format raises 5.
void ReadDropFile(DropKind kind, CallerRecord& rec);

// Writes the record back into the file of rec.DropFileKind with its format's writer;
// formats not written back: nothing.
void WriteDropFile(CallerRecord& rec);

// The readers, one per format, each on rec.DropFilePath.
void ReadPcboardSys(CallerRecord& rec);
void ReadUsersSys(CallerRecord& rec);  // with the PCBOARD.SYS beside it
void ReadDoorSys(CallerRecord& rec);
void ReadCallinfoBbs(CallerRecord& rec);
void ReadChainTxt(CallerRecord& rec);
void ReadDorinfoDef(CallerRecord& rec);
void ReadSfdoorsDat(CallerRecord& rec);
void ReadUserinfoDat(CallerRecord& rec);
void ReadGtuserBbs(CallerRecord& rec);
void ReadTribbsSys(CallerRecord& rec);
void ReadDoor32Sys(CallerRecord& rec);

// The writers. The PCBoard kinds write the caller's user-file record, then PCBOARD.SYS,
// then (USERS.SYS only) USERS.SYS itself; USERINFO.DAT only that file (not the DOOR.SYS
// beside it); the others their one file.
void WritePcboardFiles(CallerRecord& rec);
void WriteDoorSys(CallerRecord& rec);
void WriteCallinfoBbs(CallerRecord& rec);
void WriteDorinfoDef(CallerRecord& rec);
void WriteSfdoorsDat(CallerRecord& rec);
void WriteUserinfoDat(CallerRecord& rec);
void WriteTribbsSys(CallerRecord& rec);
