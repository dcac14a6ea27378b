// What every fuzz target shares: a check that turns a broken promise into a crash
// libFuzzer records, the consistency of a PC screen, and a scratch directory of the
// fuzzing process for readers that only read files.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "term/screen.h"

// Aborts with the failed condition, so the input is kept as a crash.
#define FUZZ_CHECK(cond)                                                             \
  do {                                                                               \
    if (!(cond)) {                                                                   \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                  \
    }                                                                                \
  } while (0)

// The bytes of a text with those outside printable ASCII as \xNN, for failure messages.
inline std::string Shown(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

// Two texts that must be equal; both are shown when they are not.
#define FUZZ_CHECK_EQ(a, b)                                                                       \
  do {                                                                                            \
    const std::string fuzzA = (a), fuzzB = (b);                                                   \
    if (fuzzA != fuzzB) {                                                                         \
      std::fprintf(stderr, "%s:%d: check failed: %s == %s\n  \"%s\"\n  \"%s\"\n", __FILE__, __LINE__, #a, \
                   #b, Shown(fuzzA).c_str(), Shown(fuzzB).c_str());                               \
      std::abort();                                                                               \
    }                                                                                             \
  } while (0)

// A screen whose cursor, colours, area and interpreter state are all within their ranges.
inline void CheckScreen(const PcScreen& s) {
  FUZZ_CHECK(s.row >= 1 && s.row <= kScreenRows);
  FUZZ_CHECK(s.col >= 1 && s.col <= kScreenCols);
  FUZZ_CHECK(!s.wrapPending || s.col == kScreenCols);
  FUZZ_CHECK(s.savedRow >= 1 && s.savedRow <= kScreenRows);
  FUZZ_CHECK(s.savedCol >= 1 && s.savedCol <= kScreenCols);
  FUZZ_CHECK(s.fg >= 0 && s.fg <= 31);
  FUZZ_CHECK(s.bg >= 0 && s.bg <= 7);
  FUZZ_CHECK(s.scrollBottom >= 1 && s.scrollBottom <= kScreenRows);
  FUZZ_CHECK(s.ansi.state >= AnsiParser::State::kText && s.ansi.state <= AnsiParser::State::kCsiSkipped);
  FUZZ_CHECK(s.ansi.params.size() <= kAnsiMaxParams);
}

// True when two screens show and would go on the same (the change counter aside).
inline bool SameScreen(const PcScreen& a, const PcScreen& b) {
  for (int i = 0; i < kScreenCells; ++i)
    if (a.cells[i] != b.cells[i]) return false;
  return a.row == b.row && a.col == b.col && a.cursorVisible == b.cursorVisible && a.fg == b.fg && a.bg == b.bg &&
         a.scrollBottom == b.scrollBottom && a.savedRow == b.savedRow && a.savedCol == b.savedCol &&
         a.wrapPending == b.wrapPending && a.bells == b.bells && a.ansi.state == b.ansi.state &&
         a.ansi.params == b.ansi.params;
}

// A directory of this process, made on first use under the current directory (the run
// script starts each target in a folder of its own and clears it afterwards).
inline const std::string& FuzzWorkDir() {
  static const std::string dir = [] {
    char name[] = "work-XXXXXX";
    if (mkdtemp(name) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    char* here = getcwd(nullptr, 0);
    std::string path = std::string(here) + "/" + name;
    std::free(here);
    return path;
  }();
  return dir;
}

// `bytes` as the whole content of `name` (which may hold folders) in the work directory;
// returns its path.
inline std::string PutWorkFile(const std::string& name, std::string_view bytes) {
  std::string path = FuzzWorkDir() + "/" + name;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  FUZZ_CHECK(out.good());
  return path;
}
