// Telnet framing of the caller's line on a socket the BBS has already negotiated: the
// door keeps the session intact and sends no negotiation of its own. Pure state
// machines, no I/O; a stream may be fed in any pieces.
#pragma once

#include <string>
#include <string_view>

// Where the decoder stands between two pieces of the stream.
struct TelnetDecoder {
  enum class State { kData, kCommand, kOption, kSubnegotiation, kSubnegotiationCommand };
  State state = State::kData;
  bool afterCr = false;  // the last data byte was CR: a NUL or LF right after it is dropped
};

// Appends the caller's data bytes of `received` to `keys`: IAC IAC gives one 0xFF; WILL,
// WONT, DO and DONT with their option, the other two-byte commands and whole
// subnegotiations (IAC SB ... IAC SE) are taken out; CR NUL and CR LF give one CR.
void TelnetDecode(TelnetDecoder& d, std::string_view received, std::string& keys);

// `bytes` as they go on the wire: every 0xFF doubled.
std::string TelnetEncode(std::string_view bytes);
