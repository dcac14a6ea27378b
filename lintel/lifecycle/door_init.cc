#include "lintel/lifecycle/door_init.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

#include "common/text.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/drop_formats.h"
#include "lintel/lifecycle/caller_name.h"
#include "lintel/lifecycle/door_config.h"
#include "lintel/output/carrier_watch.h"
#include "lintel/output/charset_choice.h"
#include "lintel/state/door_state.h"
#include "lintel/errors/drop_file_trap.h"
#include "lintel/errors/error_reporter.h"
#include "lintel/errors/error_trap.h"
#include "lintel/errors/fatal_end.h"
#include "lintel/lifecycle/line_watch.h"
#include "lintel/output/status_line.h"
#include "lintel/output/text_output.h"
#include "platform/console.h"
#include "platform/door_owner.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "platform/signals.h"
#include "platform/system_log.h"
#include "term/pc_colors.h"

namespace {

// A drop-file path of no kind the door reads: "Bad file name".
constexpr int kNoKindError = 64;
constexpr int kWrongForm = 13;     // "Type Mismatch"
constexpr int kMissingValue = 62;  // "Input Past End"

[[noreturn]] void FailStartUp(const std::string& message, const FailureStory& story) {
  NoteFatalEnd({.story = story});
  ShowErrorScreen(message);
  ConsoleRefresh();
  Delay(3);
  EndDoorProgram(kFatalEndStatus);
}

// `configPath` is the file whose line 1 named it; empty when --drop-file did.
[[noreturn]] void FailNoKind(const std::string& dropPath, const std::string& configPath) {
  std::string namedBy = configPath.empty() ? "--drop-file" : "line 1 of " + configPath;
  NoteFatalEnd({.story = {.what = "cannot use the drop file",
                          .file = dropPath,
                          .reason = namedBy + " names no kind of drop file the door reads"},
                .number = kNoKindError,
                .logged = AppendErrorLog(kNoKindError, kConfigLocation)});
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
  EndDoorProgram(kFatalEndStatus);
}

// The configuration file and the --drop-file path to open, after EnterDoorFolder.
struct DoorPaths {
  std::string config;
  std::string dropFile;  // empty: line 1 of the configuration file
};

// A BBS may start the door in a folder of its own (the program's, say): when the current
// directory holds no sysop.cfg and the configuration file's folder does, the door works
// there, so that the round's files and LINTEL.ERR are the door directory's. The paths of
// the command line, relative to where the BBS started the door, are made absolute first;
// relative paths inside the configuration file are the door directory's, as always.
DoorPaths EnterDoorFolder(DoorPaths typed) {
  if (PathExists("sysop.cfg")) return typed;
  std::filesystem::path folder = std::filesystem::path(typed.config).parent_path();
  if (folder.empty() || !PathExists((folder / "sysop.cfg").string())) return typed;
  std::error_code ec;
  std::filesystem::path start = std::filesystem::current_path(ec);
  if (ec) return typed;
  std::filesystem::path config = start / ResolvePath(typed.config);
  std::filesystem::current_path(ResolvePath(folder.string()), ec);
  if (ec) return typed;
  try {
    EnterDoorDirectoryAsOwner();
  } catch (const PlatformError& e) {
    FailStartUp("Cannot act as the door directory's owner!", {.reason = e.message});
  }
  DoorPaths paths{.config = config.string(), .dropFile = typed.dropFile};
  if (!paths.dropFile.empty() && paths.dropFile[0] != '/') paths.dropFile = (start / paths.dropFile).string();
  return paths;
}

// A door directory the door cannot write keeps every visit from being saved: the sysop
// hears of it in the system log as the visit starts, whatever the BBS shows of the door.
void TellUnwritableDoorDirectory() {
  std::string reason = DirectoryWriteProblem(".");
  if (reason.empty()) return;
  std::string program = gDoor.ProgramName.empty() ? "door" : gDoor.ProgramName;
  std::error_code ec;
  std::string here = std::filesystem::current_path(ec).string();
  SystemLogError(program, "cannot write the door directory " + here + ": " + reason +
                              "; the visit's tickets cannot be saved");
}

// Reads the drop file of `kind` at rec.DropFilePath; USERINFO.DAT is read over the
// DOOR.SYS beside it, GTUSER.BBS takes the port and node from the configuration first.
void ReadCallerFile(DropKind kind, CallerRecord& rec, const std::vector<std::string>& config) {
  if (kind == DropKind::kUserinfoDat) {
    std::string userinfo = rec.DropFilePath;
    rec.DropFilePath = ReplaceEndInKind(userinfo, 12, "DOOR.SYS");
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
  EndDoorProgram(kFatalEndStatus);
}

// The descriptor DOOR32.SYS names as the caller's line, taken over at once: nothing the
// door opens later may be mistaken for it.
void TakeInheritedLine(const CallerRecord& rec) {
  InheritedKind kind = rec.CommType == 1 ? InheritedKind::kTerminal : InheritedKind::kSocket;
  std::string problem = OpenInheritedLine({.handle = rec.CommHandle, .kind = kind, .telnet = rec.CommType == 2});
  if (!problem.empty()) RefuseHandle(rec, problem);
  gDoor.CommOpened = true;
}

// A BBS may write comm type 0 (local) for its telnet callers and pass their socket all
// the same: a socket open since the start is the caller's line, spoken to as telnet at
// the speed of line 3.
void TakeLocalCallsSocket(CallerRecord& rec) {
  rec.CommType = 2;
  rec.BaudRate = rec.BaudLineText;
  rec.PortRate = rec.BaudLineText;
}

// A call the drop file makes local is played at the sysop's keyboard: with no terminal
// there, nobody could see or play it (and the caller would wait for the door's time-out).
[[noreturn]] void FailLocalCallWithoutConsole(const CallerRecord& rec) {
  constexpr int kNoDevice = 68;  // "Device unavailable"
  NoteFatalEnd({.story = {.what = "cannot play the call of",
                          .file = rec.DropFilePath,
                          .reason = "the drop file makes it a local call, and the sysop has no terminal to play it on"},
                .number = kNoDevice,
                .logged = AppendErrorLog(kNoDevice, kConfigLocation)});
  EndDoorProgram(kFatalEndStatus);
}

// The caller plays under the real name, or the alias (see caller_name.h); a drop file that
// names nobody ends the door before anything of the round is read or written.
void ChooseCallersName(CallerRecord& rec, DropKind kind) {
  const char* setting = std::getenv("LINTEL_NAME");
  std::optional<NameChoice> choice = NameChoiceNamed(setting);
  if (!choice) {
    RaiseError(kWrongForm, 0, {.reason = std::string("LINTEL_NAME is \"") + setting +
                                         "\": it must be real or alias, or unset for the real name"});
  }
  std::string name = PlayingName(rec.FullName, rec.AliasName, *choice);
  if (name.empty()) {
    RaiseError(kMissingValue, DropFileLocation(kind),
               {.what = "cannot use the drop file",
                .file = rec.DropFilePath,
                .reason = "it names no caller: both the real name and the alias are empty"});
  }
  if (name != NameAsCp437(Trim(rec.FullName))) {
    rec.FirstName.clear();  // taken from the name played under, below
  } else {
    rec.FirstName = NameAsCp437(rec.FirstName);
  }
  rec.FullName = name;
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
    FlushLine();  // the caller sees it as the sysop does
    ConsoleRefresh();
    Delay(5);
  }
}

}  // namespace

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

