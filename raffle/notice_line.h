// A line of a notice to the caller: its text, colour and row (centred on the row).
#pragma once

#include <string>

struct NoticeLine {
  std::string text;
  int fg = 0;
  int row = 0;
};
