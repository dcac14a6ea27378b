// The caller's line over whatever transport carries it (line_transport.h), its state in
// the line in force (caller_line.h). Every byte passes the caller's codec
// (term/caller_codec.h); ReadChar serves the decoded keys from a small queue, filled from
// the transport a chunk at a time.
#include "platform/serial.h"

#include <signal.h>

#include <algorithm>

#include "platform/caller_line.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/line_internal.h"
#include "platform/line_transport.h"
#include "platform/signals.h"

namespace {

// A send that cannot pass one byte for this long (the caller holding XOFF, CTS low on a
// cable that does not wire it) finds the line dead rather than hanging the door.
constexpr int64_t kSendStallMs = 120000;
constexpr int kCharXon = 17;
constexpr int kCharXoff = 19;
constexpr size_t kReadChunk = 256;
// Gathered output past this many bytes goes at once: a long display file needs no more.
constexpr size_t kGatherBound = 16384;

// The process's own line, made at start-up and never destroyed: a signal handler or an
// exit handler late in the exit may still put its settings back. And the one in force
// (nullptr: the process's own).
CallerLine& gProcessLine = *new CallerLine;
CallerLine* gInForce = nullptr;

LineSource& Source() {
  CallerLine& line = TheCallerLine();
  return line.source != nullptr ? *line.source : SystemLineSource();
}

void RaiseNotification() { TheCallerLine().notifyRaised = 1; }

void DropKeys() {
  CallerLine& line = TheCallerLine();
  line.keys.clear();
  line.keysAt = 0;
}

// The next queued key; 0 when none waits (a NUL key reads as none, as it always has).
int TakeKey() {
  CallerLine& line = TheCallerLine();
  if (line.keysAt >= line.keys.size()) {
    DropKeys();
    return 0;
  }
  unsigned char c = static_cast<unsigned char>(line.keys[line.keysAt++]);
  if (line.keysAt == line.keys.size()) DropKeys();
  return c;
}

// A chunk from the transport, decoded, into the queue.
void ReadChunk() {
  CallerLine& line = TheCallerLine();
  char buf[kReadChunk];
  long n = line.transport->Read(buf, sizeof buf);
  if (n <= 0) return;
  std::string keys;
  CallerDecode(line.codec, std::string_view(buf, static_cast<size_t>(n)), keys);
  // A tty with IXON keeps these itself; a socket or pipe hands them on.
  for (char c : keys) {
    if (c != kCharXon && c != kCharXoff) line.keys += c;
  }
}

// Waits until the line takes bytes again. False when the line proved dead, a hang-up was
// signalled meanwhile, or it took nothing for the stall limit or past the give-up moment.
bool WaitForOutputRoom(int64_t lastProgressMs) {
  CallerLine& line = TheCallerLine();
  for (;;) {
    if (HangupSignalled() || line.transport->Gone()) return false;
    int64_t now = MonotonicMs();
    int64_t left = kSendStallMs - (now - lastProgressMs);
    if (line.giveUpAtMs >= 0) left = std::min(left, line.giveUpAtMs - now);
    if (left <= 0) return false;
    if (line.transport->WaitForRoom(static_cast<int>(std::min<int64_t>(left, 1000)))) return true;
  }
}

// Whatever is gathered is dropped and the door told: the line is gone.
void DropSend() {
  CallerLine& line = TheCallerLine();
  line.pending.clear();
  RaiseNotification();
}

}  // namespace

int OpenComm(int port, int irq, bool fossil) {
  CallerLine& line = TheCallerLine();
  SetCallerTelnet(false);
  CloseComm();
  if (fossil) {
    line.transport = Source().OpenStandardIo();
    line.open = true;
    return line.transport != nullptr ? kFossilStatus : 0;
  }
  if (port != 0) line.transport = Source().OpenPort(port);
  line.open = true;
  return 0;
}

std::string OpenInheritedLine(const InheritedLineOptions& options) {
  CallerLine& line = TheCallerLine();
  std::string problem = InheritedHandleProblem(options);
  if (!problem.empty()) return problem;
  CloseComm();
  LineTransport* taken = Source().TakeHandle(options, problem);
  if (taken == nullptr) return problem;
  line.transport = taken;
  line.open = true;
  SetCallerTelnet(options.telnet);
  return "";
}

void CloseComm() {
  CallerLine& line = TheCallerLine();
  FlushLine();
  if (line.transport != nullptr) line.transport->Release();
  line.transport = nullptr;
  line.open = false;
  line.givenUp = false;
  DropKeys();
}

