// The caller's line. Three modes: a tty device for COM port n (/dev/ttyS<n-1>, or the
// device named by LINTEL_COM<n>) driven in raw mode with RTS/CTS and XON/XOFF on; the
// BBS's own driver (/FD), where the caller arrives on standard input and output; and a
// descriptor the BBS left open for the door (OpenInheritedLine).
// Port 0 is a closed line: sends are dropped, nothing arrives, carrier never goes.
// Everything the line keeps is one object, the line in force (caller_line.h).
#pragma once

#include <string>
#include <string_view>

#include "term/caller_codec.h"

// Status word of a driver that answers, as the door expects it.
constexpr int kFossilStatus = 0x1954;

// Opens the line. `irq` is accepted and ignored (no meaning on Linux). With `fossil` the
// line is standard input/output and the result is kFossilStatus when both are open
// (0 otherwise); in UART mode the result is 0. A device that cannot be opened throws
// PlatformError (code 68 "Device unavailable" for a port without a device, otherwise the
// errno of the failing call); nothing stays changed. These lines carry no telnet framing.
int OpenComm(int port, int irq, bool fossil);
// The caller's line as a descriptor the BBS left open in the door's process (DOOR32.SYS):
// a stream socket (a telnet connection) or a terminal (a serial handle).
enum class InheritedKind { kSocket, kTerminal };
struct InheritedLineOptions {
  int handle = -1;
  InheritedKind kind = InheritedKind::kSocket;
  bool telnet = false;  // the connection speaks telnet: the caller's codec frames it
};

// Remembers which descriptors the process holds now. The door calls it before it opens
// any descriptor of its own (the console, its files), so that a number the BBS never
// passed is not later taken for the caller's line when one of those has it.
void NoteStartDescriptors();

// True when `handle` was open at NoteStartDescriptors and is a socket: a BBS that names a
// local call (DOOR32.SYS comm type 0) while it passes such a descriptor passes its caller.
bool InheritedSocket(int handle);

// Takes the inherited descriptor over as the caller's line and returns "", or returns why
// it cannot be the line ("it was not open when the door started", "it is a regular file,
// not a stream socket", "it is a listening socket, not a connection", ...) and leaves it
// untouched. It must have been open at NoteStartDescriptors and still be, be of `kind`
// (a socket connected, not listening), and not be the console's terminal. A
// terminal runs as the serial line does (raw, flow control, speed and format as found); a
// socket is only made non-blocking. Telnet framing is set as `telnet` says. CloseComm gives
// back the settings and flags found and never closes, shuts down or hangs up the
// descriptor: the BBS takes the connection back.
std::string OpenInheritedLine(const InheritedLineOptions& options);

// Sends what was gathered, then restores the settings found at OpenComm; never hangs up
// by itself.
void CloseComm();
// Re-applies the line's settings without closing the descriptor (the idle refresh).
void RefreshComm();
bool CommOpen();

// One key 0-255 as the caller's codec decoded it; 0 when nothing waits (also when what
// arrived held no key, e.g. only telnet commands). Never blocks.
int ReadChar();
// Puts keys back in front of those waiting: ReadChar serves them first, in order (keys
// the door took while it looked for something else, e.g. a terminal's report).
void PutBackKeys(std::string_view keys);
// Gathers the bytes, through the caller's codec, for the next FlushLine, so that a screen
// leaves in one write; past a bound that keeps memory small they go at once. The first
// piece after a flush looks at the carrier: on a dead line the text is dropped and the
// carrier-loss notification raised.
void SendText(std::string_view text);
// Sends what SendText gathered, every byte in order (partial writes and a line that takes
// nothing for a while handled). The wait, Delay and CloseComm call it: the door flushes
// whenever it is about to wait or to end. On a dead line the rest is dropped and the
// notification raised. A send that makes no progress is given up at the stall limit or at
// the moment SetSendGiveUp named, whichever is first; the line then counts as gone.
void FlushLine();
// The moment, on MonotonicMs, at which a send that makes no progress is given up: the end
// of the caller's time or of the keyboard time-out. -1: only the stall limit.
void SetSendGiveUp(int64_t atMs);
// True when the line is open and the carrier is gone (DCD low where the device wires it,
// otherwise the descriptor hung up, or a send was given up).
bool CarrierGone();

// Carrier-loss notification: raised by a failed send, SIGHUP or SIGTERM; only a flag,
// acted on by the door at its next safe point while armed.
void ArmCarrierNotify(bool armed);
bool CarrierNotifyArmed();
bool CarrierLossRaised();

// Sends what was gathered and draws the console, so that the caller and the sysop see
// the same screen through the pause, then waits whole seconds (SleepSeconds of the clock).
void Delay(int seconds);

// Descriptor to poll for the caller's bytes; -1 when the line is closed.
int LineInputFd();

// True when standard error is the caller's line: the same terminal, socket or file as the
// line opened last (kept after CloseComm), or as the device a failed open tried or the
// inherited descriptor refused (OpenInheritedLine); before
// any line, a serial port (/dev/ttyS*) or a device named by a LINTEL_COM<n> setting. A
// message written there would reach the caller.
bool StandardErrorIsCallerLine();

// The line's codec (term/caller_codec.h), kept with the line.
CallerCodec& LineCodec();
// Telnet framing on the line: on for a telnet socket of the BBS, off for every other line.
// Switching starts the decoder afresh.
void SetCallerTelnet(bool on);
bool CallerTelnetOn();
// The caller's character set from here on (CP437 until set); starts its decoder afresh.
void SetCallerCharset(CallerCharset charset);
CallerCharset CallerCharsetInUse();
// Back to the start: telnet off, CP437, nothing pending (a fresh codec for the tests).
void ResetCallerCodec();
