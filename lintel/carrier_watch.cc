#include "lintel/carrier_watch.h"

#include "lintel/door_state.h"
#include "platform/serial.h"
#include "platform/signals.h"

namespace {

void (*gCarrierLostHandler)() = nullptr;

}  // namespace

void SetCarrierLostHandler(void (*handler)()) { gCarrierLostHandler = handler; }

void SafePoint() {
  if (gCarrierLostHandler == nullptr || gDoor.Exiting) return;
  if (CarrierNotifyArmed() && CarrierLossRaised() && !HangupsHeld()) gCarrierLostHandler();
}
