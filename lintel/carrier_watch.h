// Delivery of the carrier-loss notification. The line only raises a flag (a failed send,
// SIGHUP, SIGTERM); the door acts on it at safe points, through the handler it armed.
#pragma once

// The handler run at a safe point once the notification was raised (InitDoor arms
// OnCarrierLost); nullptr disarms.
void SetCarrierLostHandler(void (*handler)());

// A safe point: when the notification was raised while armed, hang-ups are not held and
// the door is not already exiting, runs the handler (which does not return). Called after
// every send and in every input pass.
void SafePoint();
