// Paths from configuration lines (the drop file, display files, bulletins) looked up
// ignoring case, in a small real tree of the target's own. The path found is the path
// given up to case (and repeated slashes), and whatever exists ignoring case is found.

#include <cstdint>
#include <string>

#include "common/text.h"
#include "platform/files.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The path as the lookup rebuilds it: components joined by single slashes, the leading
// and trailing slash kept.
std::string Normalised(const std::string& path) {
  std::string out = !path.empty() && path[0] == '/' ? "/" : "";
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) {
      if (!out.empty() && out.back() != '/') out += '/';
      out += path.substr(start, slash - start);
    }
    start = slash + 1;
  }
  if (!path.empty() && path.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const char* name : {"Node1/DOOR.SYS", "gen/Prize1.ANS", "gen/prize-1.asc", "Sp ace/Main.ans"})
    PutWorkFile(name, "x");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string tail(reinterpret_cast<const char*>(data), size);
  // Only within the tree, and only names a file system can hold.
  if (tail.find("..") != std::string::npos || tail.find('\0') != std::string::npos) return 0;
  std::string path = FuzzWorkDir() + "/" + tail;
  std::string found = ResolvePath(path);
  FUZZ_CHECK(ToLower(found) == ToLower(path) || ToLower(found) == ToLower(Normalised(path)));
  // Every file of the tree is found whatever the case of its name.
  std::string upper = FuzzWorkDir() + "/" + ToUpper(tail);
  std::string lower = FuzzWorkDir() + "/" + ToLower(tail);
  FUZZ_CHECK(PathExists(upper) == PathExists(lower));
  return 0;
}
