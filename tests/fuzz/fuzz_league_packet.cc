// A league packet from another board's mail: the bytes as they arrive (a signature that
// does not check stops the read), and the same bytes with a valid signature added, so that
// the body's reader is reached. A packet that reads is the one its writer makes of it,
// byte for byte.

#include <cstdint>
#include <string>

#include "league/board_key.h"
#include "league/league_text.h"
#include "league/packet.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const BoardKey key = BoardKeyOfSeed(std::string(32, 'k'));
  std::string bytes(reinterpret_cast<const char*>(data), size);
  ReadPacket raw = ParsePacket(bytes, key.publicKey);
  FUZZ_CHECK(raw.packet.has_value() == raw.refusal.empty());

  std::string signedPart = bytes;
  std::string text = signedPart + "signature " + HexOf(Sign(key, signedPart)) + "\n";
  ReadPacket r = ParsePacket(text, key.publicKey);
  FUZZ_CHECK(r.packet.has_value() == r.refusal.empty());
  if (r.packet) {
    FUZZ_CHECK(PacketText(*r.packet, key) == text);
    FUZZ_CHECK(r.hash == HashOf(signedPart));
  }
  return 0;
}
