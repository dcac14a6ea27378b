#include "lintel/door_init.h"

#include <cstdlib>
#include <utility>

#include "common/text.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/drop_formats.h"
#include "lintel/carrier_watch.h"
#include "lintel/charset_choice.h"
#include "lintel/door_state.h"
#include "lintel/drop_file_trap.h"
#include "lintel/error_reporter.h"
#include "lintel/error_trap.h"
#include "lintel/fatal_end.h"
#include "lintel/line_watch.h"
#include "lintel/status_line.h"
#include "lintel/text_output.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "platform/signals.h"
#include "term/pc_colors.h"

namespace {

// Location number of the door configuration file in error reports.
constexpr int kConfigLocation = 10;

bool Contains(const std::string& s, const char* piece) { return s.find(piece) != std::string::npos; }

// True when `word` is one of the tail's blank-separated words. A switch is never matched
// inside a path: /usr/local/... is not a local run, /bbs/fdoors/... not FOSSIL mode.
bool HasWord(const std::string& tail, const std::string& word) {
  size_t start = 0;
  while (start <= tail.size()) {
    size_t end = tail.find(' ', start);
    if (end == std::string::npos) end = tail.size();
    if (tail.compare(start, end - start, word) == 0) return true;
    start = end + 1;
  }
  return false;
}

std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

int NumberOf(const std::string& text) { return ToInt16(NumericValue(text)); }

// The configuration path as the sysop typed it (the door looks it up upper-cased, which
// finds the same file): the first word of the typed tail; `configPath` without one.
std::string TypedConfigPath(const std::string& configPath) {
  const std::string& typed = gDoor.CommandTyped;
  if (ToUpper(typed) != gDoor.CommandLine) return configPath;
  return Trim(typed.substr(0, typed.find(' ')));
}

[[noreturn]] void FailStartUp(const std::string& message, const FailureStory& story) {
  NoteFatalEnd({.story = story});
  ShowErrorScreen(message);
  ConsoleRefresh();
  Delay(3);
  EndDoorProgram(0);
}

[[noreturn]] void FailNoKind(const std::string& dropPath, const std::string& configPath) {
  NoteFatalEnd({.story = {.what = "cannot use the drop file",
                          .file = dropPath,
                          .reason = "line 1 of " + configPath + " names no kind of drop file the door reads"}});
  // The known kinds in two lines, the shorter first.
  std::vector<std::string> names = DropFormatNames(DropListing::kStartUpMessage);
  auto half = names.begin() + static_cast<std::ptrdiff_t>(names.size() / 2);
  PcScreen& s = LocalScreen();
  ScreenBell(s);
  const std::string lines[] = {"", "Configuration error!  You must specify the path to one of the following:",
                               JoinedNames({names.begin(), half}, ", ") + ",",
                               JoinedNames({half, names.end()}, ", or ") + "."};
  for (const std::string& line : lines) ScreenWrite(s, line, true);
  ConsoleRefresh();
  Delay(3);
  EndDoorProgram(0);
}

// Reads the drop file of `kind` at rec.DropFilePath; USERINFO.DAT is read over the
// DOOR.SYS beside it, GTUSER.BBS takes the port and node from the configuration first.
void ReadCallerFile(DropKind kind, CallerRecord& rec, const std::vector<std::string>& config) {
  if (kind == DropKind::kUserinfoDat) {
    std::string userinfo = rec.DropFilePath;
    rec.DropFilePath = userinfo.substr(0, userinfo.size() - 12) + "DOOR.SYS";
    ReadDoorSys(rec);
    rec.DropFilePath = userinfo;
  } else if (kind == DropKind::kGtuserBbs) {
    rec.ComPort = static_cast<int16_t>(ConfigNumberAtLeastOne(config, 4));
    rec.NodeNumber = static_cast<int16_t>(ConfigNumberAtLeastOne(config, 5));
  }
  ReadDropFile(kind, rec);
}

// The DOOR32.SYS handle that cannot be the caller's line: the sysop is told which and why
// (console, the fatal end's line on standard error, LINTEL.ERR as a bad file number) and
// the door ends without a byte sent through it.
[[noreturn]] void RefuseHandle(const CallerRecord& rec, const std::string& problem) {
  std::string handle = "handle " + std::to_string(rec.CommHandle);
  ShowErrorScreen("DOOR32.SYS " + handle + " is refused:");
  PcScreen& s = LocalScreen();
  ScreenSetCursor(s, 21, 20);
  ScreenWrite(s, problem, true);
  ConsoleRefresh();
  bool logged = AppendErrorLog(52, DropFileLocation(DropKind::kDoor32Sys));
  NoteFatalEnd({.story = {.what = "cannot take the caller's line named by",
                          .file = rec.DropFilePath,
                          .reason = handle + ": " + problem},
                .number = 52,
                .logged = logged});
  Delay(3);
  EndDoorProgram(0);
}

// The descriptor DOOR32.SYS names as the caller's line, taken over at once: nothing the
// door opens later may be mistaken for it.
void TakeInheritedLine(const CallerRecord& rec) {
  InheritedKind kind = rec.CommType == 1 ? InheritedKind::kTerminal : InheritedKind::kSocket;
  std::string problem = OpenInheritedLine({.handle = rec.CommHandle, .kind = kind, .telnet = rec.CommType == 2});
  if (!problem.empty()) RefuseHandle(rec, problem);
  gDoor.CommOpened = true;
}

// `irqNumber` is the command tail's: parsed as the BBS gives it, and meaningless on Linux.
void OpenCallerLine(int irqNumber) {
  CallerRecord& rec = gDoor.Caller;
  int status = OpenComm(rec.ComPort, irqNumber, gDoor.UseFossil);
  gDoor.CommOpened = true;
  if (gDoor.UseFossil && status != kFossilStatus) {
    ClearScreen();
    PrintText("Fossil driver not initialized!",
              {.fg = kBrightRed, .blink = true, .row = 10, .newline = true, .center = true});
    ConsoleRefresh();
    Delay(5);
  }
}

}  // namespace

