#include "dropfiles/drop_files.h"

#include <cstdlib>

#include "common/text.h"
#include "dropfiles/drop_pcboard.h"
#include "dropfiles/drop_text.h"
#include "lintel/error_trap.h"
#include "lintel/fatal_end.h"
#include "lintel/file_exists.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "term/pc_colors.h"

namespace {

std::string TextDropFile(const CallerRecord& rec, int location) {
  FileExists(rec.DropFilePath, location);
  return ReadFile(rec.DropFilePath);
}

// `path` with its last `n` characters replaced by `tail`.
std::string ReplaceTail(const std::string& path, size_t n, const std::string& tail) {
  return path.substr(0, path.size() < n ? 0 : path.size() - n) + tail;
}

// The PCBOARD.SYS that USERS.SYS always has beside it.
std::string PcboardSysBeside(const CallerRecord& rec) { return ReplaceTail(rec.DropFilePath, 9, "PCBOARD.SYS"); }

std::string PcboardDatPath(const CallerRecord& rec) {
  const char* env = std::getenv("PCBDAT");
  if (env != nullptr && *env != '\0') return env;
  if (rec.DropFileKind == DropKind::kPcboardSys) return ReplaceTail(Trim(rec.DropFilePath), 3, "DAT");
  return ReplaceTail(rec.DropFilePath, 9, "PCBOARD.DAT");
}

// How a failure on one of the BBS's own files beside the drop file is told.
FailureStory BbsFileStory(const std::string& path) { return {.what = "cannot read the BBS file", .file = path}; }

// The whole of a file the BBS must have left; error 53 at `location` when it has not.
std::string NeededFile(const std::string& path, int location) {
  if (!PathExists(path)) RaiseError(53, location, BbsFileStory(path));
  return ReadFile(path);
}

int64_t UserRecordOffset(const CallerRecord& rec) {
  return (static_cast<int64_t>(rec.UserRecordNumber) - 1) * static_cast<int64_t>(kPcbUserSize);
}

// PCBOARD.DAT, then the caller's record of the user file it names.
void ReadPcboardDatAndUser(CallerRecord& rec) {
  std::string dat = PcboardDatPath(rec);
  TellFailuresAs(BbsFileStory(dat),
                 [&] { ParsePcboardDat(NeededFile(dat, kPcboardDatLocation), kPcboardDatLocation, rec); });
  FailureStory user = BbsFileStory(rec.UsersFilePath);
  TellFailuresAs(user, [&] {
    int64_t size = FileSize(rec.UsersFilePath);
    if (size < 0) RaiseError(53, kUserFileLocation);
    if (rec.UserRecordNumber < 1 || UserRecordOffset(rec) >= size) {
      RaiseError(63, kUserFileLocation,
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
  NoteFatalEnd({.story = {.what = "no caller to serve", .reason = "the connect speed in PCBOARD.SYS is empty"}});
  EndDoorProgram(0);
}

// A record put over the start of a file that may hold more, the file replaced whole.
void ReplaceStart(const std::string& path, const std::string& record) {
  std::string content = PathExists(path) ? ReadFile(path) : std::string();
  if (content.size() < record.size()) content.resize(record.size());
  content.replace(0, record.size(), record);
  ReplaceFile(path, content);
}

}  // namespace

void ReadDoorSys(CallerRecord& rec) { ParseDoorSys(TextDropFile(rec, kDoorSysLocation), Now(), rec); }
void ReadCallinfoBbs(CallerRecord& rec) { ParseCallinfoBbs(TextDropFile(rec, kCallinfoLocation), rec); }
void ReadChainTxt(CallerRecord& rec) { ParseChainTxt(TextDropFile(rec, kChainLocation), rec); }
void ReadDorinfoDef(CallerRecord& rec) { ParseDorinfoDef(TextDropFile(rec, kDorinfoLocation), Now(), rec); }
void ReadSfdoorsDat(CallerRecord& rec) {
  ClockTime now = Now();  // before the file is opened: it stands for the logon
  ParseSfdoorsDat(TextDropFile(rec, kSfdoorsLocation), now, rec);
}
void ReadUserinfoDat(CallerRecord& rec) { ParseUserinfoDat(TextDropFile(rec, kUserinfoLocation), rec); }
void ReadGtuserBbs(CallerRecord& rec) { ParseGtuserBbs(TextDropFile(rec, kGtuserLocation), Now(), rec); }
void ReadTribbsSys(CallerRecord& rec) { ParseTribbsSys(TextDropFile(rec, kTribbsLocation), Now(), rec); }
void ReadDoor32Sys(CallerRecord& rec) { ParseDoor32Sys(TextDropFile(rec, kDoor32Location), Now(), rec); }

void ReadPcboardSys(CallerRecord& rec) {
  rec.DropFileKind = DropKind::kPcboardSys;
  FileExists(rec.DropFilePath, kPcboardSysLocation);
  ReadPcbSysRecord(ReadAt(rec.DropFilePath, 0, kPcbSysSize), kPcboardSysLocation, rec);
  ReadPcboardDatAndUser(rec);
}

void ReadUsersSys(CallerRecord& rec) {
  rec.DropFileKind = DropKind::kUsersSys;
  std::string pcbSys = PcboardSysBeside(rec);
  if (FileSize(pcbSys) < static_cast<int64_t>(kPcbSysSize)) {
    PcScreen& screen = LocalScreen();
    ScreenBell(screen);
    ScreenSetColor(screen, kBrightRed, kBlack);
    ScreenWrite(screen, "Error reading PCBOARD.SYS", true);
    NoteFatalEnd({.story = {.what = "cannot read the drop file",
                            .file = pcbSys,
                            .reason = "it is missing or shorter than " + std::to_string(kPcbSysSize) + " bytes"}});
    ConsoleRefresh();
    ConsoleWait(4);
    EndDoorProgram(0);
  }
  ReadPcbSysRecord(ReadAt(pcbSys, 0, kPcbSysSize), kPcboardSysLocation, rec);
  ReadPcboardDatAndUser(rec);
  if (!PathExists(rec.DropFilePath)) {
    RaiseError(53, kUsersSysLocation, {.what = "cannot read the drop file", .file = rec.DropFilePath});
  }
  ParseUsersSys(ReadAt(rec.DropFilePath, 0, kUsersSysLongSize), kUsersSysLocation, rec);
}

void ReadDropFile(DropKind kind, CallerRecord& rec) {
  switch (kind) {
    case DropKind::kPcboardSys: return ReadPcboardSys(rec);
    case DropKind::kUsersSys: return ReadUsersSys(rec);
    case DropKind::kDoorSys: return ReadDoorSys(rec);
    case DropKind::kCallinfoBbs: return ReadCallinfoBbs(rec);
    case DropKind::kChainTxt: return ReadChainTxt(rec);
    case DropKind::kDorinfoDef: return ReadDorinfoDef(rec);
    case DropKind::kSfdoorsDat: return ReadSfdoorsDat(rec);
    case DropKind::kUserinfoDat: return ReadUserinfoDat(rec);
    case DropKind::kGtuserBbs: return ReadGtuserBbs(rec);
    case DropKind::kTribbsSys: return ReadTribbsSys(rec);
    case DropKind::kDoor32Sys: return ReadDoor32Sys(rec);
    default: RaiseError(5, 0);
  }
}

void WriteDropFile(CallerRecord& rec) {
  switch (rec.DropFileKind) {
    case DropKind::kPcboardSys:
    case DropKind::kUsersSys:
      WriteAt(rec.UsersFilePath, UserRecordOffset(rec), UpdatePcbUser(rec));
      ReplaceStart(rec.DropFileKind == DropKind::kPcboardSys ? rec.DropFilePath : PcboardSysBeside(rec),
                   UpdatePcbSys(rec));
      if (rec.DropFileKind == DropKind::kUsersSys) ReplaceStart(rec.DropFilePath, UpdateUsersSys(rec, Now()));
      return;
    case DropKind::kDoorSys: return ReplaceFile(rec.DropFilePath, FormatDoorSys(rec));
    case DropKind::kCallinfoBbs: return ReplaceFile(rec.DropFilePath, FormatCallinfoBbs(rec));
    case DropKind::kDorinfoDef: return ReplaceFile(rec.DropFilePath, FormatDorinfoDef(rec));
    case DropKind::kSfdoorsDat: return ReplaceFile(rec.DropFilePath, FormatSfdoorsDat(rec));
    case DropKind::kUserinfoDat: return ReplaceFile(rec.DropFilePath, FormatUserinfoDat(rec));
    case DropKind::kTribbsSys: return ReplaceFile(rec.DropFilePath, FormatTribbsSys(rec));
    default: return;
  }
}
