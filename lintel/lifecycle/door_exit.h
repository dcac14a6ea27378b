// The end of every visit.
#pragma once

// What the caller is shown as the visit ends.
enum class Goodbye {
  kFarewell,  // the thanks and the BBS's name to wait for
  kSilent,    // nothing: the caller is gone, or the game said its own goodbye
};

// The goodbye, drop-file write-back by kind, line closed, exit 0. Never returns.
[[noreturn]] void ExitDoor(Goodbye goodbye);
