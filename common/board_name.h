// How a caller of a league round is shown on every board: the name as the caller's own
// board stores it, beside the name of that board (a name is a caller only on its board).
#pragma once

#include <string>

// "ANN LEE (Night Owl)"; the name alone when there is no board: an empty board name, or
// "-" (an empty place of a league round's result).
std::string NameWithBoard(const std::string& name, const std::string& board);
