// The end of every visit.
#pragma once

#include <string>

// Farewell when mode is "Y" (any case), drop-file write-back by kind, line closed, exit 0.
// Never returns.
[[noreturn]] void ExitDoor(const std::string& mode);
