// Prints how many league packets one processor checks per second: the whole reader
// (size, form, every value) with its Ed25519 signature and BLAKE2b hash, on a sales
// packet of 10 tickets (a member's packet after a few visits) and on an acknowledgement.
#include <chrono>
#include <cstdio>
#include <string>

#include "league/board_key.h"
#include "league/packet.h"

namespace {

double PerSecond(const std::string& text, const std::string& key) {
  using Clock = std::chrono::steady_clock;
  int64_t n = 0;
  auto start = Clock::now();
  double elapsed = 0;
  while (elapsed < 1.0) {
    for (int i = 0; i < 100; ++i) {
      ReadPacket r = ParsePacket(text, key);
      if (!r.packet) {
        std::fprintf(stderr, "bench_packet_check: %s\n", r.refusal.c_str());
        std::exit(1);
      }
    }
    n += 100;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  }
  return static_cast<double>(n) / elapsed;
}

}  // namespace

int main() {
  BoardKey key = BoardKeyOfSeed(std::string(32, 'b'));
  Packet sales;
  sales.league = "cave";
  sales.round = 12;
  sales.kind = PacketKind::kSales;
  sales.from = "Night_Owl";
  sales.to = "Hub_BBS";
  sales.seq = 40;
  sales.prev = std::string(32, '\x5a');
  for (int i = 0; i < 10; ++i) sales.tickets.push_back({123400 + i, "", "CALLER NUMBER " + std::to_string(i)});
  sales.sold = 400;
  Packet ack = sales;
  ack.kind = PacketKind::kAck;
  ack.tickets.clear();
  ack.seq = 0;
  ack.prev = std::string(32, '\0');
  ack.upto = 40;
  ack.uptoHash = std::string(32, 'h');
  ack.leagueLeft = 5000;
  std::printf("sales packet (10 tickets): %.0f checks/s\n", PerSecond(PacketText(sales, key), key.publicKey));
  std::printf("acknowledgement: %.0f checks/s\n", PerSecond(PacketText(ack, key), key.publicKey));
  return 0;
}