std::string CommandTailAsTyped(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return TrimLeft(tail);
}

std::string CommandTail(int argc, char** argv) { return ToUpper(CommandTailAsTyped(argc, argv)); }

TailSettings ParseCommandTail(const std::string& tail) {
  TailSettings t;
  if (Contains(tail, "/") || Contains(tail, "*")) {
    if (Contains(tail, "%IRQ%")) {
      t.irqNumber = NumberOf(EnvText("IRQ"));
    } else {
      size_t slash = tail.find('/');
      t.irqNumber = NumberOf(slash == std::string::npos ? tail.substr(0, 2) : tail.substr(slash + 1, 2));
    }
  }
  t.useFossil = HasWord(tail, "/FD");
  t.configPath = tail.substr(0, tail.find(' '));
  t.localRun = HasWord(tail, "LOCAL");
  return t;
}

std::string ExpandDropFilePath(const std::string& line) {
  std::string path = ToUpper(Trim(line));
  for (const char* name : {"PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID"}) {
    std::string reference = std::string("%") + name + "%";
    size_t at = path.find(reference);
    if (at != std::string::npos) path.replace(at, reference.size(), EnvText(name));
  }
  return path;
}

std::vector<std::string> ReadDoorConfig(const std::string& path, CallerRecord& rec, const std::string& shownPath) {
  FailureStory story{.what = "cannot read the door configuration file", .file = shownPath.empty() ? path : shownPath};
  if (!PathExists(path)) RaiseError(53, kConfigLocation, story);
  std::vector<std::string> lines;
  TellFailuresAs(story, [&] { lines = SplitLines(ReadFile(ResolvePath(path))); });
  if (lines.size() < 4) {
    story.reason = "it has " + std::to_string(lines.size()) + (lines.size() == 1 ? " line" : " lines") +
                   ", 4 are needed";
    RaiseError(62, kConfigLocation, story);
  }
  rec.DropFilePath = ExpandDropFilePath(lines[0]);
  rec.BbsName = Trim(lines[1]);
  rec.SysopFirstName = Trim(lines[2]);
  rec.SysopLastName = Trim(lines[3]);
  rec.SysopName = rec.SysopFirstName + " " + rec.SysopLastName;
  return lines;
}

int ConfigNumberAtLeastOne(const std::vector<std::string>& lines, size_t index) {
  int value = index < lines.size() ? NumberOf(lines[index]) : 1;
  return value < 1 ? 1 : value;
}

