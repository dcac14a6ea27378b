// The door configuration file as the door reads it at start-up, from a real file: four
// lines at least (fewer: toolkit error 62), line 1 the drop-file path (case kept) with the
// BBS's environment references put in, and the drop-file kind that path names (the first of the
// kinds in order); the GTUSER.BBS port and node lines never below 1.

#include <cstdlib>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/drop_formats.h"
#include "lintel/lifecycle/door_config.h"
#include "lintel/lifecycle/door_init.h"
#include "lintel/errors/error_trap.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* kEndings[] = {"PCBOARD.SYS", "USERS.SYS",  "DOOR.SYS",   "CALLINFO.BBS",
                                    "CHAIN.TXT",   "DORINFO",    "SFDOORS.DAT", "USERINFO.DAT",
                                    "GTUSER.BBS",  "TRIBBS.SYS", "DOOR32.SYS"};
constexpr int kKinds = sizeof kEndings / sizeof kEndings[0];

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Whether `path` has the name of kind `kind` (1-based): DORINFOx.DEF by its word in the
// last 12 characters, every other kind by its ending.
bool NamesKind(const std::string& path, int kind) {
  if (kind == KindNumber(DropKind::kDorinfoDef)) {
    return path.substr(path.size() > 12 ? path.size() - 12 : 0).find("DORINFO") != std::string::npos;
  }
  return EndsWith(path, kEndings[kind - 1]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("PCBDRIVE", "C:", 1);
  setenv("PCBDIR", "\\PCB", 1);
  setenv("PCBNODE", "3", 1);
  setenv("WCNODEID", "7", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = PutWorkFile("raffle.cfg", bytes);
  const std::vector<std::string> split = SplitLines(bytes);
  CallerRecord rec;
  std::vector<std::string> lines;
  try {
    lines = ReadDoorConfig(path, rec);
  } catch (const ToolkitError& e) {
    FUZZ_CHECK(e.number == 62 && split.size() < 4);
    return 0;
  }
  FUZZ_CHECK(lines == split);
  FUZZ_CHECK(rec.DropFilePath == ExpandDropFilePath(lines[0]));
  FUZZ_CHECK(rec.BbsName == Trim(lines[1]));
  FUZZ_CHECK(rec.SysopName == rec.SysopFirstName + " " + rec.SysopLastName);
  std::string expected = Trim(lines[0]);
  if (expected.find('%') == std::string::npos) FUZZ_CHECK(rec.DropFilePath == expected);

  // The first kind in order whose name the path has, in any case; none: 0.
  const std::string upper = ToUpper(rec.DropFilePath);
  int kind = KindNumber(DropFileKindOf(upper));
  FUZZ_CHECK(kind >= 0 && kind <= kKinds);
  if (kind != 0) FUZZ_CHECK(NamesKind(upper, kind));
  for (int earlier = 1; earlier < (kind == 0 ? kKinds + 1 : kind); ++earlier) FUZZ_CHECK(!NamesKind(upper, earlier));
  FUZZ_CHECK(ConfigNumberAtLeastOne(lines, 4) >= 1);
  FUZZ_CHECK(ConfigNumberAtLeastOne(lines, 5) >= 1);
  return 0;
}
