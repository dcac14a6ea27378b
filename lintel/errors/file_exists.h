// The drop-file readers' check before opening their file.
#pragma once

#include <string>

// Returns when `path` exists (ignoring case). Otherwise shows "Error reading System
// File!!" on the local screen for 3 seconds (a key ends it) and ends through ReportError
// with error 53 and `location`, told to the sysop as a drop file that cannot be read.
void FileExists(const std::string& path, int location);

// What FileExists does with a missing file: the screen below, then the error report.
[[noreturn]] void ReportMissingFile(const std::string& path, int location);

// The screen FileExists shows: cleared, a bell, "Error reading System File!!" at row 19,
// column 20 in 12 on 0.
void DrawSystemFileError();
