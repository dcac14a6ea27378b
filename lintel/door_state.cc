#include "lintel/door_state.h"

#include "lintel/caller_picture.h"

DoorState gDoor;

void ResetDoorState() {
  gDoor = DoorState();
  ResetCallerPicture();
}
