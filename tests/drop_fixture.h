// Shared by the drop-file tests: the fixtures of tests/fixtures/drop and a scratch
// directory per test.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "dropfiles/drop_error.h"
#include "tests/trap_child.h"

inline std::string DropFixturePath(const std::string& name) {
  return std::string(RAFFLE_SOURCE_DIR) + "/tests/fixtures/drop/" + name;
}

inline std::string DropFixture(const std::string& name) { return ReadWholeFile(DropFixturePath(name)); }

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// `body` raises the drop-file error `number` at `location`.
inline void ExpectError(int number, int location, const std::function<void()>& body) {
  try {
    body();
    ADD_FAILURE() << "no error";
  } catch (const DropFileError& e) {
    EXPECT_EQ(e.number, number);
    EXPECT_EQ(e.location, location);
  }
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
  ScratchDir() : path(MakeDoorDir().string()) {}
  ~ScratchDir() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  // The fixture copied in under `name`; returns its path.
  std::string Copy(const std::string& fixture, const std::string& name) const {
    WriteBytes(*this / name, DropFixture(fixture));
    return *this / name;
  }
};
