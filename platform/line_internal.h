// Shared by the implementation files of the caller's line (serial, input wait, signals);
// nothing outside them includes this.
#pragma once

// True while decoded keys wait for ReadChar, or the fake line has incoming bytes queued.
bool LineInputWaiting();

// Puts the line's saved terminal settings and descriptor flags back, leaving the line
// open. Async-signal-safe (only tcsetattr and fcntl on saved values); repeatable.
void RestoreLineSettings();

// Forgets a signalled hang-up (a fresh line for the next test).
void ClearHangupSignalled();
