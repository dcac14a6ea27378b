/*
 * Ends the door when a drop file is missing: FileExists returns only if the path is there,
 * otherwise ReportMissingFile shows its own screen first, then passes error 53 to ReportError,
 * which clears that screen and throws DoorProgramEnd.
 */
#include "lintel/errors/file_exists.h"

#include "lintel/errors/error_reporter.h"
#include "platform/console.h"
#include "platform/files.h"
#include "term/pc_colors.h"

void DrawSystemFileError() {
  PcScreen& s = LocalScreen();
  ScreenSetColor(s, kBrightRed, kBlack);
  ScreenClearArea(s);
  ScreenBell(s);
  ScreenSetCursor(s, 19, 20);
  ScreenWrite(s, "Error reading System File!!", false);
}

void FileExists(const std::string& path, int location) {
  if (!PathExists(path)) ReportMissingFile(path, location);
}

void ReportMissingFile(const std::string& path, int location) {
  DrawSystemFileError();
  ConsoleRefresh();
  ConsoleWait(3);
  ReportError(53, location, {.what = "cannot read the drop file", .file = path});
}
