// The round's files under load, for tests/bench/bench_round.py. Each mode prints plain
// "key value..." lines; times in milliseconds.
//
//   bench_round_save round DIR CALLERS       a round of CALLERS records, a ticket each
//   bench_round_save save DIR RUNS           RUNS saves of a caller in the middle, one
//                                            ticket each, each timed alone ("save MS")
//   bench_round_save load DIR RUNS           the lookup of the last caller ("load MS")
//   bench_round_save crowd DIR DOORS         DOORS processes released together, process i
//                                            saving caller i*count/DOORS ("crowd MS" each)
//   bench_round_save sold DIR TICKETS CALLERS  sold.dat and sysop.cfg for a draw
//   bench_round_save dominant DIR TICKETS    sold.dat of one caller holding all but two
//                                            tickets, codes repeating from a pool of 65,536
//   bench_round_save run PROGRAM ARGS...     runs the program (standard streams passed on) and
//                                            prints on standard error "run MS PEAK_KB STATUS":
//                                            its peak memory is its own, not the forked image
//                                            of a large parent's that a peak taken from the
//                                            parent would include

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/line_forms.h"
#include "common/players_file.h"
#include "common/ticket_lines.h"
#include "platform/files.h"
#include "platform/random.h"
#include "raffle/round_save.h"

namespace {

constexpr const char* kDay = "06-14-2031";

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

std::string CallerName(int64_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "CALLER %07lld", static_cast<long long>(n));
  return buf;
}

std::string Code() {
  std::string code;
  for (int i = 0; i < 4; ++i) code += static_cast<char>('A' + RandomBelow(25));
  return code + std::to_string(RandomBelow(30000));
}

