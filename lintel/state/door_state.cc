#include "lintel/state/door_state.h"

namespace {

// The rows of the caller's screen; 24 and 25 are the local status line's.
constexpr int kPictureRows = 23;

}  // namespace

DoorState gDoor;

PcScreen BlankCallerPicture() {
  PcScreen s;
  ScreenReset(s);
  ScreenSetScrollArea(s, kPictureRows);
  return s;
}

void ResetDoorState() { gDoor = DoorState(); }
