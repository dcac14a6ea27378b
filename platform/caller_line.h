// The caller's line as one object: everything the line keeps between two calls of
// serial.h (its transport, the output gathered, the keys waiting, the codec, the
// carrier-loss notification, the system's descriptors and what they were found as). The
// process has its own, made at start-up; a test makes its own and puts it in force.
// serial.h's calls act on the line in force.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "term/caller_codec.h"

class LineSource;
class LineTransport;
struct SystemDevices;  // the system's descriptors of the line (serial_devices_posix.cc)

struct CallerLine {
  CallerLine();
  ~CallerLine();
  CallerLine(const CallerLine&) = delete;
  CallerLine& operator=(const CallerLine&) = delete;

  // Where the line gets its transport; nullptr: the system's devices.
  LineSource* source = nullptr;
  // The open line's transport; nullptr while the line is closed (port 0, /FD without
  // both descriptors) or not open.
  LineTransport* transport = nullptr;
  bool open = false;
  // The line's bytes gathered since the last flush, as they go on the line.
  std::string pending;
  // Set when a send was given up: the line counts as gone until it is opened again.
  bool givenUp = false;
  int64_t giveUpAtMs = -1;
  // Decoded keys not yet taken by ReadChar, from keysAt on.
  std::string keys;
  size_t keysAt = 0;
  volatile sig_atomic_t notifyRaised = 0;
  bool notifyArmed = false;
  CallerCodec codec;
  // The system's descriptors; read by the fatal-signal handler, so plain data.
  std::unique_ptr<SystemDevices> devices;
};

// The line in force: the one UseCallerLine named, else the process's own.
CallerLine& TheCallerLine();

// Puts `line` in force from here on (nullptr: the process's own), the way the door's
// tests hand it a line of their own. The line starts afresh: what was open on the line in
// force is closed, and the new one's queued keys, gathered output, codec, give-up moment,
// raised notification and a signalled hang-up are cleared.
void UseCallerLine(CallerLine* line);
