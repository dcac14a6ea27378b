// Runs a piece of the door under the error trap in a child process, the way the door
// ends on a fatal error, and hands back what it left: the exit code, the local screen's
// cells, the bytes sent to the caller and the door directory's files.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "lintel/state/door_state.h"
#include "lintel/errors/error_trap.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "tests/fake_clock.h"
#include "tests/fake_line.h"

struct TrapChildResult {
  int exitCode = -1;     // -1 when the child did not exit normally
  uint16_t cells[kScreenCells] = {};
  std::string sent;      // what the caller received
  int bells = 0;         // console bells rung
  int cursorRow = 0;     // the local cursor at the end
  int cursorCol = 0;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh door directory under the system's temporary directory.
inline std::filesystem::path MakeDoorDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lintel-trap-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  if (made == nullptr) std::abort();
  return made;
}

// Forks; the child works in `dir` with the fake clock at `start` and a fake line, runs
// `prepare` then `body` under RunUnderTrap and exits with its result.
inline TrapChildResult RunTrapChild(const std::filesystem::path& dir, const ClockTime& start,
                                    const std::function<void()>& prepare, const std::function<void()>& body) {
  TrapChildResult result;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(101);
    FakeLine line;
    UseFakeLine(&line);
    SetFakeClock(start);
    ResetDoorState();
    ScreenReset(LocalScreen());
    ScreenSetScrollArea(LocalScreen(), 23);
    ScreenSetColor(LocalScreen(), 15, 0);
    prepare();
    int code = RunUnderTrap(body);
    uint16_t cells[kScreenCells];
    ScreenReadCells(LocalScreen(), cells);
    std::ofstream(".cells", std::ios::binary).write(reinterpret_cast<const char*>(cells), sizeof cells);
    std::ofstream(".sent", std::ios::binary) << line.Sent();
    const PcScreen& s = LocalScreen();
    std::ofstream(".screen") << s.bells << ' ' << s.row << ' ' << s.col;
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  std::string cells = ReadWholeFile(dir / ".cells");
  if (cells.size() == sizeof result.cells) std::memcpy(result.cells, cells.data(), cells.size());
  result.sent = ReadWholeFile(dir / ".sent");
  std::ifstream(dir / ".screen") >> result.bells >> result.cursorRow >> result.cursorCol;
  std::filesystem::remove(dir / ".cells");
  std::filesystem::remove(dir / ".sent");
  std::filesystem::remove(dir / ".screen");
  return result;
}

inline uint16_t CellOf(const TrapChildResult& r, int row, int col) {
  return r.cells[(row - 1) * kScreenCols + (col - 1)];
}

inline std::string RowOf(const TrapChildResult& r, int row) {
  std::string text;
  for (int col = 1; col <= kScreenCols; ++col) text += static_cast<char>(CellOf(r, row, col) & 0xFF);
  return text;
}

// A test with its own door directory, removed afterwards.
class DoorDirTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = MakeDoorDir(); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Log() const { return ReadWholeFile(dir / "LINTEL.ERR"); }
  std::filesystem::path dir;
};
