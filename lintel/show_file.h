// Display files: sent as they are to the caller and shown the same on the local screen.
#pragma once

#include <string>

// Shows the file (name trimmed and written back). pauseAtEnd 1: PressEnter afterwards;
// startMode 1: clear both screens first, otherwise start at row 1, column 1.
void ShowFile(std::string& fileName, int pauseAtEnd, int startMode);
