/*
 * Appends the board in parentheses; an empty board adds nothing.
 */
#include "common/board_winner.h"

std::string NameWithBoard(const std::string& name, const std::string& board) {
  return board.empty() ? name : name + " (" + board + ")";
}
