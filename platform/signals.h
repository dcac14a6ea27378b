// Signals of a door process: SIGHUP and SIGTERM only raise the carrier-loss notification
// flag (acted on at the next safe point); SIGPIPE is ignored; fatal signals restore the
// terminal and the line before the process dies.
#pragma once

void InstallDoorSignals();

// While held, SIGHUP and SIGTERM are recorded but not acted on (the save of a visit is
// all or nothing); releasing lets the recorded signal take effect at the next safe point.
void HoldHangups(bool hold);
bool HangupsHeld();
// True once SIGHUP or SIGTERM arrived.
bool HangupSignalled();

// Restores everything the process changed on the terminal and the line; called by the
// fatal paths, at exit and from fatal-signal handlers. Safe to call twice.
void RestoreTerminalAndLine();