void RefreshComm() {
  CallerLine& line = TheCallerLine();
  if (line.transport != nullptr) line.transport->Refresh();
}

bool CommOpen() { return TheCallerLine().open; }

int ReadChar() {
  CallerLine& line = TheCallerLine();
  if (line.keysAt < line.keys.size()) return TakeKey();
  if (line.transport == nullptr) return 0;
  // A chunk that held only telnet commands (or flow-control bytes) is no key; bytes the
  // transport holds back from the wait are read on until one comes.
  do {
    ReadChunk();
  } while (line.keys.empty() && line.transport->BytesQueued());
  return TakeKey();
}

void PutBackKeys(std::string_view keys) {
  CallerLine& line = TheCallerLine();
  line.keys.erase(0, line.keysAt);
  line.keys.insert(0, keys);
  line.keysAt = 0;
}

void SendText(std::string_view text) {
  CallerLine& line = TheCallerLine();
  if (line.transport == nullptr || text.empty()) return;
  if (line.givenUp || (line.pending.empty() && line.transport->Gone())) {
    DropSend();
    return;
  }
  line.pending += CallerEncode(line.codec, text);
  if (line.pending.size() >= kGatherBound) FlushLine();
}

void FlushLine() {
  CallerLine& line = TheCallerLine();
  if (line.transport == nullptr || line.pending.empty()) {
    line.pending.clear();
    return;
  }
  size_t done = 0;
  int64_t lastProgress = MonotonicMs();
  while (done < line.pending.size()) {
    long n = line.transport->Write(std::string_view(line.pending).substr(done));
    if (n > 0) {
      done += static_cast<size_t>(n);
      lastProgress = MonotonicMs();
      continue;
    }
    if (n < 0 || !WaitForOutputRoom(lastProgress)) {
      line.givenUp = true;
      DropSend();
      return;
    }
  }
  line.pending.clear();
}

void SetSendGiveUp(int64_t atMs) { TheCallerLine().giveUpAtMs = atMs; }

bool CarrierGone() {
  CallerLine& line = TheCallerLine();
  return line.transport != nullptr && (line.givenUp || line.transport->Gone());
}

void ArmCarrierNotify(bool armed) { TheCallerLine().notifyArmed = armed; }
bool CarrierNotifyArmed() { return TheCallerLine().notifyArmed; }
bool CarrierLossRaised() { return TheCallerLine().notifyRaised != 0 || HangupSignalled(); }

void Delay(int seconds) {
  // The caller and the sysop's console see the same screen through the pause.
  FlushLine();
  ConsoleRefresh();
  SleepSeconds(seconds);
}

int LineInputFd() {
  CallerLine& line = TheCallerLine();
  return line.transport != nullptr ? line.transport->InputFd() : -1;
}

CallerLine& TheCallerLine() { return gInForce != nullptr ? *gInForce : gProcessLine; }

void UseCallerLine(CallerLine* next) {
  TheCallerLine().pending.clear();  // the next line takes nothing the last one left
  CloseComm();
  gInForce = next;
  CallerLine& line = TheCallerLine();
  line.transport = nullptr;
  line.open = false;
  line.pending.clear();
  line.givenUp = false;
  line.giveUpAtMs = -1;
  line.keys.clear();
  line.keysAt = 0;
  line.notifyRaised = 0;
  line.codec = CallerCodec{};
  ClearHangupSignalled();
}

CallerCodec& LineCodec() { return TheCallerLine().codec; }

void SetCallerTelnet(bool on) { SetCodecTelnet(TheCallerLine().codec, on); }

bool CallerTelnetOn() { return TheCallerLine().codec.telnet; }

void SetCallerCharset(CallerCharset charset) { SetCodecCharset(TheCallerLine().codec, charset); }

CallerCharset CallerCharsetInUse() { return TheCallerLine().codec.charset; }

void ResetCallerCodec() { TheCallerLine().codec = CallerCodec{}; }

bool NoteLineHangup() {
  CallerLine& line = TheCallerLine();
  return line.transport != nullptr && line.transport->NoteHangup();
}

bool LineDcdWatched() {
  CallerLine& line = TheCallerLine();
  return line.transport != nullptr && line.transport->DcdWatched();
}

bool LineInputWaiting() {
  CallerLine& line = TheCallerLine();
  return line.keysAt < line.keys.size() || (line.transport != nullptr && line.transport->BytesQueued());
}
