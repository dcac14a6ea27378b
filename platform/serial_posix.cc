// The caller's line over whatever transport carries it (line_transport.h). Every byte
// passes the caller's codec (caller_codec.h); ReadChar serves the decoded keys from a
// small queue, filled from the transport a chunk at a time.
#include "platform/serial.h"

#include <signal.h>

#include <algorithm>

#include "term/caller_codec.h"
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

LineSource* gSource = nullptr;  // nullptr: the system's devices
// The open line's transport; nullptr while the line is closed (port 0, /FD without both
// descriptors) or not open.
LineTransport* gTransport = nullptr;
bool gOpen = false;
// The line's bytes gathered since the last flush, as they go on the line.
std::string gPending;
// Set when a send was given up: the line counts as gone until it is opened again.
bool gGivenUp = false;
int64_t gGiveUpAtMs = -1;
// Decoded keys not yet taken by ReadChar, from gKeysAt on.
std::string gKeys;
size_t gKeysAt = 0;
volatile sig_atomic_t gNotifyRaised = 0;
bool gNotifyArmed = false;

LineSource& Source() { return gSource != nullptr ? *gSource : SystemLineSource(); }

void RaiseNotification() { gNotifyRaised = 1; }

void DropKeys() {
  gKeys.clear();
  gKeysAt = 0;
}

// The next queued key; 0 when none waits (a NUL key reads as none, as it always has).
int TakeKey() {
  if (gKeysAt >= gKeys.size()) {
    DropKeys();
    return 0;
  }
  unsigned char c = static_cast<unsigned char>(gKeys[gKeysAt++]);
  if (gKeysAt == gKeys.size()) DropKeys();
  return c;
}

// A chunk from the transport, decoded, into the queue.
void ReadChunk() {
  char buf[kReadChunk];
  long n = gTransport->Read(buf, sizeof buf);
  if (n <= 0) return;
  std::string keys;
  CallerDecode(LineCodec(), std::string_view(buf, static_cast<size_t>(n)), keys);
  // A tty with IXON keeps these itself; a socket or pipe hands them on.
  for (char c : keys) {
    if (c != kCharXon && c != kCharXoff) gKeys += c;
  }
}

// Waits until the line takes bytes again. False when the line proved dead, a hang-up was
// signalled meanwhile, or it took nothing for the stall limit or past the give-up moment.
bool WaitForOutputRoom(int64_t lastProgressMs) {
  for (;;) {
    if (HangupSignalled() || gTransport->Gone()) return false;
    int64_t now = MonotonicMs();
    int64_t left = kSendStallMs - (now - lastProgressMs);
    if (gGiveUpAtMs >= 0) left = std::min(left, gGiveUpAtMs - now);
    if (left <= 0) return false;
    if (gTransport->WaitForRoom(static_cast<int>(std::min<int64_t>(left, 1000)))) return true;
  }
}

// Whatever is gathered is dropped and the door told: the line is gone.
void DropSend() {
  gPending.clear();
  RaiseNotification();
}

}  // namespace

int OpenComm(int port, int irq, bool fossil) {
  SetCallerTelnet(false);
  CloseComm();
  if (fossil) {
    gTransport = Source().OpenStandardIo();
    gOpen = true;
    return gTransport != nullptr ? kFossilStatus : 0;
  }
  if (port != 0) gTransport = Source().OpenPort(port);
  gOpen = true;
  return 0;
}

std::string OpenInheritedLine(const InheritedLineOptions& options) {
  std::string problem = InheritedHandleProblem(options);
  if (!problem.empty()) return problem;
  CloseComm();
  LineTransport* taken = Source().TakeHandle(options, problem);
  if (taken == nullptr) return problem;
  gTransport = taken;
  gOpen = true;
  SetCallerTelnet(options.telnet);
  return "";
}

void CloseComm() {
  FlushLine();
  if (gTransport != nullptr) gTransport->Release();
  gTransport = nullptr;
  gOpen = false;
  gGivenUp = false;
  DropKeys();
}

void RefreshComm() {
  if (gTransport != nullptr) gTransport->Refresh();
}

bool CommOpen() { return gOpen; }

int ReadChar() {
  if (gKeysAt < gKeys.size()) return TakeKey();
  if (gTransport == nullptr) return 0;
  // A chunk that held only telnet commands (or flow-control bytes) is no key; bytes the
  // transport holds back from the wait are read on until one comes.
  do {
    ReadChunk();
  } while (gKeys.empty() && gTransport->BytesQueued());
  return TakeKey();
}

void PutBackKeys(std::string_view keys) {
  gKeys.erase(0, gKeysAt);
  gKeys.insert(0, keys);
  gKeysAt = 0;
}

void SendText(std::string_view text) {
  if (gTransport == nullptr || text.empty()) return;
  if (gGivenUp || (gPending.empty() && gTransport->Gone())) {
    DropSend();
    return;
  }
  gPending += CallerEncode(LineCodec(), text);
  if (gPending.size() >= kGatherBound) FlushLine();
}

void FlushLine() {
  if (gTransport == nullptr || gPending.empty()) {
    gPending.clear();
    return;
  }
  size_t done = 0;
  int64_t lastProgress = MonotonicMs();
  while (done < gPending.size()) {
    long n = gTransport->Write(std::string_view(gPending).substr(done));
    if (n > 0) {
      done += static_cast<size_t>(n);
      lastProgress = MonotonicMs();
      continue;
    }
    if (n < 0 || !WaitForOutputRoom(lastProgress)) {
      gGivenUp = true;
      DropSend();
      return;
    }
  }
  gPending.clear();
}

void SetSendGiveUp(int64_t atMs) { gGiveUpAtMs = atMs; }

bool CarrierGone() { return gTransport != nullptr && (gGivenUp || gTransport->Gone()); }

void ArmCarrierNotify(bool armed) { gNotifyArmed = armed; }
bool CarrierNotifyArmed() { return gNotifyArmed; }
bool CarrierLossRaised() { return gNotifyRaised != 0 || HangupSignalled(); }

void Delay(int seconds) {
  // The caller and the sysop's console see the same screen through the pause.
  FlushLine();
  ConsoleRefresh();
  SleepSeconds(seconds);
}

int LineInputFd() { return gTransport != nullptr ? gTransport->InputFd() : -1; }

void UseLineSource(LineSource* source) {
  gPending.clear();  // a test's line takes nothing the last test left
  CloseComm();
  gGiveUpAtMs = -1;
  gSource = source;
  ResetCallerCodec();
  gNotifyRaised = 0;
  ClearHangupSignalled();
}

bool NoteLineHangup() { return gTransport != nullptr && gTransport->NoteHangup(); }

bool LineDcdWatched() { return gTransport != nullptr && gTransport->DcdWatched(); }

bool LineInputWaiting() { return gKeysAt < gKeys.size() || (gTransport != nullptr && gTransport->BytesQueued()); }
