/*
 * Carries out the league commands: it checks the words, then either changes this board's league
 * membership itself or hands over to the round, exchange and mailer functions. Wrong words are
 * thrown as Usage from the small checking helpers and become status 1 in RunLeagueCommand, while a
 * well-formed command that the board's state forbids goes through Refuse and becomes status 2.
 * Create, join, add and leave take the round's lock before they look at league.cfg, so what they
 * checked still holds when they write.
 */
#include "drawdesk/league_commands.h"

#include <algorithm>
#include <ostream>

#include "common/data_file.h"
#include "common/league_files.h"
#include "common/round_commit.h"
#include "common/round_lock.h"
#include "common/ticket_lines.h"
#include "drawdesk/league_mailer.h"
#include "drawdesk/mailer_ping.h"
#include "league/board_key.h"
#include "league/league_config.h"
#include "league/league_text.h"
#include "league/link_state.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

// Thrown by Wrong and caught only at the end of RunLeagueCommand. Being a type of its own, it
// leaves file and platform errors to pass through to the caller.
struct Usage {
  std::string text;
};

[[noreturn]] void Wrong(const std::string& what) { throw Usage{what}; }

// `n` counts the values after the command word, hence the extra one: create takes 2 values, so
// `words` must hold 3. It has to run before a command indexes into `words`.
void Expect(const std::vector<std::string>& words, size_t n, const char* form) {
  if (words.size() != n + 1) Wrong("league " + words[0] + " takes " + form);
}

std::string BoardName(const std::string& word, const char* what) {
  if (!ValidBoardName(word)) Wrong(std::string(what) + " '" + word + "' is not 1-32 of A-Z a-z 0-9 . _ -");
  return word;
}

// Returns the raw key bytes, not the hex text, so the result can be compared with the keys in
// league.cfg's links; 64 hex digits give 32 bytes.
std::string PublicKey(const std::string& word) {
  std::optional<std::string> k = BytesOfHex(word, kPublicKeySize);
  if (!k) Wrong("a public key is 64 lower-case hex digits (as league keygen prints it)");
  return *k;
}

int64_t Number(const std::string& word, const char* what) {
  std::optional<int64_t> n = Count(word);
  if (!n) Wrong(std::string(what) + " must be a whole number");
  return *n;
}

// league.cfg replaced under the lock, through the round's commit.
void WriteConfig(const LeagueConfig& config) {
  RoundChange change;
  FileChanges staged;
  StageRoundReplace(change, staged, kLeagueConfigFile, LeagueConfigText(config));
  CommitRoundChange(change, staged);
}

// Returns the status so that a command can refuse and end in one statement. Call it before the
// first write, because the help promises that a refusal changes nothing.
int Refuse(const LeagueStreams& s, const std::string& why) {
  s.err << "drawdesk: " << why << "\n";
  return 2;
}

// A size of zero or below counts as no tickets.
bool LocalRoundEmpty() { return DataFileSize(kSoldFile) <= 0; }

// The league's round files of a league this board left (leaguevoid.dat stays: its callers
// are still to be told).
void RemoveLeagueState() {
  for (const char* f : {kLeagueStateFile, kLeagueLinksFile, kLeagueSoldFile}) RemoveSynced(f);
}

}  // namespace

