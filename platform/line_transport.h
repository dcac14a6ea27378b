// What carries the caller's bytes under the caller's line (serial.h): a tty, standard
// input and output, a descriptor the BBS left open, or a line of the tests' own making.
// The caller's line keeps the keys, the codec, the gathered output, the send's give-up
// and the carrier-loss notification; a transport only moves bytes and tells whether the
// call is still there.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct InheritedLineOptions;

class LineTransport {
 public:
  virtual ~LineTransport() = default;
  // Up to `room` waiting bytes into `buf`: their count, 0 when nothing waits, -1 when the
  // line has gone (end of file, a hang-up, an error), which Gone then tells too.
  virtual long Read(char* buf, size_t room) = 0;
  // As much of `bytes` as the line takes now, without waiting: the count (0 when it takes
  // nothing now), -1 when the line has gone.
  virtual long Write(std::string_view bytes) = 0;
  // Waits at most `ms` for the line to take bytes again: true when it will; false when
  // the time passed first or the line has gone.
  virtual bool WaitForRoom(int ms) = 0;
  // True when the call is gone: a hang-up, or DCD low where the line counts it.
  virtual bool Gone() = 0;
  // The descriptor the input wait polls; -1 when there is none.
  virtual int InputFd() const = 0;
  // True when bytes wait that polling InputFd would not show.
  virtual bool BytesQueued() const = 0;
  // True when the carrier is DCD, which wakes no wait.
  virtual bool DcdWatched() const = 0;
  // Records a hang-up the wait found; true when it was not known before.
  virtual bool NoteHangup() = 0;
  // Re-applies the line's settings without closing it (the idle refresh).
  virtual void Refresh() = 0;
  // Gives back what opening took over; the transport is not used again until reopened.
  virtual void Release() = 0;
};

// Where the caller's line gets its transport: the system's devices, unless a test hands
// its own (a CallerLine of its own whose source it is).
class LineSource {
 public:
  virtual ~LineSource() = default;
  // COM port `port` (1 and up); throws PlatformError when it cannot be opened.
  virtual LineTransport* OpenPort(int port) = 0;
  // Standard input and output; nullptr when either is not open (a closed line); throws
  // PlatformError when they cannot be set up.
  virtual LineTransport* OpenStandardIo() = 0;
  // The descriptor the BBS left open, already found fit to be the line; nullptr with
  // `problem` set when it cannot be set up.
  virtual LineTransport* TakeHandle(const InheritedLineOptions& options, std::string& problem) = 0;
};
