// Telnet framing (the commands of the protocol's own byte, IAC 255).
#include "term/telnet_codec.h"

namespace {

constexpr unsigned char kIac = 255;
constexpr unsigned char kSb = 250;  // subnegotiation begins
constexpr unsigned char kSe = 240;  // subnegotiation ends
constexpr unsigned char kWill = 251;
constexpr unsigned char kDont = 254;

using State = TelnetDecoder::State;

void DataByte(TelnetDecoder& d, unsigned char c, std::string& keys) {
  bool lineEndTail = d.afterCr && (c == '\0' || c == '\n');
  d.afterCr = c == '\r';
  if (!lineEndTail) keys += static_cast<char>(c);
}

// The byte after IAC.
void CommandByte(TelnetDecoder& d, unsigned char c, std::string& keys) {
  if (c == kIac) {
    d.state = State::kData;
    DataByte(d, c, keys);
  } else if (c >= kWill && c <= kDont) {
    d.state = State::kOption;
  } else if (c == kSb) {
    d.state = State::kSubnegotiation;
  } else {
    d.state = State::kData;  // NOP, GA, AYT, a stray SE, ...: nothing for the game
  }
}

}  // namespace

void TelnetDecode(TelnetDecoder& d, std::string_view received, std::string& keys) {
  for (char ch : received) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (d.state) {
      case State::kData:
        if (c == kIac) {
          d.state = State::kCommand;
        } else {
          DataByte(d, c, keys);
        }
        break;
      case State::kCommand:
        CommandByte(d, c, keys);
        break;
      case State::kOption:
        d.state = State::kData;
        break;
      case State::kSubnegotiation:
        if (c == kIac) d.state = State::kSubnegotiationCommand;
        break;
      case State::kSubnegotiationCommand:
        if (c == kSe) {
          d.state = State::kData;
        } else if (c == kIac) {
          d.state = State::kSubnegotiation;  // a doubled 255 inside the subnegotiation
        } else {
          // A client that never closed its subnegotiation: the command ends it, so the
          // rest of the call is not swallowed.
          CommandByte(d, c, keys);
        }
        break;
    }
  }
}

std::string TelnetEncode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    out += ch;
    if (static_cast<unsigned char>(ch) == kIac) out += ch;
  }
  return out;
}
