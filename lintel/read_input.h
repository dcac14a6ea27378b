// Collecting one answer from the caller or the sysop: the poll loop of the door.
#pragma once

#include <string>

// Collects one answer into gDoor.InputText ("-1" on its own time-out). Runs the line
// watch on every pass, waits on the line and the keyboard between passes, echoes and
// edits, word-wraps, and hands local keys to the sysop-key dispatch.
void ReadInput(int maxLength, int timeout, int echoFg, int echoBg, int stopAtMax,
               const std::string& prompt, int promptFg, int promptBg, int promptRow, int promptCol,
               int echo);