void SetLocalRunValues(CallerRecord& rec, const ClockTime& now) {
  rec.FullName = "SysOp";
  rec.FirstName = "SysOp";
  rec.EntryMinutesLeft = 999;
  rec.TimesOn = 1;
  rec.BbsName = "Local";
  rec.ComPort = 1;
  rec.NodeNumber = 1;
  rec.LocalOnly = true;
  rec.LocalScreenOn = true;
  rec.LogonTime = TimeText(now).substr(0, 5);
  rec.LogonMinute = static_cast<int16_t>(MinuteOfDay(now));
  std::string date = DateText(now);  // MM-DD-YYYY
  rec.LastCallDate = date.substr(0, 2) + date.substr(3, 2) + date.substr(8, 2);
  rec.BaudRate = "LOCAL";
  rec.PortRate = "LOCAL";
  rec.AnsiOn = true;
  rec.ColorOn = true;
}

void ShowErrorScreen(const std::string& message) {
  PcScreen& s = LocalScreen();
  ScreenSetColor(s, kBrightWhite, kBlack);
  ScreenClearArea(s);
  ScreenBell(s);
  DrawErrorBanner();
  ScreenSetColor(s, kBrightWhite, kBlack);
  ScreenSetCursor(s, 20, 20);
  ScreenWrite(s, message, true);
}

void InitDoor() {
  // Before the console or any file takes a descriptor number.
  NoteStartDescriptors();
  CallerRecord& rec = gDoor.Caller;
  // Linux has no DOS version to test: the version check always passes.
  rec.MinutesCharged = 0;
  ClockTime now = Now();
  gDoor.DoorStartMinute = static_cast<int16_t>(MinuteOfDay(now));
  gDoor.LastActivity = SecondOfDay(now);
  gDoor.CursorRow = 1;
  gDoor.CursorCol = 1;

  TailSettings tail = ParseCommandTail(gDoor.CommandLine);
  gDoor.UseFossil = tail.useFossil;

  // The console must know before anything is shown whether standard input/output are the
  // caller's line; hang-ups are caught from here on.
  ConsoleOptions console;
  console.stdioIsCallerLine = tail.useFossil && !tail.localRun;
  ConsoleStart(console);
  InstallDoorSignals();

  if (tail.localRun) {
    SetLocalRunValues(rec, now);
  } else {
    std::string configPath = Trim(tail.configPath);
    if (configPath.empty()) {
      FailStartUp("No Configuration file has been specified!",
                  {.reason = "no door configuration file was named (--help shows how to start the door)"});
    }
    std::string shownPath = TypedConfigPath(configPath);
    gDoor.ConfigLines = ReadDoorConfig(configPath, rec, shownPath);
    gDoor.ConfigOpen = true;
    DropKind kind = DropFileKindOf(rec.DropFilePath);
    if (kind == DropKind::kNone) FailNoKind(rec.DropFilePath, shownPath);
    TellFailuresAs({.what = "cannot read the drop file", .file = rec.DropFilePath},
                   [&] { TrapDropFileErrors([&] { ReadCallerFile(kind, rec, gDoor.ConfigLines); }); });
    if (rec.DropFileKind == DropKind::kDoor32Sys && rec.CommType != 0) TakeInheritedLine(rec);
  }

  if (rec.FirstName.empty()) {
    size_t blank = rec.FullName.find(' ');
    if (blank != std::string::npos) rec.FirstName = rec.FullName.substr(0, blank);
  }
  rec.LocalOnly = rec.BaudRate == "LOCAL";

  DrawStatusLine();
  const PcScreen& s = LocalScreen();
  gDoor.CursorRow = static_cast<int16_t>(s.row > 23 ? 23 : s.row);
  gDoor.CursorCol = static_cast<int16_t>(s.col);
  if (!rec.LocalOnly && !gDoor.CommOpened) OpenCallerLine(tail.irqNumber);
  // A local run has no line to lose, but SIGHUP and SIGTERM (and the loss of its console)
  // end it the same way as a call.
  SetCarrierLostHandler(OnCarrierLost);
  ArmCarrierNotify(true);
  if (!rec.LocalOnly) ChooseCallerCharset();
}

void CloseConfigFile() {
  gDoor.ConfigLines.clear();
  gDoor.ConfigOpen = false;
}

bool ConfigFileOpen() { return gDoor.ConfigOpen; }

const std::vector<std::string>& ConfigFileLines() { return gDoor.ConfigLines; }
