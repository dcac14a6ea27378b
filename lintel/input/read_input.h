// Collecting one answer from the caller or the sysop: the poll loop of the door.
#pragma once

#include <optional>
#include <string>

#include "term/pc_colors.h"

struct InputOptions {
  int maxLength = 0;       // longest answer; 0 for no limit
  int timeout = 0;         // seconds from the start of the answer (the sign is ignored); 0 for none
  bool stopAtMax = false;  // the answer ends once it is maxLength long; otherwise more keys ring the bell
  bool echo = true;        // typed characters are shown
  int echoFg = kBrightGreen;
  int echoBg = kBlack;
  std::string prompt = "";  // shown first, at (promptRow, promptCol), its colour codes carried out
  int promptFg = kBrightCyan;
  int promptBg = kBlack;
  int promptRow = 0;  // 0 keeps the cursor's row or column
  int promptCol = 0;
  bool lineEnd = true;  // a line end once Enter (or the limit) ends the answer
};

// Collects one answer and returns it, or nullopt on its own time-out. Runs the line watch
// on every pass (which may end the door), waits on the line and the keyboard between
// passes, echoes and edits, word-wraps, and hands local keys to gDoor.LocalKeyHandler.
// In a chat the sysop's Esc ends the answer at once as "\x1b". The answer so far is kept
// in gDoor.InputText meanwhile (the chat and the row-23 line-end rule read it).
std::optional<std::string> ReadInput(const InputOptions& options = {});

// A line typed at the local keyboard (ConsoleReadLine, for a local run's own questions).
// SIGHUP, SIGTERM and the loss of a local run's console end the door while it waits, as
// they do in ReadInput. Returns nullopt when the input ended without a line.
std::optional<std::string> ReadLocalLine();
