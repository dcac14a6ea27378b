// The one chain every byte to and from the caller passes through, between the door's
// CP437 text and the bytes on the line. Out: telnet doubling when the line is a telnet
// socket. In: telnet decoding when on. Pure transformations of the line's codec state;
// the caller's line (serial_posix.cc) calls them for every send and every read.
#pragma once

#include <string>
#include <string_view>

#include "platform/telnet_codec.h"

// A codec's settings and where its decoders stand between two pieces of a stream.
struct CallerCodec {
  bool telnet = false;
  TelnetDecoder telnetIn;
};

// The door's bytes as they go on the line.
std::string CallerEncode(CallerCodec& c, std::string_view doorBytes);
// The bytes received from the line appended to `keys` as the door's key bytes; bytes of
// an unfinished sequence wait in `c` for the next piece.
void CallerDecode(CallerCodec& c, std::string_view received, std::string& keys);

// The caller's line's own codec.
CallerCodec& LineCodec();
// Telnet framing on the line: on for a telnet socket of the BBS, off for every other line.
// Switching starts the decoder afresh.
void SetCallerTelnet(bool on);
bool CallerTelnetOn();
// Back to the start: telnet off, nothing pending (a fresh line for the tests).
void ResetCallerCodec();
