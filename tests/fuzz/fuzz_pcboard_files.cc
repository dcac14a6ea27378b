// The PCBoard drop files read and written back through the files, as at the start and end
// of a call: PCBOARD.SYS, PCBOARD.DAT naming the BBS user file, the caller's record in it
// and (a USERS.SYS call) USERS.SYS, in the target's own folder. A short or missing record is
// refused with toolkit error 62 or 63; a call read writes back only the caller's record
// of the user file and the start of the other two, and what it wrote reads again.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/text.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/drop_error.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/drop_pcboard.h"
#include "tests/fuzz/door_checks.h"

namespace {

std::string userFile;  // path of the BBS user file PCBOARD.DAT names

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The files of a kind-`kind` call; false when the BBS has no caller (no connect speed),
// which ends the door without reading further.
bool PutCallFiles(DropKind kind, std::string& pcbSys, const std::string& usersSys, const std::string& users,
                  CallerRecord& rec) {
  if (kind == DropKind::kUsersSys && pcbSys.size() < kPcbSysSize) pcbSys.resize(kPcbSysSize, ' ');
  if (pcbSys.size() >= kPcbSysSize && Trim(pcbSys.substr(18, 5)).empty()) return false;
  rec = CallerRecord();
  std::string sys = PutWorkFile("PCBOARD.SYS", pcbSys);
  PutWorkFile("USERS", users);
  rec.DropFilePath = kind == DropKind::kPcboardSys ? sys : PutWorkFile("USERS.SYS", usersSys);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string dat;
  for (int line = 1; line <= kPcboardDatLines; ++line)
    dat += (line == 29 ? FuzzWorkDir() + "/USERS" : line == 78 ? std::string("0") : "line") + "\r\n";
  setenv("PCBDAT", PutWorkFile("PCBOARD.DAT", dat).c_str(), 1);
  userFile = FuzzWorkDir() + "/USERS";
  FuzzNow();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  DropKind kind = in.ConsumeBool() ? DropKind::kUsersSys : DropKind::kPcboardSys;
  std::string pcbSys = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 200));
  std::string usersSys = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 320));
  std::string users = in.ConsumeRemainingBytesAsString();
  CallerRecord rec;
  if (!PutCallFiles(kind, pcbSys, usersSys, users, rec)) return 0;
  try {
    ReadDropFile(kind, rec);
  } catch (const DropFileError& e) {
    FUZZ_CHECK(e.number == 62 || e.number == 63);
    return 0;
  }
  FUZZ_CHECK(rec.DropFileKind == kind && rec.UsersFilePath == userFile);
  FUZZ_CHECK(rec.UserRecordNumber >= 1);
  const size_t at = static_cast<size_t>(rec.UserRecordNumber - 1) * kPcbUserSize;
  FUZZ_CHECK(at + kPcbUserSize <= users.size());

  WriteDropFile(rec);
  std::string usersAfter = Content(userFile);
  FUZZ_CHECK(usersAfter.size() == users.size());
  FUZZ_CHECK(usersAfter.compare(0, at, users, 0, at) == 0);
  FUZZ_CHECK(usersAfter.compare(at + kPcbUserSize, std::string::npos, users, at + kPcbUserSize) == 0);
  std::string sysAfter = Content(FuzzWorkDir() + "/PCBOARD.SYS");
  FUZZ_CHECK(sysAfter.size() == pcbSys.size());
  FUZZ_CHECK(sysAfter.compare(kPcbSysSize, std::string::npos, pcbSys, kPcbSysSize) == 0);
  if (kind == DropKind::kUsersSys) {
    std::string usersSysAfter = Content(rec.DropFilePath);
    FUZZ_CHECK(usersSysAfter.size() == usersSys.size());
    size_t recordSize = rec.UsersSysVersion >= 1500 ? kUsersSysLongSize : kUsersSysShortSize;
    FUZZ_CHECK(usersSysAfter.compare(recordSize, std::string::npos, usersSys, recordSize) == 0);
  }

  // What the door wrote back, the door can read again.
  CallerRecord again;
  again.DropFilePath = rec.DropFilePath;
  ReadDropFile(kind, again);
  FUZZ_CHECK(again.UserRecordNumber == rec.UserRecordNumber);
  return 0;
}
