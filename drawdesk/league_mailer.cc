/*
 * Prints the binkd configuration for this board's links, or tests the way to the hub with a signed
 * ping. RunLeagueMailer reads league.cfg and the board's key, then takes one of two paths: BoardOf
 * gathers and checks the links before a line is printed, while SelfTest leaves a ping, polls until
 * a pong is found or time runs out, and works out the cause of a failure from the outbound folder
 * and binkd's log. The log's size is noted before the first poll, so that older errors are not
 * blamed.
 */
#include "drawdesk/league_mailer.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <thread>

#include "common/data_file.h"
#include "drawdesk/mailer_busy.h"
#include "drawdesk/mailer_lines.h"
#include "drawdesk/mailer_password.h"
#include "drawdesk/mailer_ping.h"
#include "league/board_key.h"
#include "league/league_config.h"
#include "league/league_text.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& problem) { throw DataFileError("league.cfg", 0, problem); }

// binkd runs elsewhere than the door directory: every path it is given is absolute.
std::string Absolute(const std::string& path) {
  // For "." the normalized path ends in a slash (/bbs/door/. becomes /bbs/door/), which is cut;
  // the root alone keeps its slash.
  std::string a = fs::absolute(path).lexically_normal().string();
  if (a.size() > 1 && a.back() == '/') a.pop_back();
  return a;
}

std::string ThisProgram() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // Without a readable /proc the bare name is used, and whoever runs the exec line must find it on
  // the PATH.
  return ec ? std::string("drawdesk") : self.string();
}

MailerBoard BoardOf(const LeagueConfig& c, const BoardKey& key) {
  if (c.mailAddress.empty()) Fail("the mailer needs an address line (this board's FTN address)");
  MailerBoard b{.league = c.league,
                .board = c.board,
                .address = c.mailAddress,
                .hub = c.hub,
                .exchange = ThisProgram() + " --dir " + Absolute(".") + " league exchange",
                .links = {}};
  for (const LeagueLink& l : c.links) {
    const LeagueMail* mail = FindMail(c, l.board);
    if (!mail) Fail(l.board + " needs a mail line (its FTN address" + std::string(c.hub ? "" : " and host") + ")");
    // An empty password means none could be made from this key; stopping here keeps a link without
    // one out of binkd.cfg.
    std::string password = LinkPassword(c.league, key.secret, l.publicKey);
    if (password.empty()) Fail("the public key of " + l.board + " is not a key a password can be made with");
    b.links.push_back({.board = l.board,
                       .address = mail->address,
                       .host = mail->host,
                       .password = password,
                       .inbound = Absolute(l.inbound),
                       .outbound = Absolute(l.outbound)});
  }
  if (std::string problem = MailerLinesProblem(b); !problem.empty()) Fail(problem);
  return b;
}

std::string LogSince(const std::string& log, int64_t mark) {
  int64_t size = log.empty() ? -1 : FileSize(log);
  if (size < 0) return "";
  // Offsets only hold within one file: with a mark of 5000 and a log now 300 bytes long, all 300
  // are read.
  mark = size < mark ? 0 : mark;  // the log was rotated meanwhile
  return ReadAt(log, mark, static_cast<size_t>(size - mark));
}

