#include "raffle/status_report.h"

#include <cstdio>
#include <vector>

#include "common/data_file.h"
#include "common/players_file.h"
#include "common/raffle_config.h"
#include "common/round_lock.h"
#include "common/status_file.h"
#include "common/text.h"
#include "common/tickets_left.h"
#include "common/version.h"
#include "platform/clock.h"
#include "platform/system_log.h"

namespace {

void PrintBanner() {
  std::printf("Brindle Raffle v%s\n", kShortVersion);
  std::fputs("STATUS Utility Program\n", stdout);
  std::fputs("\n", stdout);
  std::fputs("Please Wait -- Generating Status Report.\n", stdout);
  std::fflush(stdout);
}

// Told on standard error and in the system log; the report's exit code then says it failed,
// so that an event or a cron job can tell.
int Complain(const std::vector<std::string>& problems) {
  for (const std::string& p : problems) {
    std::string line = p + "; status.txt left unchanged";
    std::fprintf(stderr, "raffle: %s\n", line.c_str());
    SystemLogError("raffle", line);
  }
  return 1;
}

}  // namespace


int RunStatusReport() {
  PrintBanner();

  // Both inputs are checked before anything is written, so the sysop learns of every
  // missing or broken file at once.
  std::vector<std::string> problems;
  TicketCount left = 0;
  RaffleConfig config;
  int64_t players = 0;
  std::string playersProblem;
  try {
    // The round as one moment, never half of a caller's save.
    RoundLockHeld held(true, false);
    try {
      left = ReadTicketsLeft();
    } catch (const DataFileError& e) {
      problems.push_back(e.what());
    }
    try {
      players = OpenPlayersFile();
    } catch (const DataFileError& e) {
      playersProblem = e.what();
    }
  } catch (const DataFileError& e) {
    problems.push_back(e.what());
  }
  try {
    config = ReadRaffleConfig();
  } catch (const DataFileError& e) {
    problems.push_back(e.what());
  }
  if (!problems.empty()) return Complain(problems);
  if (!playersProblem.empty()) return Complain({playersProblem});

  try {
    ClockTime now = Now();
    std::string today = DateText(now);
    bool locked = RoundLocked(config, today);
    WriteStatusReport(StatusReportText(today, TimeText(now), locked, left, players));
  } catch (const DataFileError& e) {
    return Complain({e.what()});
  }
  return 0;
}
