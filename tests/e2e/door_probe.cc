// A door made of the toolkit alone, for the end-to-end tests of the framework: start-up
// from the command tail, display files, prompts, one typed answer and the exit, without
// the game. What it does is set by the environment:
//   PROBE_FILES    display files shown one after another (cleared first), each followed
//                  by PressEnter; separated by ':'
//   PROBE_MONO     "1": the caller gets plain text (no ANSI), as after choosing mono
//   PROBE_TIMEOUT  the keyboard time-out in seconds (default 240)
// After the files it asks "Say something: " (up to 160 characters, word-wrapped), shows
// "You said: [answer]", waits for PressEnter and leaves through ExitDoor(Goodbye::kFarewell).
#include <cstdlib>
#include <sstream>
#include <string>

#include "lintel/lifecycle/door_exit.h"
#include "lintel/lifecycle/door_config.h"
#include "lintel/lifecycle/door_init.h"
#include "lintel/state/door_state.h"
#include "lintel/errors/error_trap.h"
#include "lintel/input/prompts.h"
#include "lintel/input/read_input.h"
#include "lintel/input/show_file.h"
#include "lintel/output/text_output.h"
#include "lintel/sysop/sysop_keys.h"

namespace {

std::string Env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

void Visit() {
  InitDoor();
  CloseConfigFile();
  bool mono = Env("PROBE_MONO", "0") == "1";
  gDoor.Caller.AnsiOn = !mono;
  gDoor.Caller.ColorOn = !mono;

  std::istringstream files(Env("PROBE_FILES", ""));
  std::string name;
  while (std::getline(files, name, ':')) {
    if (name.empty()) continue;
    ShowFile(name, {.clearFirst = true});
    PressEnter();
  }
  ClearScreen();
  // Without a time-out there is always an answer.
  std::string said = ReadInput({.maxLength = 160, .prompt = "Say something: "}).value_or("");
  PrintText("You said: [" + said + "]", {.fg = kBrightWhite, .newline = true});
  PressEnter();
  ExitDoor(Goodbye::kFarewell);
}

}  // namespace

int main(int argc, char** argv) {
  gDoor.GameTitle = "Probe Door";
  gDoor.GameVersion = " v0.1";
  gDoor.KeyboardTimeout = static_cast<int16_t>(std::atoi(Env("PROBE_TIMEOUT", "240").c_str()));
  gDoor.ProgramName = "door_probe";
  gDoor.LocalKeyHandler = DispatchSysopKey;
  gDoor.Command = ParseDoorCommand(CommandWords(argc, argv));
  return RunUnderTrap(Visit);
}
