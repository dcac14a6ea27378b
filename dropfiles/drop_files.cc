/*
 * Moves data between the BBS's files and the caller record. A text format is one file: its reader
 * checks that it exists and hands the whole text to a parser, and its writer formats a whole new
 * text and replaces the file. The PCBoard kinds need several files in a fixed order, as
 * PCBOARD.SYS gives the number of the user record and PCBOARD.DAT the path of the user file. Their
 * writing starts from the bytes that reading kept in the record, so a record must be read before
 * it is written.
 */
#include "dropfiles/drop_files.h"

#include <cstdlib>

#include "common/text.h"
#include "dropfiles/drop_error.h"
#include "dropfiles/drop_formats.h"
#include "dropfiles/drop_pcboard.h"
#include "dropfiles/drop_text.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

// The drop file of `kind` must be there before anything else is read.
void NeedDropFile(const std::string& path, DropKind kind) {
  if (PathExists(path)) return;
  throw DropFileError{.number = 53,
                      .location = DropFileLocation(kind),
                      .story = {.what = "cannot read the drop file", .file = path},
                      .end = DropFileEnd::kMissingFile};
}

std::string TextDropFile(const CallerRecord& rec, DropKind kind) {
  NeedDropFile(rec.DropFilePath, kind);
  return ReadFile(rec.DropFilePath);
}

// The PCBOARD.SYS that USERS.SYS always has beside it.
std::string PcboardSysBeside(const CallerRecord& rec) { return ReplaceEndInKind(rec.DropFilePath, 9, "PCBOARD.SYS"); }

// A non-empty PCBDAT variable wins. Otherwise the path comes from the drop file's own: 3 is the
// length of the ending SYS, 9 that of USERS.SYS.
std::string PcboardDatPath(const CallerRecord& rec) {
  const char* env = std::getenv("PCBDAT");
  if (env != nullptr && *env != '\0') return env;
  if (rec.DropFileKind == DropKind::kPcboardSys) return ReplaceEndInKind(Trim(rec.DropFilePath), 3, "DAT");
  return ReplaceEndInKind(rec.DropFilePath, 9, "PCBOARD.DAT");
}

// How a failure on one of the BBS's own files beside the drop file is told.
FailureStory BbsFileStory(const std::string& path) { return {.what = "cannot read the BBS file", .file = path}; }

// The whole of a file the BBS must have left; error 53 at `location` when it has not.
std::string NeededFile(const std::string& path, int location) {
  if (!PathExists(path)) RaiseDropFileError(53, location, BbsFileStory(path));
  return ReadFile(path);
}

// Records are numbered from 1, so with 400-byte records number 3 begins at byte 800. The casts to
// 64 bits keep the product signed, where the size's own unsigned type would not.
int64_t UserRecordOffset(const CallerRecord& rec) {
  return (static_cast<int64_t>(rec.UserRecordNumber) - 1) * static_cast<int64_t>(kPcbUserSize);
}

// PCBOARD.DAT, then the caller's record of the user file it names.
void ReadPcboardDatAndUser(CallerRecord& rec) {
  std::string dat = PcboardDatPath(rec);
  // NeededFile brings its own story; the wrapper is there for what comes without one, such as the
  // parser's error 62 for too few lines.
  TellDropFailuresAs(BbsFileStory(dat),
                 [&] { ParsePcboardDat(NeededFile(dat, kPcboardDatLocation), kPcboardDatLocation, rec); });
  // Built only now, since the parse above is what sets UsersFilePath.
  FailureStory user = BbsFileStory(rec.UsersFilePath);
  TellDropFailuresAs(user, [&] {
    // A negative size is taken as a missing file. The error is raised bare and gets the story
    // `user` from the wrapper.
    int64_t size = FileSize(rec.UsersFilePath);
    if (size < 0) RaiseDropFileError(53, kUserFileLocation);
    // Only the record's start is tested: in a file of 1200 bytes record 3 (at 800) passes and
    // record 4 (at 1200) is refused. A last record cut short gets past this test and is caught by
    // the length check in ParsePcbUser.
    if (rec.UserRecordNumber < 1 || UserRecordOffset(rec) >= size) {
      RaiseDropFileError(63, kUserFileLocation,
                 {.what = user.what,
                  .file = user.file,
                  .reason = "it holds no record " + std::to_string(rec.UserRecordNumber) + " for the caller"});
    }
    ParsePcbUser(ReadAt(rec.UsersFilePath, UserRecordOffset(rec), kPcbUserSize), rec.DropFileKind,
                 kUserFileLocation, rec);
  });
}

// No connect speed: the BBS has no caller on this node, so the door ends at once.
void ReadPcbSysRecord(const std::string& bytes, int location, CallerRecord& rec) {
  if (ParsePcbSys(bytes, rec.DropFileKind, location, rec)) return;
  throw DropFileError{.story = {.what = "no caller to serve", .reason = "the connect speed in PCBOARD.SYS is empty"},
                      .end = DropFileEnd::kNoCaller};
}

// A record put over the start of a file that may hold more, the file replaced whole.
void ReplaceStart(const std::string& path, const std::string& record) {
  // Bytes beyond the record survive: a 128-byte record put over a 200-byte file leaves the last 72
  // as they were. A missing file counts as empty and comes out exactly as long as the record.
  std::string content = PathExists(path) ? ReadFile(path) : std::string();
  if (content.size() < record.size()) content.resize(record.size());
  content.replace(0, record.size(), record);
  ReplaceFile(path, content);
}

}  // namespace

