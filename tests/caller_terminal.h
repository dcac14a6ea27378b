// The caller's terminal in tests: a PC screen fed the bytes the caller received.
#pragma once

#include <string>

#include "term/screen.h"

// What the caller's terminal shows after receiving `bytes`, as PC cells; rows 1-23
// scroll, as the door's screens do.
inline PcScreen CallerTerminal(const std::string& bytes) {
  PcScreen s;
  ScreenReset(s);
  ScreenSetScrollArea(s, 23);
  ScreenWriteAnsi(s, bytes);
  return s;
}
