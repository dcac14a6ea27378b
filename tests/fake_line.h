// The tests' caller's line: a line object of its own (`callerLine`, with this as its
// source and transport); what reached the line is kept (Sent() first sends what the door
// has gathered, as its next wait would), each write counted in `writes`, and what the
// caller types waits in `incoming`, read a byte at a time so that bytes a test queued stay
// there until the door reads that far.
#pragma once

#include <string>
#include <string_view>

#include "platform/caller_line.h"
#include "platform/line_transport.h"
#include "platform/serial.h"

struct FakeLine final : LineTransport, LineSource {
  FakeLine() { callerLine.source = this; }
  FakeLine(const FakeLine&) = delete;
  FakeLine& operator=(const FakeLine&) = delete;

  CallerLine callerLine;
  std::string incoming;
  // Keys the caller types once the door's next write reached them: a caller answering the
  // screen they see.
  std::string typedAfterWrite;
  bool carrierGone = false;
  int writes = 0;  // writes the door made, each of any size

  // Back to a fresh fake: nothing typed, nothing sent, the carrier there.
  void Clear() {
    incoming.clear();
    typedAfterWrite.clear();
    carrierGone = false;
    writes = 0;
    wire.clear();
  }

  long Read(char* buf, size_t room) override {
    if (incoming.empty() || room == 0) return 0;
    buf[0] = incoming[0];
    incoming.erase(0, 1);
    return 1;
  }
  // The bytes on the line, with what the door gathered sent first.
  std::string& Sent() {
    FlushLine();
    return wire;
  }

  long Write(std::string_view bytes) override {
    writes++;
    wire.append(bytes);
    incoming += typedAfterWrite;
    typedAfterWrite.clear();
    return static_cast<long>(bytes.size());
  }
  bool WaitForRoom(int) override { return true; }
  bool Gone() override { return carrierGone; }
  int InputFd() const override { return -1; }
  bool BytesQueued() const override { return !incoming.empty(); }
  bool DcdWatched() const override { return false; }
  bool NoteHangup() override { return false; }
  void Refresh() override {}
  void Release() override {}

  LineTransport* OpenPort(int) override { return this; }
  LineTransport* OpenStandardIo() override { return this; }
  LineTransport* TakeHandle(const InheritedLineOptions&, std::string&) override { return this; }

 private:
  std::string wire;
};

// Puts `line`'s line object in force, open as a serial line a BBS left to the door
// (nullptr: the process's own line on the system's devices again, nothing open). Either
// way the line starts afresh.
inline void UseFakeLine(FakeLine* line) {
  UseCallerLine(line != nullptr ? &line->callerLine : nullptr);
  if (line != nullptr) OpenComm(1, 0, false);
}
