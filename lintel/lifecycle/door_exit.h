// The end of every visit.
#pragma once

// What the caller is shown as the visit ends.
enum class Goodbye {
  kFarewell,  // the thanks and the BBS's name to wait for
  kSilent,    // nothing: the caller is gone, or the game said its own goodbye
};

// The goodbye, drop-file write-back by kind, line closed, exit 0; exit 1 when a fatal end
// was noted on the way (a round file the game cannot use, a save that failed). Never returns.
[[noreturn]] void ExitDoor(Goodbye goodbye);
