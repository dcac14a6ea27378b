#include "drawdesk/mailer_ping.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "league/league_text.h"
#include "league/packet.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

constexpr const char* kPartial[] = {".hr", ".dt"};
// Nothing bigger is a ping or a pong; a bigger file is the exchange's.
constexpr int64_t kMaxPingBytes = 4096;

Packet Unsequenced(const LeagueConfig& config, PacketKind kind, const std::string& to, const std::string& nonce) {
  Packet p;
  p.league = config.league;
  p.round = 0;
  p.kind = kind;
  p.from = config.board;
  p.to = to;
  p.seq = 0;
  p.nonce = nonce;
  return p;
}

std::string Name(const char* kind, const std::string& nonce) {
  return std::string(kind) + "-" + HexOf(nonce.substr(0, 8)) + ".lpk";
}

// The file's bytes when it may be a ping or a pong (small, of the packet form, of `kind`).
bool SmallPacketOfKind(const std::string& path, const char* kind, std::string& bytes) {
  int64_t size = FileSize(path);
  if (size < 0 || size > kMaxPingBytes) return false;
  try {
    bytes = ReadFile(path);
  } catch (const PlatformError&) {
    return false;  // taken meanwhile
  }
  return bytes.starts_with("raffle league packet 1\n") && bytes.find(std::string("\nkind ") + kind + "\n") != std::string::npos;
}

bool OlderThan(const std::string& path, int64_t seconds) {
  namespace fs = std::filesystem;
  std::error_code ec;
  auto written = fs::last_write_time(path, ec);
  return !ec && fs::file_time_type::clock::now() - written > std::chrono::seconds(seconds);
}

}  // namespace

bool MailerMayBeWriting(const std::string& name) {
  return name.starts_with(".") ||
         std::any_of(std::begin(kPartial), std::end(kPartial), [&](const char* end) { return name.ends_with(end); });
}

std::vector<std::string> WholeFilesOf(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    std::string name = e.path().filename().string();
    // Never a file a link points at: the box is the mailer's.
    if (MailerMayBeWriting(name) || e.is_symlink(ec) || !fs::is_regular_file(e.symlink_status(ec))) continue;
    files.push_back(e.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void LeavePacket(const std::string& folder, const std::string& name, const std::string& text) {
  std::string temp = folder + "/." + name;
  WriteWholeSynced(temp, text);
  RenameSynced(temp, folder + "/" + name);
}

std::string SendPing(const LeagueConfig& config, const BoardKey& key, const LeagueLink& link) {
  std::string nonce = RandomBytes(kHashSize);
  LeavePacket(link.outbound, Name("ping", nonce), PacketText(Unsequenced(config, PacketKind::kPing, link.board, nonce), key));
  return nonce;
}

int AnswerPings(const LeagueConfig& config, const BoardKey& key, const LeagueLink& link) {
  int answered = 0;
  for (const std::string& path : WholeFilesOf(link.inbound)) {
    std::string bytes;
    if (SmallPacketOfKind(path, "pong", bytes)) {
      // The answer to a self-test that gave up before it came: no self-test waits longer
      // than kLongestSelfTest.
      ReadPacket r = ParsePacket(bytes, link.publicKey);
      if (r.packet && r.packet->kind == PacketKind::kPong && OlderThan(path, kLongestSelfTest)) RemoveFile(path);
      continue;
    }
    if (!SmallPacketOfKind(path, "ping", bytes)) continue;
    ReadPacket r = ParsePacket(bytes, link.publicKey);
    // A ping that does not check, or is not this link's, is the exchange's to refuse and log.
    if (!r.packet || r.packet->kind != PacketKind::kPing || r.packet->from != link.board ||
        r.packet->to != config.board || r.packet->league != config.league)
      continue;
    LeavePacket(link.outbound, Name("pong", r.packet->nonce),
                PacketText(Unsequenced(config, PacketKind::kPong, link.board, r.packet->nonce), key));
    RemoveFile(path);
    ++answered;
  }
  return answered;
}

PongSeen FindPong(const LeagueLink& link, const std::string& nonce) {
  PongSeen seen = PongSeen::kNone;
  for (const std::string& path : WholeFilesOf(link.inbound)) {
    std::string bytes;
    if (!SmallPacketOfKind(path, "pong", bytes) || bytes.find("\nnonce " + HexOf(nonce) + "\n") == std::string::npos)
      continue;
    ReadPacket r = ParsePacket(bytes, link.publicKey);
    if (r.packet && r.packet->kind == PacketKind::kPong && r.packet->nonce == nonce) {
      RemoveFile(path);
      return PongSeen::kFound;
    }
    if (r.refusal.find("signature does not check") != std::string::npos) seen = PongSeen::kBadSignature;
  }
  return seen;
}
