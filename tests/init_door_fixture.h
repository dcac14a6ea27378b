// InitDoor run in the test's own process, on the fake line and clock, in a scratch door
// directory: for the tests of the start-up and of what a whole call leaves behind.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "lintel/lifecycle/door_init.h"
#include "tests/door_fixture.h"
#include "tests/temp_dir.h"

// An environment variable set for one test and put back afterwards.
struct EnvSetting {
  std::string name;
  std::string old;
  bool had;
  EnvSetting(const char* n, const char* value) : name(n) {
    const char* current = std::getenv(n);
    had = current != nullptr;
    if (had) old = current;
    if (value != nullptr) {
      setenv(n, value, 1);
    } else {
      unsetenv(n);
    }
  }
  ~EnvSetting() {
    if (had) {
      setenv(name.c_str(), old.c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
};

// InitDoor run in this process on the fake line and clock. Standard input and output are
// /dev/null meanwhile, so the console never takes over a terminal the tests run in.
class InitDoorTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    CloseComm();
    ResetDoorState();
    gDoor.GameTitle = "Brindle Raffle!";
    gDoor.GameVersion = " v1.0";
    gDoor.KeyboardTimeout = 240;
    cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
  }
  void TearDown() override {
    std::filesystem::current_path(cwd);
    ConsoleStop();
    CloseComm();
    DoorTest::TearDown();
  }
  void Config(const std::string& dropLine, const std::string& more = "") {
    WriteBytes(dir / "raffle.cfg", dropLine + "\r\nNight Owl\r\nJane\r\nDoe\r\n" + more);
  }
  void Init(const std::string& commandLine) {
    gDoor.Command = CommandOf(commandLine);
    int saved[2] = {dup(0), dup(1)};
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    close(null);
    try {
      InitDoor();
    } catch (...) {
      Restore(saved);
      throw;
    }
    Restore(saved);
  }
  static void Restore(int saved[2]) {
    dup2(saved[0], 0);
    dup2(saved[1], 1);
    close(saved[0]);
    close(saved[1]);
  }

  TempDir dir;
  std::filesystem::path cwd;
  EnvSetting noConsole{"LINTEL_CONSOLE", nullptr};
};
