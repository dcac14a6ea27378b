// league.dat: the board's league round as the door and drawdesk read it (the exchange
// keeps its own bookkeeping in leaguelink.dat). Replaced whole through the round's
// commit, under raffle.lck. Missing: the board has had no league round yet.
//
// LF lines, one value a line, in this order ([...] only when there is one):
//   raffle league state 1
//   league NAME
//   round N                   the round's id; 0 before the first round open arrived
//   total N                   tickets in the league round
//   per-caller N              most tickets one caller of this board may hold
//   close YYYY-MM-DD HH:MM:SS the close, UTC
//   grace-minutes N           after the close, the hub waits this long for late finals
//   sales open | closed       closed once this board's final sales are made
//   block START END           repeated: ticket numbers START..END-1 granted to this board
//   used N                    numbers taken from the blocks, in the order granted
//   league-left N             the league's tickets left, as the hub last told it
//   [heard YYYY-MM-DD HH:MM:SS]  when the hub last told it
//   [standings SOLD LEFT YYYY-MM-DD HH:MM:SS]  a member: the hub's latest standings of this
//                             round: the league's tickets counted, its tickets left, the hub's
//                             time of that count
//   [standing BOARD N]*       each board's count in them, in the hub's order
//   [result N]                the last result that checked: its round, then 3 lines
//   [winner P BOARD CODE NAME]   place 1-3, the board, the code, the name as a word
//                             (league/league_text.h); "-" for a board of an empty place
//   [counted BOARD N]*        the result's count of each board's tickets
//   [refused N REASON]        a result of round N that did not check, the reason as a word
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int64_t kNoTime = -1;

struct TicketBlock {
  int64_t start = 0;
  int64_t end = 0;  // one past the last number
  bool operator==(const TicketBlock&) const = default;
};

struct BoardCount {
  std::string board;
  int64_t count = 0;
  bool operator==(const BoardCount&) const = default;
};

// The hub's count of the round as it last told a member; shown on the member's page only,
// never used to count or draw.
struct HeldStandings {
  int64_t sold = 0;       // the league's tickets counted (the larger, the newer)
  int64_t leagueLeft = 0;
  int64_t at = kNoTime;   // the hub's clock when it counted; kNoTime: none held
  std::vector<BoardCount> boards;
  bool operator==(const HeldStandings&) const = default;
};

struct LeagueWinner {
  std::string board;  // "-" with name Nobody when fewer places were drawn
  std::string name;
  std::string code;
  bool operator==(const LeagueWinner&) const = default;
};

struct LeagueResult {
  int64_t round = 0;  // 0: none yet
  std::array<LeagueWinner, 3> winners;
  std::vector<BoardCount> counted;  // empty in a league.dat written before it was kept
  bool operator==(const LeagueResult&) const = default;
};

struct LeagueState {
  std::string league;
  int64_t round = 0;
  int64_t total = 0;
  int64_t perCaller = 0;
  int64_t close = 0;  // UTC seconds
  int64_t graceMinutes = 0;
  bool salesOpen = false;
  std::vector<TicketBlock> blocks;
  int64_t used = 0;
  int64_t leagueLeft = 0;
  int64_t heard = kNoTime;
  HeldStandings standings;  // of this round; none before the hub's first
  LeagueResult result;
  int64_t refusedRound = 0;
  std::string refusedReason;

  bool operator==(const LeagueState&) const = default;
};

// league.dat as it stands: a missing file is the empty state (round 0); DataFileError
// naming the line when it is malformed.
LeagueState ReadLeagueState(const std::string& file = "league.dat");
LeagueState ParseLeagueState(const std::string& file, std::string_view text);
std::string LeagueStateText(const LeagueState& state);

// The numbers granted in all blocks.
int64_t GrantedNumbers(const LeagueState& state);
