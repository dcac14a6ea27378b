// The caller's byte path.
#include "platform/caller_codec.h"

namespace {

CallerCodec gLineCodec;

}  // namespace

std::string CallerEncode(CallerCodec& c, std::string_view doorBytes) {
  if (c.telnet) return TelnetEncode(doorBytes);
  return std::string(doorBytes);
}

void CallerDecode(CallerCodec& c, std::string_view received, std::string& keys) {
  if (c.telnet) {
    TelnetDecode(c.telnetIn, received, keys);
  } else {
    keys.append(received);
  }
}

CallerCodec& LineCodec() { return gLineCodec; }

void SetCallerTelnet(bool on) {
  gLineCodec.telnet = on;
  gLineCodec.telnetIn = TelnetDecoder{};
}

bool CallerTelnetOn() { return gLineCodec.telnet; }

void ResetCallerCodec() { gLineCodec = CallerCodec{}; }
