/*
 * Keeps an in-memory screen of what the caller sees and repeats each change on the local screen
 * while LocalScreenOn is set. The picture is updated either way, so it stays current while the
 * local screen is off.
 */
#include "lintel/caller_picture.h"

#include "lintel/door_state.h"
#include "platform/console.h"
#include "platform/screen.h"

namespace {

constexpr int kPictureRows = 23;

PcScreen& Picture() {
  static PcScreen picture = [] {
    PcScreen s;
    ScreenReset(s);
    ScreenSetScrollArea(s, kPictureRows);
    return s;
  }();
  return picture;
}

bool Mirrored() { return gDoor.Caller.LocalScreenOn; }

}  // namespace

PcScreen& CallerPicture() { return Picture(); }

void ResetCallerPicture() {
  PcScreen& s = Picture();
  ScreenReset(s);
  ScreenSetScrollArea(s, kPictureRows);
}

void MirrorPlace(int row, int col) {
  ScreenSetCursor(Picture(), row, col);
  if (Mirrored()) ScreenSetCursor(LocalScreen(), row, col);
}

// The local screen is written first: it takes the picture's colours from before these bytes, which
// may themselves change them.
void MirrorAnsi(std::string_view bytes) {
  PcScreen& picture = Picture();
  if (Mirrored()) {
    PcScreen& local = LocalScreen();
    // Without ANSI the caller's terminal shows its own colours, and the mirror keeps the
    // door's local colour.
    if (gDoor.Caller.AnsiOn) ScreenSetColor(local, picture.fg, picture.bg);
    ScreenWriteAnsi(local, bytes);
  }
  ScreenWriteAnsi(picture, bytes);
}

void MirrorLineEnd() {
  ScreenWrite(Picture(), "", true);
  if (Mirrored()) ScreenWrite(LocalScreen(), "", true);
}

void MirrorClearArea() {
  ScreenClearArea(Picture());
  if (Mirrored()) ScreenClearArea(LocalScreen());
}

void MirrorBackspace(int& row, int& col) {
  if (Mirrored()) {
    // Copies, so that the picture's backspace below still starts from the caller's own row and
    // col.
    int localRow = row;
    int localCol = col;
    ScreenSetCursor(LocalScreen(), row, col);
    ScreenBackspace(LocalScreen(), localRow, localCol);
  }
  ScreenSetCursor(Picture(), row, col);
  ScreenBackspace(Picture(), row, col);
}
