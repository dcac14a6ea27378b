// drawdesk league mailer: the binkd lines this board's links need, from league.cfg (the
// board's address, each link's mail line and folders, the session password each end makes
// from the two boards' keys), ready to paste into binkd.cfg; and with --test, the self-test
// of the way to the hub and back.
//
// The self-test (a member's): a signed ping left for the hub, league.cfg's poll command run
// (binkd -p -P ...) until the hub's pong arrives or `waitSeconds` pass, one second apart.
// It prints one line "self-test: ..." saying what worked or what failed:
//   the hub answered                     the pong checked with the hub's key
//   wrong key                            a pong came whose signature fails with the hub's key
//   the hub refused the session          binkd's log (mailer-log) says the password was wrong
//   the ping was never sent              it is still in the outbound folder (binkd's log line)
//   no answer                            the ping left, nothing came back in time
// and before it a line per stale .bsy/.csy of busy-folder.
#pragma once

#include <cstdint>
#include <iosfwd>

// Exit status 0 (lines printed; self-test passed), 2 the self-test failed (its line on
// `out`); league.cfg's or the key's problems throw DataFileError.
int RunLeagueMailer(bool selfTest, int64_t waitSeconds, std::ostream& out, std::ostream& err);
