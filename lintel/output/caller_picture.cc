/*
 * Carries each output step out twice, on the picture held in gDoor and on the local screen if
 * LocalScreenOn is set at that call. Steps the local screen missed while off are not replayed
 * here.
 */
#include "lintel/output/caller_picture.h"

#include "lintel/state/door_state.h"
#include "platform/console.h"
#include "term/pc_colors.h"
#include "term/screen.h"

namespace {

bool Mirrored() { return gDoor.Caller.LocalScreenOn; }

}  // namespace

PcScreen& CallerPicture() { return gDoor.CallerPicture; }

void MirrorPlace(int row, int col) {
  ScreenSetCursor(CallerPicture(), row, col);
  if (Mirrored()) ScreenSetCursor(LocalScreen(), row, col);
}

void MirrorAnsi(std::string_view bytes) {
  PcScreen& picture = CallerPicture();
  if (Mirrored()) {
    PcScreen& local = LocalScreen();
    // Without ANSI the caller's terminal shows its own colours, which the mirror draws as
    // 15 on 0.
    if (gDoor.Caller.AnsiOn) {
      ScreenSetColor(local, picture.fg, picture.bg);
    } else {
      ScreenSetColor(local, kBrightWhite, kBlack);
    }
    ScreenWriteAnsi(local, bytes);
  }
  // Comes after the mirror, which needs the colours the picture had before these bytes; the bytes
  // may change them.
  ScreenWriteAnsi(picture, bytes);
}

void MirrorLineEnd() {
  ScreenWrite(CallerPicture(), "", true);
  if (Mirrored()) ScreenWrite(LocalScreen(), "", true);
}

void MirrorClearArea() {
  ScreenClearArea(CallerPicture());
  if (Mirrored()) ScreenClearArea(LocalScreen());
}

void MirrorBackspace(int& row, int& col) {
  if (Mirrored()) {
    // Copies, because ScreenBackspace moves the position it is given and the picture's step below
    // must start from the same cell.
    int localRow = row;
    int localCol = col;
    ScreenSetCursor(LocalScreen(), row, col);
    ScreenBackspace(LocalScreen(), localRow, localCol);
  }
  ScreenSetCursor(CallerPicture(), row, col);
  ScreenBackspace(CallerPicture(), row, col);
}
