/*
 * Appends the board in parentheses, unless it is empty or "-".
 */
#include "common/board_name.h"

std::string NameWithBoard(const std::string& name, const std::string& board) {
  return board.empty() || board == "-" ? name : name + " (" + board + ")";
}
