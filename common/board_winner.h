// A league round's winner as every board shows it: the caller's name as the caller's own
// board stores it, beside the name of that board (a name is a caller only on its board).
#pragma once

#include <array>
#include <string>

struct BoardWinner {
  std::string name;
  std::string board;
  std::string code;  // the ticket's code

  bool operator==(const BoardWinner&) const = default;
};
using BoardWinners = std::array<BoardWinner, 3>;  // first, second, third

// "ANN LEE (Night Owl)"; the name alone for an empty place (no board).
std::string NameWithBoard(const std::string& name, const std::string& board);
