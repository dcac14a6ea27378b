// A fresh directory under /tmp for one test, removed with everything in it afterwards;
// optionally the working directory while it lives (the round's files are found there).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct TempDir {
  std::string path;
  std::string previousCwd;

  explicit TempDir(bool enter = false) {
    char pattern[] = "/tmp/raffle_test_XXXXXX";
    path = ::mkdtemp(pattern);
    if (enter) {
      previousCwd = std::filesystem::current_path();
      std::filesystem::current_path(path);
    }
  }
  ~TempDir() {
    if (!previousCwd.empty()) std::filesystem::current_path(previousCwd);
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

inline void WriteBytes(const std::string& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