void InitDoor() {
  // Before the console or any file takes a descriptor number.
  NoteStartDescriptors();
  CallerRecord& rec = gDoor.Caller;
  const DoorCommand& command = gDoor.Command;
  // Linux has no DOS version to test: the version check always passes.
  rec.MinutesCharged = 0;
  // The call's clock starts here, showing the wall clock's time; the door's timers count
  // on it from now on.
  ClockTime now = ReadCallClock().time;
  gDoor.DoorStartMinute = static_cast<int16_t>(MinuteOfDay(now));
  gDoor.LastActivity = SecondOfDay(now);
  gDoor.CursorRow = 1;
  gDoor.CursorCol = 1;
  gDoor.UseFossil = command.useFossil;

  // The console must know before anything is shown whether standard input/output are the
  // caller's line; hang-ups are caught from here on.
  ConsoleOptions console;
  console.stdioIsCallerLine = command.useFossil && !command.localRun;
  ConsoleStart(console);
  InstallDoorSignals();

  if (command.localRun) {
    SetLocalRunValues(rec, now);
  } else {
    std::string typedPath = Trim(command.configPath);
    if (typedPath.empty()) {
      FailStartUp("No Configuration file has been specified!",
                  {.reason = "no door configuration file was named (--help shows how to start the door)"});
    }
    if (command.dropFileNamed && command.dropFilePath.empty()) {
      FailStartUp("No drop file has been specified!", {.reason = "--drop-file names no file"});
    }
    DoorPaths paths = EnterDoorFolder({.config = typedPath, .dropFile = command.dropFilePath});
    rec.LineOnStdio = command.useFossil;
    gDoor.ConfigLines = ReadDoorConfig(paths.config, rec, typedPath);
    gDoor.ConfigOpen = true;
    if (!paths.dropFile.empty()) rec.DropFilePath = paths.dropFile;
    DropKind kind = DropFileKindOf(ToUpper(rec.DropFilePath));
    if (kind == DropKind::kNone) FailNoKind(rec.DropFilePath, command.dropFileNamed ? "" : typedPath);
    TellFailuresAs({.what = "cannot read the drop file", .file = rec.DropFilePath},
                   [&] { TrapDropFileErrors([&] { ReadCallerFile(kind, rec, gDoor.ConfigLines); }); });
    if (rec.DropFileKind == DropKind::kDoor32Sys && !rec.LineOnStdio) {
      if (rec.CommType == 0 && InheritedSocket(rec.CommHandle)) TakeLocalCallsSocket(rec);
      if (rec.CommType != 0) TakeInheritedLine(rec);
    }
    if (rec.BaudRate == "LOCAL" && !ConsoleHasTerminal()) FailLocalCallWithoutConsole(rec);
    ChooseCallersName(rec, kind);
  }
  TellUnwritableDoorDirectory();

  if (rec.FirstName.empty()) {
    size_t blank = rec.FullName.find(' ');
    if (blank != std::string::npos) rec.FirstName = rec.FullName.substr(0, blank);
  }
  rec.LocalOnly = rec.BaudRate == "LOCAL";

  DrawStatusLine();
  const PcScreen& s = LocalScreen();
  gDoor.CursorRow = static_cast<int16_t>(s.row > 23 ? 23 : s.row);
  gDoor.CursorCol = static_cast<int16_t>(s.col);
  if (!rec.LocalOnly && !gDoor.CommOpened) OpenCallerLine(command.irqNumber);
  // A local run has no line to lose, but SIGHUP and SIGTERM (and the loss of its console)
  // end it the same way as a call.
  SetCarrierLostHandler(OnCarrierLost);
  ArmCarrierNotify(true);
  if (!rec.LocalOnly) ChooseCallerCharset();
}

