/*
 * Loads the four settings into memory, lets the sysop retype them one at a time, and writes them
 * back only on item 5. Item 6, or input ending at a question, leaves the file untouched.
 */
#include "drawdesk/door_config_editor.h"

#include "common/data_file.h"
#include "common/line_forms.h"
#include "common/text.h"
#include "drawdesk/desk_console.h"

namespace {

// The three tables and DoorConfigLines share one order, that of the lines in the file; a change to
// one must be made in all.
const char* const kLabels[4] = {
    "1.] PATH/CALLER info file: ",
    "2.]              BBS Name: ",
    "3.]      Sysop First Name: ",
    "4.]       Sysop Last Name: ",
};
const char* const kPrompts[4] = {
    "PATH/FILENAME of caller drop file: ",
    "BBS Name: ",
    "Sysop's first name: ",
    "Sysop's last name: ",
};
const char* const kMeanings[4] = {"the drop-file path", "the BBS name", "the sysop's first name",
                                  "the sysop's last name"};

}  // namespace

DoorConfigLines ReadDoorConfigLines(const std::string& file) {
  std::vector<std::string> lines = SplitLines(ReadDataFile(file));
  if (lines.size() < 4)
    throw DataFileError(file, static_cast<int>(lines.size()) + 1,
                        std::string(kMeanings[lines.size()]) + " is missing (4 lines are needed)");
  return {lines[0], lines[1], lines[2], lines[3]};
}

std::string DoorConfigText(const DoorConfigLines& lines) {
  std::string out;
  for (const std::string& line : lines) out += PlainLine(line);
  return out;
}

void EditDoorConfig() {
  DoorConfigLines lines = ReadDoorConfigLines();
  for (;;) {
    DeskClear();
    for (int i = 0; i < 4; ++i) DeskPrintLine(kLabels[i] + lines[i]);
    DeskPrintLine("5.] Quit and Save");
    DeskPrintLine("6.] Quit and NO Save");
    DeskPrintLine();
    double item = AskNumber("What number to change ---> ");
    // The range test comes first, so the cast to int stays in range; the last test turns away
    // fractions such as 2.5, which would cut to 2. Other numbers just redraw the list.
    if (item >= 1 && item <= 4 && item == static_cast<int>(item)) {
      int i = static_cast<int>(item) - 1;
      lines[i] = AskText(kPrompts[i]);
    } else if (item == 5) {
      ReplaceDataFile(kDoorConfigFile, DoorConfigText(lines));
      return;
    } else if (item == 6) {
      return;
    }
  }
}
