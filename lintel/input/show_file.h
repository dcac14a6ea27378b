// Display files: sent as they are to the caller and shown the same on the local screen.
#pragma once

#include <string>

struct ShowOptions {
  bool clearFirst = false;  // clear both screens first; otherwise start at row 1, column 1
  bool pauseAtEnd = false;  // PressEnter after the file
};

// Shows the file named by `fileName` (trimmed), in pages of 21 lines with PressEnterOrExit
// between them, or whole when it moves the cursor itself. A file that does not exist
// gives "File not found!" and a two-second wait. A file is looked for and read once per
// visit: showing it again sends what was read the first time.
void ShowFile(const std::string& fileName, const ShowOptions& options = {});
