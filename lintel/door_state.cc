#include "lintel/door_state.h"

#include "lintel/caller_picture.h"
#include "lintel/charset_choice.h"
#include "lintel/door_init.h"
#include "lintel/fatal_end.h"

DoorState gDoor;

void ResetDoorState() {
  gDoor = DoorState();
  ResetCallerPicture();
  ResetCharsetChoice();
  CloseConfigFile();
  ForgetFatalEnd();
}
