/*
 * Polls for a lost carrier or console and runs the armed handler from there.
 */
#include "lintel/output/carrier_watch.h"

#include "lintel/state/door_state.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "platform/signals.h"

void SetCarrierLostHandler(void (*handler)()) { gDoor.CarrierLostHandler = handler; }

bool EndPending() {
  // OnCarrierLost sets Exiting first, so the SafePoint inside its own ClearScreen cannot start it
  // again.
  if (gDoor.CarrierLostHandler == nullptr || gDoor.Exiting) return false;
  if (!CarrierNotifyArmed() || HangupsHeld()) return false;
  return CarrierLossRaised() || (gDoor.Caller.LocalOnly && ConsoleLost());
}

void SafePoint() {
  if (EndPending()) gDoor.CarrierLostHandler();
}