void WriteAll(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void MakeRound(const std::string& dir, int64_t callers) {
  std::string players, sold;
  players.reserve(static_cast<size_t>(callers) * kPlayerRecordSize);
  for (int64_t n = 0; n < callers; ++n) {
    PlayerRecord r{CallerName(n), kDay, WholeTickets(1), 1};
    players += EncodePlayerRecord(r);
    sold += TicketLineText({r.name, Code()});
  }
  WriteAll(dir + "/players.dat", players);
  WriteAll(dir + "/sold.dat", sold);
  WriteAll(dir + "/tickleft.dat", WrittenLine({std::to_string(callers * 100)}));
}

// The visit of caller `n`, found where the door finds it, with one ticket taken.
RaffleGame VisitOf(int64_t n) {
  RaffleGame game;
  game.config.totalTickets = WholeTickets(int64_t{1} << 40);
  game.config.ticketsPerPlayer = WholeTickets(int64_t{1} << 30);
  PlayerRecord found;
  game.player.name = CallerName(n);
  game.playerRecordNumber = FindPlayerRecord(game.player.name, found, kPlayersFile, 1, &game.playersSeen);
  game.playerKnown = game.playerRecordNumber > 0;
  game.player.ticketsHeld = found.ticketsHeld + kTicketScale;
  game.entryDate = kDay;
  game.tickets.push_back({game.player.name, Code()});
  return game;
}

// `doors` children, each released at once by the pipe closing, each timing `work`.
template <typename Prepare, typename Work>
std::vector<double> AtOnce(int doors, Prepare prepare, Work work) {
  int release[2], results[2], ready[2];
  if (::pipe(release) != 0 || ::pipe(results) != 0 || ::pipe(ready) != 0) std::abort();
  std::vector<pid_t> children;
  for (int i = 0; i < doors; ++i) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(release[1]);
      auto state = prepare(i);
      char c = 'r';
      if (::write(ready[1], &c, 1) != 1) std::_Exit(5);
      if (::read(release[0], &c, 1) != 0) std::_Exit(3);
      auto start = std::chrono::steady_clock::now();
      work(state);
      double ms = Ms(start, std::chrono::steady_clock::now());
      if (::write(results[1], &ms, sizeof ms) != sizeof ms) std::_Exit(4);
      std::_Exit(0);
    }
    children.push_back(pid);
  }
  ::close(results[1]);
  ::close(ready[1]);
  char c;
  for (int i = 0; i < doors; ++i)
    if (::read(ready[0], &c, 1) != 1) std::abort();  // every child has loaded its visit
  ::close(ready[0]);
  ::close(release[1]);
  std::vector<double> times;
  double ms;
  while (::read(results[0], &ms, sizeof ms) == sizeof ms) times.push_back(ms);
  for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
  ::close(results[0]);
  ::close(release[0]);
  if (times.size() != static_cast<size_t>(doors)) std::abort();
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string mode = argv[1];
  SeedRandomWith(42);
  if (mode == "run") {
    auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child == 0) {
      ::execv(argv[2], argv + 2);
      std::_Exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return 2;
    std::fprintf(stderr, "run %.4f %ld %d\n", Ms(start, std::chrono::steady_clock::now()), usage.ru_maxrss,
                 WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
  }
  if (::chdir(argv[2]) != 0) return 2;
  if (mode == "dominant") {
    // The codes of a pool of 65,536 come round again and again; two more callers make a
    // draw possible at all.
    int64_t tickets = std::atoll(argv[3]);
    FILE* f = std::fopen("sold.dat", "wb");
    for (int64_t t = 0; t + 2 < tickets; ++t) {
      char code[16];
      std::snprintf(code, sizeof code, "BH%05lld", static_cast<long long>(t % 65536));
      std::string line = TicketLineText({"BIG HOLDER", code});
      std::fwrite(line.data(), 1, line.size(), f);
    }
    for (const char* line : {"\"SECOND CALLER\",\"ZZZZ1\"\r\n", "\"THIRD CALLER\",\"ZZZZ2\"\r\n"})
      std::fputs(line, f);
    std::fclose(f);
    return 0;
  }
  if (mode == "round") {
    MakeRound(".", std::atoll(argv[3]));
    return 0;
  }
  if (mode == "sold") {
    int64_t tickets = std::atoll(argv[3]), callers = std::atoll(argv[4]);
    FILE* f = std::fopen("sold.dat", "wb");
    for (int64_t t = 0; t < tickets; ++t) {
      std::string line = TicketLineText({CallerName(static_cast<int64_t>(RandomBelow(static_cast<uint64_t>(callers)))), Code()});
      std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
    std::string cfg;
    for (const char* l : {"100000000", "100000000", "color.ans", "mono.asc", "12-31-2099", "3", "3"}) cfg += PlainLine(l);
    for (int i = 0; i < 9; ++i) cfg += PlainLine("");
    WriteAll("sysop.cfg", cfg);
    // The rest of a round for `drawdesk status` (players.dat holds no one: only sold.dat is read).
    WriteAll("tickleft.dat", WrittenLine({"0"}));
    WriteAll("players.dat", "");
    std::string nobody = WrittenLine({Quoted("Nobody"), Quoted("NO Ticket")});
    WriteAll("winner.dat", nobody + nobody + nobody);
    return 0;
  }
  int64_t callers = PlayerRecordCount();
  if (mode == "save" || mode == "load") {
    int runs = std::atoi(argv[3]);
    for (int i = 0; i < runs; ++i) {
      if (mode == "load") {
        PlayerRecord found;
        auto start = std::chrono::steady_clock::now();
        int64_t n = FindPlayerRecord(CallerName(callers - 1), found);
        std::printf("load %.4f\n", Ms(start, std::chrono::steady_clock::now()));
        if (n != callers) return 1;
        continue;
      }
      RaffleGame game = VisitOf(callers / 2);
      auto start = std::chrono::steady_clock::now();
      SaveVisit(game, kDay);
      std::printf("save %.4f\n", Ms(start, std::chrono::steady_clock::now()));
    }
    return 0;
  }
  if (mode == "crowd") {
    int doors = std::atoi(argv[3]);
    std::vector<double> saves = AtOnce(doors, [&](int i) { return VisitOf(i * callers / doors); },
                                       [](const RaffleGame& game) { SaveVisit(game, kDay); });
    for (double ms : saves) std::printf("crowd %.4f\n", ms);
    return 0;
  }
  return 2;
}
