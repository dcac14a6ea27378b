// The door's one shared state: the caller record, the game's settings, the output state,
// the answer state and the line settings. One instance for the running door.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lintel/caller_record.h"

struct DoorState {
  CallerRecord Caller;  // also holds AnsiOn, ColorOn, LocalScreenOn, LocalOnly, TimeAdjust,
                        // MinutesUsed, MinutesLeft (one copy of each)

  // Settings the game gives before InitDoor.
  std::string GameTitle;
  std::string GameVersion;
  int16_t KeyboardTimeout = 0;

  // The command tail: argv[1..] joined by blanks, leading blanks removed, upper-cased.
  std::string CommandLine;

  // Output state.
  int16_t CursorRow = 1;  // 1-23
  int16_t CursorCol = 1;  // 1-80
  bool LiteralEcho = false;
  bool HelpLineShown = false;

  // Answer state.
  std::string InputText;  // "-1" when no answer came in time
  bool SkipInputNewLine = false;
  int32_t LastActivity = 0;  // second of the day of the last accepted key
  bool ChatActive = false;

  // Time accounting kept beside the caller record.
  int16_t DoorStartMinute = 0;
  int16_t MinutesInDoor = 0;

  // Line settings.
  int16_t IrqNumber = 0;
  bool UseFossil = false;
  bool CommOpened = false;  // InitDoor or CheckTime opened the line

  // The door configuration file, read whole at InitDoor; "open" until the game closes it.
  std::string ConfigPath;
  std::vector<std::string> ConfigLines;
  bool ConfigFileOpen = false;

  // Inside ExitDoor or OnCarrierLost: the carrier-loss notification is not acted on again.
  bool Exiting = false;
};

extern DoorState gDoor;

// Back to the state at program start (tests).
void ResetDoorState();
