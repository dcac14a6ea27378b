// An idle door: the input loop's pass (carrier test, a read from the caller and from the
// keyboard, the wait until the next 30-second mark) repeated for N seconds with nobody typing, on a pty as the caller's
// line and another as the sysop's console. Prints the CPU the process used.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "platform/signals.h"
#include "platform/wait.h"

namespace {

int OpenMaster(std::string& slave) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  slave = ptsname(master);
  return master;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? atoi(argv[1]) : 10;
  if (seconds < 1) seconds = 1;

  std::string lineSlave, consoleSlave;
  int line = OpenMaster(lineSlave);
  int console = OpenMaster(consoleSlave);
  if (line < 0 || console < 0) {
    perror("posix_openpt");
    return 1;
  }
  // The sysop's terminal takes whatever the console draws; nobody types on either side.
  std::thread terminal([console] {
    char buf[4096];
    while (read(console, buf, sizeof buf) > 0) {
    }
  });
  terminal.detach();

  setenv("LINTEL_COM1", lineSlave.c_str(), 1);
  setenv("LINTEL_CONSOLE", consoleSlave.c_str(), 1);
  setenv("TERM", "xterm", 0);
  ConsoleOptions options;
  options.stdioIsCallerLine = true;  // the console is the second pty, not this terminal
  bool hasTerminal = ConsoleStart(options);
  InstallDoorSignals();
  OpenComm(1, 0, false);

  double cpuStart = CpuSeconds();
  int64_t start = MonotonicMs();
  int64_t end = start + seconds * 1000LL;
  long passes = 0;
  while (MonotonicMs() < end) {
    if (CarrierGone()) break;
    ReadChar();
    ConsoleReadKey();
    ClockReading pass = ReadCallClock();
    int64_t mark = pass.tick + 30 - SecondOfDay(pass.time) % 30;
    WaitForWork({.untilTick = mark, .maxMs = static_cast<int>(std::max<int64_t>(0, end - MonotonicMs()))});
    passes++;
  }
  double cpu = CpuSeconds() - cpuStart;
  double wall = static_cast<double>(MonotonicMs() - start) / 1000.0;

  CloseComm();
  ConsoleStop();
  std::printf("idle wait: %.2f s wall, %.4f s CPU, %.3f %% of one core, %ld passes, console %s\n", wall, cpu,
              100.0 * cpu / wall, passes, hasTerminal ? "on a pty" : "in memory only");
  return 0;
}
