// The end-to-end tests' view of the drop-file table: one line per format, in the table's
// order, its fields separated by tabs:
//   KIND-NUMBER NAME LOCATION WRITTEN-BACK(0/1) MESSAGE-PLACE HELP-PLACE
// so that the tests check the lists the programs show against the table itself.
#include <cstdio>

#include "dropfiles/drop_formats.h"

int main() {
  for (const DropFormat& f : DropFormats()) {
    std::printf("%d\t%s\t%d\t%d\t%d\t%d\n", KindNumber(f.kind), f.name, f.location, f.write != nullptr ? 1 : 0,
                f.messagePlace, f.helpPlace);
  }
  return 0;
}