// The first line of `text` holding `part`, trimmed; empty when none.
std::string LineWith(const std::string& text, const std::string& part) {
  size_t at = text.find(part);
  if (at == std::string::npos) return "";
  size_t start = text.rfind('\n', at);
  start = start == std::string::npos ? 0 : start + 1;
  size_t end = text.find('\n', at);
  std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// binkd marks its errors with "? " at the start of a log line: the last one.
std::string LastErrorLine(const std::string& text) {
  // The search takes the line feed along, so a "? " in the middle of a line does not count; the
  // very first line has none before it and is tested apart.
  size_t at = text.rfind("\n? ");
  if (at == std::string::npos) return text.starts_with("? ") ? LineWith(text, "? ") : "";
  return LineWith(text.substr(at + 1), "? ");
}

int SelfTest(const LeagueConfig& c, const BoardKey& key, int64_t waitSeconds, std::ostream& out) {
  if (c.hub) Fail("the self-test runs on a member board: it pings the hub (run it there)");
  if (c.pollCommand.empty()) Fail("the self-test needs a poll line (the command that polls the hub)");
  const LeagueLink& hub = c.links.at(0);
  // Without the round's lock: callers save meanwhile, and the board's exchange leaves a
  // fresh pong for this test.
  if (!c.busyFolder.empty())
    for (const std::string& line : StaleBusyFlags(c.busyFolder, c.busyMinutes)) out << "warning: " << line << "\n";
  int64_t mark = c.mailerLog.empty() ? 0 : std::max<int64_t>(0, FileSize(c.mailerLog));
  std::string nonce = SendPing(c, key, hub);
  // Whether this file is still there after the polls tells a ping that never left from one left
  // unanswered.
  std::string pingFile = hub.outbound + "/ping-" + HexOf(nonce.substr(0, 8)) + ".lpk";
  auto start = std::chrono::steady_clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  int polls = 0;
  PongSeen seen = PongSeen::kNone;
  // At least one poll runs, even with a wait of 0, and the time is looked at only between polls: a
  // slow one can outlast waitSeconds.
  do {
    if (polls > 0) std::this_thread::sleep_for(std::chrono::seconds(1));
    // Its exit status says nothing (binkd -p ends with 0 after a refused session): what
    // arrived and binkd's log tell.
    int ignored = std::system(c.pollCommand.c_str());
    (void)ignored;
    ++polls;
    seen = FindPong(hub, nonce);
  } while (seen == PongSeen::kNone && seconds() < waitSeconds);
  char took[32];
  std::snprintf(took, sizeof took, "%.1f", seconds());
  if (seen == PongSeen::kFound) {
    out << "self-test: the hub answered: its pong checked with the hub's key (" << polls << " poll"
        << (polls == 1 ? "" : "s") << ", " << took << " s)\n";
    return 0;
  }
  // Noted before the file goes, as the answer is needed below. The ping is removed so that a later
  // poll does not carry it to the hub when no one waits for its pong.
  bool unsent = EntryExists(pingFile);
  if (unsent) RemoveFile(pingFile);
  std::string log = LogSince(c.mailerLog, mark);
  // The order matters: a session refused for its password leaves the ping unsent too, so the log
  // is asked for that cause before the general one.
  if (seen == PongSeen::kBadSignature) {
    out << "self-test: wrong key: a pong came back, but its signature does not check with the key league.cfg "
           "gives for " << hub.board << " (the hub line)\n";
  } else if (std::string refused = LineWith(log, "Bad password"); !refused.empty()) {
    out << "self-test: the hub refused the session: wrong password (binkd's log: " << refused << ")\n";
  } else if (unsent) {
    std::string why = LastErrorLine(log);
    out << "self-test: the ping was never sent: binkd did not reach " << hub.board
        << (why.empty() ? std::string(" (nothing in binkd's log") + (c.mailerLog.empty() ? ": league.cfg has no mailer-log line" : "") +
                              "; a stale .bsy stops every poll silently)"
                        : " (binkd's log: " + why + ")")
        << "\n";
  } else {
    out << "self-test: no answer: the ping left, but no pong came back in " << took
        << " s (is the hub's exchange run by binkd's exec line or cron, and does the hub's league.cfg give this "
           "board's key?)\n";
  }
  return 2;
}

}  // namespace

int RunLeagueMailer(bool selfTest, int64_t waitSeconds, std::ostream& out, std::ostream&) {
  LeagueConfig config = ReadLeagueConfig();
  BoardKey key = ReadBoardKey(config.secretKeyFile);
  if (selfTest) return SelfTest(config, key, waitSeconds, out);
  out << BinkdLinesText(BoardOf(config, key));
  return 0;
}
