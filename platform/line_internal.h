// Shared by the implementation files of the caller's line (serial, input wait, signals);
// nothing outside them includes this.
#pragma once

#include <signal.h>

#include <string>

class LineSource;
struct InheritedLineOptions;

// True while decoded keys wait for ReadChar, or the transport holds bytes the wait cannot see.
bool LineInputWaiting();

// Puts the line's saved terminal settings and descriptor flags back, leaving the line
// open. Async-signal-safe (only tcsetattr and fcntl on saved values); repeatable.
void RestoreLineSettings();

// Forgets a signalled hang-up (a fresh line for the next test).
void ClearHangupSignalled();

// The signals that end the input wait (the hang-ups). The wait blocks them while it looks
// at TakeWakeSignal and lets them through only inside ppoll, so none is missed between.
sigset_t WakeSignals();
// True when a wake signal arrived since the last call; clears it.
bool TakeWakeSignal();

// True while the line's carrier is DCD, which wakes no wait: the wait then looks at the
// line at a short interval.
bool LineDcdWatched();

// Records that the line's descriptor hung up; true when that was not known before.
bool NoteLineHangup();

// The system's devices as a source of lines (serial_devices_posix.cc).
LineSource& SystemLineSource();
// Why the descriptor the BBS passed cannot be the caller's line, or "" when it can: it must
// have been open at NoteStartDescriptors and still be, be of the kind asked for, and not be
// the console's terminal. A refused descriptor is still remembered as the caller's.
std::string InheritedHandleProblem(const InheritedLineOptions& options);
