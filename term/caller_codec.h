// The one chain every byte to and from the caller passes through, between the door's
// CP437 text and the bytes on the line. Out: a cursor-home after every erase of the whole
// screen, then the character set, then telnet doubling when the line is a telnet socket.
// In: telnet decoding when on, then the character set. Pure transformations of a codec's
// state; the caller's line (platform/serial.h) keeps its own and calls them for every send
// and read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "term/ansi_parser.h"
#include "term/caller_charset.h"
#include "term/charset_probe.h"
#include "term/telnet_codec.h"

// A codec's settings and where its parts stand between two pieces of a stream.
struct CallerCodec {
  bool telnet = false;
  CallerCharset charset = CallerCharset::kCp437;
  AnsiParser out;  // the door's output, read as the local screen reads it
  TelnetDecoder telnetIn;
  Utf8Decoder utf8In;
  // After the charset probe gave up on its report: the report may still come, and is
  // taken out of the keys whenever it does (at most one; then the watch ends).
  bool lateReportDue = false;
  CursorReportScanner lateReport;
  std::optional<int> lateColumn;  // the column such a report told, until taken
};

// The door's bytes as they go on the line. ESC [ 2 J is followed by ESC [ H, because
// VT-family terminals leave the cursor where it was (PC ones home on the erase). For a
// UTF-8 caller the text's CP437 glyphs go as UTF-8, controls and the bytes of escape
// sequences as themselves.
std::string CallerEncode(CallerCodec& c, std::string_view doorBytes);
// The bytes received from the line appended to `keys` as the door's CP437 key bytes;
// bytes of an unfinished sequence wait in `c` for the next piece. While a late report is
// due, bytes that may be its beginning wait too, until a byte shows they are keys.
void CallerDecode(CallerCodec& c, std::string_view received, std::string& keys);

// The probe stopped waiting: its report is watched for from here on, the scanner going on
// from where the probe's reading stood (its held bytes still held).
void AwaitLateReport(CallerCodec& c, CursorReportScanner scan);
// The column of a report that came late, once (nullopt: none came yet, or it was taken).
std::optional<int> TakeLateReportColumn(CallerCodec& c);
// Bytes held as a late report's possible beginning.
bool CallerKeysHeld(const CallerCodec& c);
// Nothing followed them: the held bytes are keys after all, given back in order. The
// watch goes on.
std::string ReleaseHeldKeys(CallerCodec& c);

// Telnet framing on or off (on for a telnet socket of the BBS); starts the decoder afresh.
void SetCodecTelnet(CallerCodec& c, bool on);
// The caller's character set from here on; starts its decoder afresh.
void SetCodecCharset(CallerCodec& c, CallerCharset charset);
