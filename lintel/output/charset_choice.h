// The caller's character set for the call. LINTEL_CHARSET chooses it when the BBS sets
// it; otherwise the door asks the caller's terminal once, at the first clear of the
// screen with ANSI on after the caller's first key (in a game that asks for colour, the
// clear after the answer), so that any game gets it and the clear wipes the test out.
#pragma once

#include <cstdint>

// At start-up, for a call with a line: LINTEL_CHARSET's set ("utf8", "utf-8", "cp437",
// any case) is used from here on; unset or empty, the probe is due, unless the drop file
// says the caller has no ANSI (DOOR32.SYS emulation 0): then CP437, unasked. Any other value
// throws PlatformError (error 13, the setting and what it may be), a configuration error.
void ChooseCallerCharset();

// The answer tells of every key of the caller it takes.
void NoteCallerKey();

// Called by the clear of the screen before it sends anything. When the probe is due (and
// the caller has ANSI and has typed): sends it, waits for the terminal's report at most
// about a second, and uses the set it tells (no report: CP437). The report never reaches
// the game; keys typed meanwhile are kept for it. Nothing of the probe stays visible once
// the clear has gone out. A report that comes after the wait is never keys either; when
// it tells UTF-8, the set changes at the next clear.
void ProbeCharsetBeforeClear();

// A lone Esc (or the start of a sequence) the caller typed while the probe's late report
// may come is held as that report's possible beginning: after this long with nothing
// after it, it is the caller's keys after all.
constexpr int kHeldKeysMs = 300;
// Gives the held bytes back as keys when this wait, `waitedMs` long, saw nothing come.
void ReleaseHeldKeysAfterWait(int64_t waitedMs);

