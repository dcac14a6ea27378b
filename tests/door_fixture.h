// A door in a known state for the framework's tests: the fake line and the fake clock,
// a fresh local screen, a caller with time left, and the bytes the caller receives built
// from readable pieces.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lintel/output/carrier_watch.h"
#include "lintel/state/door_state.h"
#include "lintel/errors/error_trap.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "tests/fake_line.h"
#include "tests/caller_terminal.h"
#include "tests/fake_clock.h"

#define ESC "\x1b"

// The door's command for a command line written as one text, one word per blank.
inline DoorCommand CommandOf(const std::string& line) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return ParseDoorCommand(words);
}

// ESC [ row ; col f, where the caller's next output goes.
inline std::string At(int row, int col) {
  return ESC "[" + std::to_string(row) + ";" + std::to_string(col) + "f";
}

// The attribute sequence of a colour on black (bright colours 8-15 only, as echoes use).
inline std::string Bright(int fg) {
  static const char kDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
  return std::string(ESC "[1;3") + kDigit[fg - 8] + ";40m";
}

// What PrintText sends for `text` in a bright colour at (row, col) to an ANSI colour caller.
inline std::string Shown(int row, int col, int fg, const std::string& text) {
  return At(row, col) + Bright(fg) + text + ESC "[0m";
}

// The row of the local screen as text.
inline std::string LocalRow(int row) { return ScreenRowText(LocalScreen(), row); }

// `text` at `col` of an otherwise blank row.
inline std::string RowWith(int col, const std::string& text) {
  std::string row(80, ' ');
  row.replace(col - 1, text.size(), text);
  return row;
}

inline uint8_t LocalAttr(int row, int col) {
  uint16_t cells[kScreenCells];
  ScreenReadCells(LocalScreen(), cells);
  return static_cast<uint8_t>(cells[(row - 1) * kScreenCols + (col - 1)] >> 8);
}

class DoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    UseFakeLine(&line);
    SetFakeClock(ClockTime{2031, 6, 14, 10, 0, 1});
    ScreenReset(LocalScreen());
    ScreenSetScrollArea(LocalScreen(), 23);
    CallerRecord& rec = gDoor.Caller;
    rec.AnsiOn = true;
    rec.ColorOn = true;
    rec.LocalScreenOn = true;
    rec.LocalOnly = false;
    rec.BaudRate = "9600";
    rec.FullName = "JOHN DOE";
    rec.BbsName = "Night Owl";
    rec.DropFileKind = DropKind::kChainTxt;  // CHAIN.TXT: nothing is written back
    rec.EntryMinutesLeft = 60;
    rec.MinutesLeft = 60;
    rec.LogonMinute = 590;
    gDoor.DoorStartMinute = 600;
    gDoor.GameTitle = "Brindle Raffle!";
    gDoor.GameVersion = " v1.0";
    gDoor.KeyboardTimeout = 240;
    gDoor.Command = CommandOf("RAFFLE.CFG");
    OpenComm(1, 0, false);
    gDoor.CommOpened = true;
    while (!ConsoleReadKey().empty()) {
    }
  }
  void TearDown() override {
    while (!ConsoleReadKey().empty()) {
    }
    // The screen as the next test expects it, with no bells rung.
    ScreenReset(LocalScreen());
    LocalScreen().bells = 0;
    UseFakeLine(nullptr);
    ClearFakeClock();
    SetCarrierLostHandler(nullptr);
    ArmCarrierNotify(false);
  }

  // Seconds of the day on the fake clock, as the call's clock shows them.
  static int32_t ClockSecond() { return SecondOfDay(ReadCallClock().time); }

  // Runs `body`, which must end the door; returns what the caller received meanwhile.
  template <typename F>
  std::string EndsTheDoor(F body) {
    size_t before = line.Sent().size();
    bool ended = false;
    try {
      body();
    } catch (const DoorProgramEnd& end) {
      ended = true;
      EXPECT_EQ(end.exitCode, 0);
    }
    EXPECT_TRUE(ended) << "the door did not end";
    return line.Sent().substr(before);
  }

  FakeLine line;
};
