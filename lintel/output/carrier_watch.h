// Delivery of the carrier-loss notification. The line only raises a flag (a failed send,
// SIGHUP, SIGTERM); the door acts on it at safe points, through the handler it armed.
#pragma once

// The handler run at a safe point once the notification was raised (InitDoor arms
// OnCarrierLost); nullptr disarms.
void SetCarrierLostHandler(void (*handler)());

// True when the door is to end at its next safe point: armed, not already exiting,
// hang-ups not held, and the notification raised (a failed send, SIGHUP, SIGTERM) or, in
// a local run, whose caller is the sysop at the console, the console's terminal lost.
bool EndPending();

// A safe point: when EndPending, runs the handler (which does not return). Called after
// every send and in every input pass.
void SafePoint();
