// Shared by the drop-file tests: the fixtures of tests/fixtures/drop and a scratch
// directory per test.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string DropFixturePath(const std::string& name) {
  return std::string(RAFFLE_SOURCE_DIR) + "/tests/fixtures/drop/" + name;
}

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string DropFixture(const std::string& name) { return FileBytes(DropFixturePath(name)); }

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Lines joined, each followed by CR LF.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// A fresh directory, removed with everything in it when the test ends.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "drop_test_XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~ScratchDir() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  // The fixture copied in under `name`; returns its path.
  std::string Copy(const std::string& fixture, const std::string& name) const {
    WriteBytes(*this / name, DropFixture(fixture));
    return *this / name;
  }
};
