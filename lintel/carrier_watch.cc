/*
 * Holds the carrier-loss handler and runs it from SafePoint once EndPending finds an end due.
 */
#include "lintel/carrier_watch.h"

#include "lintel/door_state.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "platform/signals.h"

namespace {

void (*gCarrierLostHandler)() = nullptr;

}  // namespace

void SetCarrierLostHandler(void (*handler)()) { gCarrierLostHandler = handler; }

bool EndPending() {
  if (gCarrierLostHandler == nullptr || gDoor.Exiting) return false;
  if (!CarrierNotifyArmed() || HangupsHeld()) return false;
  // A lost console counts only in a local run, where it stands for the line.
  return CarrierLossRaised() || (gDoor.Caller.LocalOnly && ConsoleLost());
}

void SafePoint() {
  if (EndPending()) gCarrierLostHandler();
}
