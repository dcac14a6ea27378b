/*
 * Defines the one shared door state and its return to defaults.
 */
#include "lintel/door_state.h"

DoorState gDoor;

void ResetDoorState() { gDoor = DoorState(); }
