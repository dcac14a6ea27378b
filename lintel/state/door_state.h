// The door's one state: the caller record, the game's settings, the output state, the
// answer state and the line settings, and what each module keeps between its calls. One
// instance for the running door (a door process serves one caller). Each field says who
// writes it and who reads it. Nothing of a visit is kept anywhere else in the toolkit, so
// that ResetDoorState leaves nothing behind.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dropfiles/caller_record.h"
#include "lintel/state/door_command.h"
#include "lintel/state/fatal_end_record.h"
#include "term/screen.h"

// How the caller's character set is being chosen (lintel/output/charset_choice.h): not yet,
// chosen by LINTEL_CHARSET, the probe due at the next clear, the probe made.
enum class CharsetStep { kNone, kSet, kDue, kAsked };

// The caller's picture at program start: blank, in 7 on 0, cursor at 1,1; rows 1-23
// clear and scroll, as on the mirror.
PcScreen BlankCallerPicture();

// A display file as the visit first found it.
struct DisplayFile {
  bool found = false;
  std::vector<std::string> lines;
  bool animated = false;  // it moves the cursor: sent in one piece, never paged

  bool operator==(const DisplayFile&) const = default;
};

struct DoorState {
  // Filled by the start-up (drop-file readers, or a local run's values), changed by the
  // status line and the sysop keys, written back by ExitDoor. Also holds the shared
  // output flags AnsiOn, ColorOn, LocalScreenOn and LocalOnly that the output reads, and
  // MinutesCharged, MinutesUsed and MinutesLeft (one copy of each).
  CallerRecord Caller;

  // Set by the game before InitDoor. Title and version: read by the status line, the
  // farewell and the game's title screen; the time-out: by the line watch, which raises
  // a value below 60 to 300.
  std::string GameTitle;
  std::string GameVersion;
  int16_t KeyboardTimeout = 0;
  // The program's name, set by the program entry before InitDoor; read by the fatal end's
  // line on standard error.
  std::string ProgramName;

  // The command line, parsed once by the program entry; read by InitDoor, ExitDoor, the
  // fatal end's line (/FD) and the game (LOCAL alone).
  DoorCommand Command;

  // Where the caller's next output goes: written by every output call, read by the
  // prompts, the answer, the chat and the sysop keys to place their text.
  int16_t CursorRow = 1;  // 1-23
  int16_t CursorCol = 1;  // 1-80
  // Set by ReadInput just before an echo, read and cleared by the next PrintText: a typed
  // character is shown as typed, never as a colour code.
  bool LiteralEcho = false;
  // Rows 24-25 show the help line: switched by the status line's ToggleHelpLine, read by
  // the sysop keys that redraw it.
  bool HelpLineShown = false;

  // The answer being collected: written by ReadInput (which returns it), read by the
  // row-23 line-end rule of NewLines; the chat's Esc writes "\x1b" into it to end an
  // answer; the chat and the shell save and give back the one they interrupt.
  std::string InputText;
  // The answer in progress ends without a line end (ReadInput's lineEnd off); the chat
  // and the shell save and give it back with the answer.
  bool SkipInputNewLine = false;
  // Second of the day, on the call's clock, of the last accepted key: written by InitDoor,
  // ReadInput and the shell's return, read by the line watch's idle limit.
  int32_t LastActivity = 0;
  // A sysop chat is on: written by the chat, read by the sysop keys (Esc ends it, F10
  // does not start another).
  bool ChatActive = false;

  // Minute of the day, on the call's clock, the door started: written by InitDoor, read by
  // the status line's time accounting.
  int16_t DoorStartMinute = 0;

  // The caller's line. UseFossil (/FD): written by InitDoor, read by ReadInput (the
  // FOSSIL "*" rule) and the game's fault end. CommOpened: set by InitDoor once it opened
  // the line, read and cleared by ExitDoor, which closes it.
  bool UseFossil = false;
  bool CommOpened = false;

  // Inside ExitDoor or OnCarrierLost: written by both, read by the carrier watch so that
  // the carrier-loss notification is not acted on again.
  bool Exiting = false;
  // Run at a safe point once the carrier-loss notification was raised: armed by InitDoor
  // (OnCarrierLost), read by the carrier watch; nullptr: disarmed.
  void (*CarrierLostHandler)() = nullptr;
  // What a key typed at the local console does: set by the program before InitDoor (the
  // sysop's keys, DispatchSysopKey), called by ReadInput with every local key, which may
  // read answers again (the chat); nullptr: a local key only counts as activity.
  void (*LocalKeyHandler)(const std::string& key) = nullptr;

  // The door configuration file's lines: read by InitDoor, kept while ConfigOpen until the
  // game closes the file (CloseConfigFile), read by the game through ConfigFileLines.
  std::vector<std::string> ConfigLines;
  bool ConfigOpen = false;

  // How the caller's character set is chosen, and whether the caller has typed yet (the
  // probe waits for a first key): written and read by the charset choice; the answer tells
  // it of every key.
  CharsetStep CharsetChoice = CharsetStep::kNone;
  bool CallerTyped = false;

  // A caller's character that arrived in the same input pass as a sysop's one: kept by
  // ReadInput and taken in its next pass instead of being lost.
  std::string HeldRemoteKey;
  // Second of the day of the line watch's last idle refresh (-1: none yet): the line is
  // re-applied once per second of a window, not on every pass of the input loop.
  int32_t LastRefreshSecond = -1;
  // Minutes in the door at the status line's last recount: written by the status line,
  // read through MinutesInDoor.
  int16_t MinutesInDoor = 0;

  // What the caller's screen shows: written by every output call, read by the chat and
  // the shell to save and give it back (lintel/output/caller_picture.h).
  PcScreen CallerPicture = BlankCallerPicture();

  // The story of the fatal end under way: noted by the error trap and the reporter, told
  // and cleared by TellFatalEnd.
  std::optional<FatalEnd> PendingFatalEnd;

  // Display files by the name asked for: written and read by ShowFile, so that a screen
  // drawn again reads no file and resolves no path.
  std::map<std::string, DisplayFile> DisplayFiles;

  bool operator==(const DoorState&) const = default;
};

extern DoorState gDoor;

// Back to the state at program start: every field as a fresh DoorState has it.
void ResetDoorState();
