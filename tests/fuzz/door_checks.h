// What the targets of the door's own paths share: a call on the fake line and the fake
// clock, and the checks every drop-file target makes on what its reader filled (the
// sysop's status line drawn from the record stays on the screen and never shows the
// password; a text drop file written back has its layout's lines with the texts the door
// keeps unchanged).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/drop_text.h"
#include "lintel/state/door_state.h"
#include "lintel/output/status_line.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "tests/fake_clock.h"
#include "tests/fake_line.h"
#include "tests/fuzz/fuzz_support.h"

// A fixed moment, so that every run of an input gives the same record.
inline const ClockTime& FuzzNow() {
  static const ClockTime now = [] {
    ClockTime t;
    t.year = 2024;
    t.month = 6;
    t.day = 15;
    t.hour = 21;
    t.minute = 7;
    t.second = 30;
    SetFakeClock(t);
    return t;
  }();
  return now;
}

// A fresh call on `line` at FuzzNow(): blank local screen with the caller's rows 1-23,
// time enough left that the line watch never ends it, the default keyboard time-out.
inline CallerRecord& StartFakeCall(FakeLine& line) {
  ResetDoorState();
  SetFakeClock(FuzzNow());
  UseFakeLine(&line);
  PcScreen& screen = LocalScreen();
  ScreenReset(screen);
  ScreenSetScrollArea(screen, 23);
  CallerRecord& c = gDoor.Caller;
  c.EntryMinutesLeft = 999;
  c.MinutesLeft = 999;
  c.LogonMinute = static_cast<int16_t>(MinuteOfDay(FuzzNow()));
  gDoor.DoorStartMinute = c.LogonMinute;
  gDoor.KeyboardTimeout = 300;
  return c;
}

// The status line of `rec` on a fresh screen; the cells of rows 24 and 25.
inline std::string StatusRows(const CallerRecord& rec) {
  ResetDoorState();
  gDoor.Caller = rec;
  gDoor.Caller.LocalScreenOn = true;
  gDoor.GameTitle = "Brindle Raffle ";
  gDoor.GameVersion = "v1.0";
  PcScreen& screen = LocalScreen();
  ScreenReset(screen);
  DrawStatusLine();
  CheckScreen(screen);
  FUZZ_CHECK(gDoor.Caller.MinutesLeft >= 0);
  std::string rows;
  for (int i = (24 - 1) * kScreenCols; i < kScreenCells; ++i) rows += static_cast<char>(screen.cells[i] & 0xff);
  return rows;
}

// The status line is the same whatever the password is: it is never shown.
inline void CheckStatusLine(const CallerRecord& rec) {
  FuzzNow();
  std::string shown = StatusRows(rec);
  CallerRecord other = rec;
  other.Password = std::string(rec.Password.size() + 1, '\x01');
  FUZZ_CHECK(StatusRows(other) == shown);
}

// `written` is `lines` lines, each ending in CR LF; input line n (1-based, as the reader
// saw it: trimmed when `trimmed`) is output line n for every n of `kept`.
inline void CheckWrittenBack(std::string_view input, const std::string& written, size_t lines, bool trimmed,
                             std::initializer_list<int> kept) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < written.size()) {
    size_t end = written.find("\r\n", at);
    FUZZ_CHECK(end != std::string::npos);
    out.push_back(written.substr(at, end - at));
    FUZZ_CHECK(out.back().find_first_of("\r\n") == std::string::npos);
    at = end + 2;
  }
  FUZZ_CHECK(out.size() == lines);
  std::vector<std::string> in = DropFileLines(input, lines, trimmed);
  for (int n : kept)
    if (static_cast<size_t>(n) <= lines) FUZZ_CHECK(in[n - 1] == out[n - 1]);
}

// Byte ranges [first, last] of a binary record.
struct ByteRange {
  size_t first;
  size_t last;
};

// `out` holds the record's `size` bytes, and every byte of `in` outside `written` is in
// `out` unchanged; so are the bytes of `same` (fields read and written back as they were).
inline void CheckRecordKept(std::string_view in, const std::string& out, size_t size,
                            const std::vector<ByteRange>& written, const std::vector<ByteRange>& same) {
  FUZZ_CHECK(out.size() == size);
  std::vector<bool> touched(size, false);
  for (const ByteRange& r : written)
    for (size_t i = r.first; i <= r.last; ++i) touched[i] = true;
  for (size_t i = 0; i < size; ++i)
    if (!touched[i]) FUZZ_CHECK(out[i] == in[i]);
  for (const ByteRange& r : same)
    for (size_t i = r.first; i <= r.last; ++i) FUZZ_CHECK(out[i] == in[i]);
}
