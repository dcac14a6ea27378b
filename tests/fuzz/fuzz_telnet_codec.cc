// The telnet framing of a socket line: any bytes from the caller's client. Cut anywhere
// (once, or into many pieces), the stream gives the keys it gives whole; the keys hold no
// more bytes than arrived; and whatever the door sends, put on the wire and read back,
// is the same bytes (but for CR, whose NUL or LF tail the reader takes as part of it).

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "term/telnet_codec.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  size_t cut = in.ConsumeIntegral<uint16_t>();
  uint8_t step = in.ConsumeIntegralInRange<uint8_t>(1, 16);
  std::string stream = in.ConsumeRemainingBytesAsString();
  cut = stream.empty() ? 0 : cut % (stream.size() + 1);

  TelnetDecoder whole;
  std::string wholeKeys;
  TelnetDecode(whole, stream, wholeKeys);
  FUZZ_CHECK(wholeKeys.size() <= stream.size());

  TelnetDecoder split;
  std::string splitKeys;
  TelnetDecode(split, std::string_view(stream).substr(0, cut), splitKeys);
  TelnetDecode(split, std::string_view(stream).substr(cut), splitKeys);
  FUZZ_CHECK_EQ(splitKeys, wholeKeys);
  FUZZ_CHECK(split.state == whole.state && split.afterCr == whole.afterCr);

  TelnetDecoder pieces;
  std::string pieceKeys;
  for (size_t at = 0; at < stream.size(); at += step) {
    TelnetDecode(pieces, std::string_view(stream).substr(at, step), pieceKeys);
  }
  FUZZ_CHECK_EQ(pieceKeys, wholeKeys);

  std::string sent;
  for (char c : stream)
    if (c != '\r') sent += c;
  TelnetDecoder back;
  std::string backKeys;
  TelnetDecode(back, TelnetEncode(sent), backKeys);
  FUZZ_CHECK_EQ(backKeys, sent);
  FUZZ_CHECK(back.state == TelnetDecoder::State::kData);
  return 0;
}