// `words` must not be empty, as at(0) throws otherwise; the parser sees to that. The time is read
// once, so a command works with a single moment throughout.
int RunLeagueCommand(const std::vector<std::string>& words, const LeagueStreams& streams) {
  const std::string& what = words.at(0);
  int64_t now = UtcSeconds();
  try {
    if (what == "keygen") {
      Expect(words, 0, "no values");
      // In a league the key file is the one league.cfg names, so the check for an existing key
      // looks at the key really in use.
      std::string file = InLeague() ? ReadLeagueConfig().secretKeyFile : "board.key";
      // An existing key is never replaced, since the other boards know this one by its public key.
      // The public key is still printed, so the sysop can look it up again, but the status is 2.
      if (PathExists(file)) {
        streams.out << "public key: " << HexOf(ReadBoardKey(file).publicKey) << "\n";
        return Refuse(streams, file + " is there already: a board's key is made once (its public key is above)");
      }
      streams.out << "public key: " << HexOf(MakeBoardKey(file)) << "\n";
      return 0;
    }
    if (what == "create" || what == "join") {
      bool hub = what == "create";
      // Create has 2 values and join 6, the first two being the same in both; words[3] to words[6]
      // are therefore read only when joining.
      Expect(words, hub ? 2 : 6, hub ? "LEAGUE BOARD" : "LEAGUE BOARD HUB HUBKEY INBOUND OUTBOUND");
      LeagueConfig c;
      c.league = BoardName(words[1], "the league's name");
      c.board = BoardName(words[2], "the board's name");
      c.hub = hub;
      if (!hub) {
        c.hubBoard = BoardName(words[3], "the hub's name");
        if (c.hubBoard == c.board) Wrong("the hub is another board");
        c.links.push_back({c.hubBoard, PublicKey(words[4]), words[5], words[6]});
      } else {
        // A hub names itself as hub and starts with no links; add supplies them later.
        c.hubBoard = c.board;
      }
      // Taken after the words are checked, so a mistyped command does not wait for a door. It is
      // held through the write, so no ticket can be sold between finding sold.dat empty and
      // joining the league.
      RoundLockHeld held;
      if (InLeague()) return Refuse(streams, "this board is in a league already (league.cfg): leave it first");
      if (!LocalRoundEmpty()) return Refuse(streams, "sold.dat holds tickets of this board's own round: draw or reset it first");
      if (!PathExists(c.secretKeyFile)) return Refuse(streams, "no board key: make one with drawdesk league keygen first");
      // Read before anything is removed: a key file that cannot be read throws here with the board
      // unchanged.
      BoardKey key = ReadBoardKey(c.secretKeyFile);
      // Clears what an earlier league may have left, before league.cfg exists. In the other order,
      // a kill in between would leave the new league with the old one's state.
      RemoveLeagueState();
      WriteConfig(c);
      streams.out << "league: " << c.league << "\nboard: " << c.board << "\nrole: " << (hub ? "hub" : "member")
                  << "\npublic key: " << HexOf(key.publicKey) << "\n";
      return 0;
    }
    if (what == "add") {
      Expect(words, 4, "BOARD KEY INBOUND OUTBOUND");
      LeagueLink l{BoardName(words[1], "the board's name"), PublicKey(words[2]), words[3], words[4]};
      // Held from reading league.cfg to replacing it, so two adds at once cannot lose each other's
      // member.
      RoundLockHeld held;
      LeagueConfig c = ReadLeagueConfig();
      if (!c.hub) return Refuse(streams, "only the hub adds members");
      // The hub is not among its own links, so its name needs a separate comparison.
      if (l.board == c.board || FindLink(c, l.board)) return Refuse(streams, l.board + " is in the league already");
      if (std::any_of(c.links.begin(), c.links.end(), [&](const LeagueLink& o) { return o.publicKey == l.publicKey; }))
        return Refuse(streams, "another member has that key");
      c.links.push_back(l);
      WriteConfig(c);
      // The extra one is the hub itself: after the first add there is one link and the line reads
      // "members: 2".
      streams.out << "members: " << c.links.size() + 1 << "\n";
      return 0;
    }
    if (what == "leave") {
      Expect(words, 0, "no values");
      RoundLockHeld held;
      if (!InLeague()) return Refuse(streams, "this board is in no league");
      // league.cfg goes first, in one step: whatever a kill leaves after it is a board of
      // no league, and the rest is cleared again by the next create or join.
      RemoveSynced(kLeagueConfigFile);
      RemoveLeagueState();
      streams.out << "league: left\n";
      return 0;
    }
    if (what == "open") {
      Expect(words, 3, "TOTAL PER-CALLER \"YYYY-MM-DD HH:MM:SS\" (the close, UTC)");
      // Only the form of the values is checked here; whether the round may be opened is left to
      // OpenLeagueRound, whose result becomes the exit status.
      int64_t total = Number(words[1], "TOTAL");
      int64_t perCaller = Number(words[2], "PER-CALLER");
      std::optional<int64_t> close = UtcOfText(words[3]);
      if (!close) Wrong("the close must be \"YYYY-MM-DD HH:MM:SS\" (UTC)");
      return OpenLeagueRound(now, total, perCaller, *close, streams);
    }
    if (what == "exchange") {
      Expect(words, 0, "no values");
      return RunExchange(now, streams);
    }
    if (what == "status") {
      Expect(words, 0, "no values");
      return LeagueStatus(now, streams);
    }
    if (what == "draw") {
      Expect(words, 0, "no values");
      return DrawLeagueRound(now, streams);
    }
    if (what == "mailer") {
      // mailer [--test [--wait SECONDS]]
      bool test = words.size() >= 2 && words[1] == "--test";
      int64_t wait = 30;
      if (test && words.size() == 4 && words[2] == "--wait") {
        std::optional<int64_t> n = Count(words[3], kLongestSelfTest);
        // The upper limit is given to Count, so only zero is left to turn away here.
        if (!n || *n < 1) Wrong("--wait takes 1 to " + std::to_string(kLongestSelfTest) + " seconds");
        wait = *n;
      } else if (words.size() != (test ? 2u : 1u)) {
        Wrong("league mailer takes --test [--wait SECONDS] or nothing");
      }
      return RunLeagueMailer(test, wait, streams.out, streams.err);
    }
    // Wrong does not return, so no path runs off the end of the function without a status.
    Wrong("unknown league command '" + what + "'");
  } catch (const Usage& u) {
    streams.err << "drawdesk: " << u.text << "\nRun 'drawdesk --help' for the league commands.\n";
    return 1;
  }
}