void ReadDoorSys(CallerRecord& rec) { ParseDoorSys(TextDropFile(rec, DropKind::kDoorSys), Now(), rec); }
void ReadCallinfoBbs(CallerRecord& rec) { ParseCallinfoBbs(TextDropFile(rec, DropKind::kCallinfoBbs), rec); }
void ReadChainTxt(CallerRecord& rec) { ParseChainTxt(TextDropFile(rec, DropKind::kChainTxt), rec); }
void ReadDorinfoDef(CallerRecord& rec) { ParseDorinfoDef(TextDropFile(rec, DropKind::kDorinfoDef), Now(), rec); }
void ReadSfdoorsDat(CallerRecord& rec) {
  // A statement of its own because C++ leaves the order of evaluating arguments open; inside the
  // call, Now() could run after the read.
  ClockTime now = Now();  // before the file is opened: it stands for the logon
  ParseSfdoorsDat(TextDropFile(rec, DropKind::kSfdoorsDat), now, rec);
}
void ReadUserinfoDat(CallerRecord& rec) { ParseUserinfoDat(TextDropFile(rec, DropKind::kUserinfoDat), rec); }
void ReadGtuserBbs(CallerRecord& rec) { ParseGtuserBbs(TextDropFile(rec, DropKind::kGtuserBbs), Now(), rec); }
void ReadTribbsSys(CallerRecord& rec) { ParseTribbsSys(TextDropFile(rec, DropKind::kTribbsSys), Now(), rec); }
void ReadDoor32Sys(CallerRecord& rec) { ParseDoor32Sys(TextDropFile(rec, DropKind::kDoor32Sys), Now(), rec); }

void ReadPcboardSys(CallerRecord& rec) {
  // Set before anything else, because PcboardDatPath and the parsers choose by it.
  rec.DropFileKind = DropKind::kPcboardSys;
  NeedDropFile(rec.DropFilePath, DropKind::kPcboardSys);
  int location = DropFileLocation(DropKind::kPcboardSys);
  ReadPcbSysRecord(ReadAt(rec.DropFilePath, 0, kPcbSysSize), location, rec);
  ReadPcboardDatAndUser(rec);
}

void ReadUsersSys(CallerRecord& rec) {
  rec.DropFileKind = DropKind::kUsersSys;
  std::string pcbSys = PcboardSysBeside(rec);
  // The cast matters: compared as unsigned, the negative size of a missing file would turn into a
  // huge one and pass as long enough.
  if (FileSize(pcbSys) < static_cast<int64_t>(kPcbSysSize)) {
    throw DropFileError{.story = {.what = "cannot read the drop file",
                                  .file = pcbSys,
                                  .reason = "it is missing or shorter than " + std::to_string(kPcbSysSize) + " bytes"},
                        .end = DropFileEnd::kNoPcboardSys};
  }
  ReadPcbSysRecord(ReadAt(pcbSys, 0, kPcbSysSize), DropFileLocation(DropKind::kPcboardSys), rec);
  // The user file comes before USERS.SYS, so a fault in PCBOARD.DAT or the user file is told ahead
  // of a missing USERS.SYS.
  ReadPcboardDatAndUser(rec);
  int location = DropFileLocation(DropKind::kUsersSys);
  if (!PathExists(rec.DropFilePath)) {
    RaiseDropFileError(53, location, {.what = "cannot read the drop file", .file = rec.DropFilePath});
  }
  // The longer layout is asked for because the version that decides the length stands inside the
  // record; ParseUsersSys then settles how many bytes it needs.
  ParseUsersSys(ReadAt(rec.DropFilePath, 0, kUsersSysLongSize), location, rec);
}

void ReadDropFile(DropKind kind, CallerRecord& rec) {
  const DropFormat* format = DropFormatOf(kind);
  if (format == nullptr) RaiseDropFileError(5, 0);
  format->read(rec);
}

// Needs a record filled by the matching reader: UserRecordNumber was checked against the user file
// there, and the Update functions lay their fields over the bytes kept then.
void WritePcboardFiles(CallerRecord& rec) {
  WriteAt(rec.UsersFilePath, UserRecordOffset(rec), UpdatePcbUser(rec));
  ReplaceStart(rec.DropFileKind == DropKind::kPcboardSys ? rec.DropFilePath : PcboardSysBeside(rec),
               UpdatePcbSys(rec));
  if (rec.DropFileKind == DropKind::kUsersSys) ReplaceStart(rec.DropFilePath, UpdateUsersSys(rec, Now()));
}
void WriteDoorSys(CallerRecord& rec) { ReplaceFile(rec.DropFilePath, FormatDoorSys(rec)); }
void WriteCallinfoBbs(CallerRecord& rec) { ReplaceFile(rec.DropFilePath, FormatCallinfoBbs(rec)); }
void WriteDorinfoDef(CallerRecord& rec) { ReplaceFile(rec.DropFilePath, FormatDorinfoDef(rec)); }
void WriteSfdoorsDat(CallerRecord& rec) { ReplaceFile(rec.DropFilePath, FormatSfdoorsDat(rec)); }
void WriteUserinfoDat(CallerRecord& rec) { ReplaceFile(rec.DropFilePath, FormatUserinfoDat(rec)); }
void WriteTribbsSys(CallerRecord& rec) { ReplaceFile(rec.DropFilePath, FormatTribbsSys(rec)); }

void WriteDropFile(CallerRecord& rec) {
  const DropFormat* format = DropFormatOf(rec.DropFileKind);
  // A local run has no row, and a row may have no writer (CHAIN.TXT, for one); both end here
  // without touching a file.
  if (format != nullptr && format->write != nullptr) format->write(rec);
}
