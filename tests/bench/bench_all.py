#!/usr/bin/python3
"""Measures the real programs as a sysop runs them and prints one table of figures with
their floors, the ratios of the two and their targets. Every row gives the median and the
99th percentile (nearest rank) of the door's samples and of its floor's, both ratios, and
the load average when it was taken.

The door is build/bin/raffle started the way a BBS starts it: in a prepared door
directory, with DOOR.SYS naming COM1, LINTEL_COM1 the slave side of a pseudo-terminal
(the bench holds the master as the caller's modem) and the sysop's console rendered by
ncurses on a second pseudo-terminal (LINTEL_CONSOLE), which the bench reads and throws
away. Bytes are read raw, with no terminal emulation in the way, and stamped as they
arrive.

The floor of a figure is what the machine allows, measured in the same run beside it (a
floor run after each door run, a floor key after each door key, at the same pace, so both
meet the same load): a minimal raw-mode program the bench builds from a few lines of C
(FLOOR_SOURCE with floor_save.h), on a pseudo-terminal set up as the door's line.

- start-up: from the spawn of the door to the first byte's arrival on the caller's line,
  stamped by a watcher polling the line's master (not by the bench's own later read);
  floor: the minimal program's spawn to its first byte, stamped alike;
- title: a 200 KB main.ans that moves the cursor (so it goes out in one piece), from the
  colour key C to its last byte (floor: the minimal program sending the same bytes for a
  key), and from its first byte to its last (floor: cat of the same bytes);
- idle CPU: the door waiting at the main menu for 10 s (/proc/<pid>/schedstat); floor: the
  minimal program blocked in poll() with no time-out over the same seconds;
- key latency: from a key written on the caller's side to the first byte of the door's
  answer: letters typed into the sysop's chat (F10 on the console; the door echoes
  them), G at the menu (the ticket is drawn, written to temptick.dat and shown) and Enter
  at the ticket's prompt (the menu is updated in place); floor: the minimal program
  echoing a key. The same again with the caller on a telnet socket that a test BBS
  accepted and the door inherited (DOOR32.SYS), the floor echoing on a socket too;
- menu redraw: T at the menu (the colour setting toggled, the menu drawn again whole),
  from the key to the last byte of the redraw, over the pty and over the telnet socket;
  floor: the minimal program sending the same bytes in one write for a key; beside it the
  door's write calls per redraw (/proc/<pid>/io syscw, the door run without a console);
- start-up at descriptor limits: as start-up, with RLIMIT_NOFILE at 1024 and at 1,048,576
  (or the most this machine lets a process raise its limit to) for the door and for the
  floor alike, read back from /proc/<pid>/limits of both;
- peak memory: the door's VmHWM, read while whole visits run (title, menu, tickets,
  chat, Q and the goodbye screen); floor: the minimal echoing program's;
- the save at Q: one door, its caller's record in the middle of a players.dat of 100 and
  of 1,000,000 records, one ticket taken: from Q to the last byte of the goodbye screen;
  floor: the minimal program, on a line as the door's, saving the least in the same
  directory for a key (the record in place, a ticket's line appended to sold.dat, both
  files' fdatasync) and sending the door's goodbye bytes;
- saves under contention: 64 doors at once, three visits each (a draw after the first, a
  reset after the second), every caller pressing Q at the same moment: from each Q to its
  whole goodbye screen; the round's files are checked after every visit (no ticket lost or
  counted twice); floor: after each visit, as many minimal programs sent Q at once, each
  saving the least under raffle.lck (locked as the door locks it) and sending the door's
  goodbye bytes;
- the status report: raffle STATUS over a players.dat of 100,000 records, from its start
  to its exit (timed by bench_round_save's small runner); floor: the minimal program
  taking the same players.dat's size (the report counts the records by it) and writing
  a file of the report's size once, timed the same way.

The draw and drawdesk status are measured by tests/bench/bench_round.py (recorded, from
10^3 to 10^7 tickets, on all processors and on one and two).

    tests/bench/bench_all.py [build dir]      (default build/, or $RAFFLE_BUILD)
    BENCH_ONLY=saving,title tests/bench/bench_all.py   (only the measures so named)

Takes about 90 seconds; the floors make the ratios fair on a busy machine, the absolute
figures are not. Exits 1 when a target is not met or a figure could not be measured.
"""

import math
import os
import random
import re
import resource
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import tty
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "tests" / "bench"))
import harness  # noqa: E402  (DOOR.SYS lines, pty set-up)
import socket_bbs  # noqa: E402  (the test BBS: a listening socket, DOOR32.SYS, the door inheriting it)
from test_concurrency import players  # noqa: E402  (players.dat records)
from visit_harness import TODAY  # noqa: E402  (the date of harness.CLOCK)

BUILD = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else Path(os.environ.get("RAFFLE_BUILD", ROOT / "build"))
RAFFLE = BUILD / "bin" / "raffle"
DRAWDESK = BUILD / "bin" / "drawdesk"

STARTUP_RUNS = 31
TITLE_RUNS = 7
VISIT_RUNS = 3
IDLE_SECONDS = 10.0
MENU_KEYS = 60          # G + Enter pairs per visit
CHAT_KEYS = 150         # letters typed into the sysop chat per visit
STATUS_RUNS = 21
STATUS_PLAYERS = 100_000
ART_BYTES = 200 * 1024
SAVE_ONE_RUNS = 21      # visits of one door for the save at Q, at each size of players.dat
SAVE_CALLERS = (100, 1_000_000)
SAVE_NODES = 64         # doors at once
SAVE_VISITS = 3         # visits per door: a draw after the first, a reset after the second
REDRAW_RUNS = 3
REDRAW_KEYS = 40        # T presses per run; every second one (back to colour) is timed
LIMIT_RUNS = 21
FD_LIMITS = (1024, 1_048_576)
DEADLINE = 20.0
FLOOR = None            # the minimal program, built by main()

PROMPT_COLOUR = b"Select [C]olor or [M]ono"
PRESS_ENTER = b"to Continue"
F10 = b"\x1b[21~"         # as an xterm sends it (the console runs with TERM=xterm)
ESC = b"\x1b"
GOODBYE = b"Thanks for playing"
HOME = b"\x1b[H"         # what follows every erase of the whole screen
# The last bytes of a menu drawn: the key prompt's place at row 22.
MENU_END = re.compile(rb"\x1b\[22;1f(?:\x1b\[[0-9;]*m)?\x1b\[0m")
TICKET_CODE = re.compile(rb"You Get TICKET# (?:\x1b\[[0-9;]*m)*([A-Y]{4}(?:0|[1-9][0-9]{0,4}))")
ART_BEGIN = b"BENCH-ART-BEGIN"
ART_END = b"BENCH-ART-END"


class Failure(Exception):
    pass


# -- the floor: the least a program can do on the same machine -----------------------------

# A minimal raw-mode program on a tty (a path) or a socket (an inherited descriptor number),
# which starts by sending one "+": "echo LINE" sends each key back, "send LINE FILE" sends
# the file for each key, "idle LINE" only sleeps in poll() with no time-out; "save LINE FILE
# DIR N" for its first key makes the least a save needs (floor_save.h: record N, from 0, of
# DIR/players.dat written in place, a ticket's line appended to DIR/sold.dat, both files'
# data synced), then sends the file; "lockedsave" the same under DIR/raffle.lck, locked as
# the door locks it. Without a line: "report FILE OUT SIZE" takes FILE's size and writes
# SIZE bytes to OUT once; "watch LINE OUT" stamps the first byte on a line (below).
FLOOR_SOURCE = r"""
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>

#include "floor_save.h"
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static char buf[1 << 20];

static int put(int fd, const char *p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w <= 0) return -1;
    p += w;
    n -= (size_t)w;
  }
  return 0;
}

static struct floor_save saved;

/* "watch LINE OUT": writes "+" to OUT, then the CLOCK_MONOTONIC time at which the
 * caller's side LINE (a pty master or a socket, never read here) first has bytes to read:
 * the first byte's arrival, whenever the bench itself gets round to reading it. */
static int watch(char **argv) {
  int line = atoi(argv[2]), out = atoi(argv[3]);
  struct pollfd p = {line, POLLIN, 0};
  struct timespec t;
  int n;
  if (write(out, "+", 1) != 1) return 1;
  while ((n = poll(&p, 1, 30000)) < 0 && errno == EINTR) {}
  clock_gettime(CLOCK_MONOTONIC, &t);
  if (n == 1 && (p.revents & POLLIN)) dprintf(out, "%lld.%09ld\n", (long long)t.tv_sec, t.tv_nsec);
  return 0;
}

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  if (strcmp(argv[1], "watch") == 0) return argc < 4 ? 2 : watch(argv);
  if (strcmp(argv[1], "report") == 0) { /* the count from the file's size, the report written once */
    struct stat st;
    size_t size = argc > 4 ? (size_t)atol(argv[4]) : 0;
    int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (argc < 5 || stat(argv[2], &st) != 0 || out < 0 || size > sizeof buf || put(out, buf, size) != 0) return 1;
    close(out);
    return 0;
  }
  int locking = strcmp(argv[1], "lockedsave") == 0, saving = locking || strcmp(argv[1], "save") == 0;
  if (saving && (argc < 6 || floor_prepare(&saved, argv[4], atoll(argv[5])) != 0)) return 2;
  /* A tty by its path, or a descriptor number inherited (a socket). */
  int fd = argv[2][0] >= '0' && argv[2][0] <= '9' ? atoi(argv[2]) : open(argv[2], O_RDWR | O_NOCTTY);
  struct termios t;
  if (fd < 0) return 1;
  if (tcgetattr(fd, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
  }
  size_t size = 0;
  if (argc > 3) {
    int f = open(argv[3], O_RDONLY);
    ssize_t n;
    while (f >= 0 && size < sizeof buf && (n = read(f, buf + size, sizeof buf - size)) > 0) size += (size_t)n;
  }
  if (put(fd, "+", 1) != 0) return 1;
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) continue;
    if (strcmp(argv[1], "idle") == 0) return 0;
    char c;
    if (read(fd, &c, 1) != 1) return 0;
    if (saving && saving++ > 1) return 0; /* the key after the goodbye */
    if (saving && (locking ? floor_locked_save(&saved) : floor_save(&saved)) != 0) return 1;
    if (put(fd, size ? buf : &c, size ? size : 1) != 0) return 0;
  }
}
"""


def build_floor(tmp):
    """The minimal program, compiled here from FLOOR_SOURCE."""
    source, program = tmp / "floor.c", tmp / "floor"
    source.write_text(FLOOR_SOURCE)
    made = subprocess.run(["cc", "-O2", "-I", str(ROOT / "tests" / "bench"), "-o", str(program), str(source)],
                          capture_output=True, text=True)
    if made.returncode != 0:
        raise Failure("the minimal program did not build: " + made.stderr.strip())
    return program


# -- the door directory --------------------------------------------------------------------

def prepare_door(path, art=None):
    """A door directory as tools/setup-demo.sh makes it, with a round large enough that
    the caller never runs out of tickets, and optionally a display file of our own as the
    title screen."""
    subprocess.run([str(ROOT / "tools" / "setup-demo.sh"), "--reset", str(path)], check=True,
                   stdout=subprocess.DEVNULL)
    cfg = ["1000000", "100000", "bulletin.ans", "bulletin.asc", "12-31-2099", "100", "3",
           "A 33.6k external modem", "  boxed, with its cable", "", "A year of extra BBS time",
           "  on the house", "", "The sysop's spare keyboard", "", ""]
    (path / "sysop.cfg").write_bytes(harness.crlf(cfg))
    (path / "tickleft.dat").write_bytes(b"1000000\r\n")
    (path / "door.sys").write_bytes(harness.crlf(harness.door_sys_lines(name="BENCH CALLER", minutes_left=60)))
    (path / "raffle.cfg").write_bytes(harness.crlf(["door.sys", "Bench BBS", "Bench", "Sysop"]))
    if art is not None:
        (path / "main.ans").write_bytes(art)


def animated_art(size):
    """An ANSI file of `size` bytes that moves the cursor (so it is sent in one piece):
    colour changes, cursor moves without counts, block characters, 80-byte lines."""
    first = b"\x1b[0m\x1b[2J" + ART_BEGIN + b"\r\n"
    last = b"\x1b[0m" + ART_END + b"\r\n"
    lines = [first]
    used = len(first) + len(last)
    n = 0
    while True:
        body = b"\x1b[1;%dm\x1b[C%s\x1b[A\x1b[B\x1b[%dm%s" % (
            31 + n % 7, bytes([0xB0 + n % 3]) * 20, 40 + n % 8, b"raffle " * 5)
        line = body[:78] + b"\r\n"
        if used + len(line) > size:
            break
        lines.append(line)
        used += len(line)
        n += 1
    pad = size - used
    if pad >= 2:
        lines.append(b"." * (pad - 2) + b"\r\n")
    lines.append(last)
    data = b"".join(lines)
    return data + b" " * (size - len(data))


# -- one door run over a pty ----------------------------------------------------------------

class RawLine:
    """The caller's side of a program on a pseudo-terminal, read raw: the bytes with their
    arrival times (`line_master`, and `console_master` read and thrown away)."""

    what = "the program"

    def start_raw(self):
        self.data = bytearray()
        self.chunks = []  # (arrival time, offset of the chunk's first byte)
        self.status = None
        self.peak_kib = 0
        self.spawned = time.perf_counter()
        self.watch_read = None

    def pump(self, timeout):
        """Reads what came within `timeout` seconds; True when the caller got bytes."""
        fds = [fd for fd in (self.line_master, self.console_master) if fd is not None]
        if not fds:
            time.sleep(timeout)
            return False
        got = False
        ready, _, _ = select.select(fds, [], [], timeout)
        now = time.perf_counter()
        for fd in ready:
            try:
                chunk = os.read(fd, 1 << 16)
            except OSError:
                chunk = b""
            if fd == self.line_master:
                if chunk:
                    self.chunks.append((now, len(self.data)))
                    self.data += chunk
                    # The door asks the terminal's character set once: answered as a
                    # CP437 terminal answers (the two-byte test character, two columns).
                    if self.data.find(b"\x1b[6n", max(0, len(self.data) - len(chunk) - 3)) >= 0:
                        os.write(self.line_master, b"\x1b[1;3R")
                    got = True
                    continue
                self.line_master = None
            elif not chunk:
                self.console_master = None
            if not chunk:
                os.close(fd)
        return got

    def wait_bytes(self, needle, start=0, timeout=DEADLINE):
        """Waits until the caller has `needle` after offset `start`; the time the chunk
        that completed it arrived."""
        end = time.perf_counter() + timeout
        while True:
            at = self.data.find(needle, start)
            if at >= 0:
                return self.arrival(at + len(needle) - 1)
            if time.perf_counter() > end:
                raise Failure("no %r from %s within %.0f s (last bytes %r)"
                              % (needle, self.what, timeout, bytes(self.data[-60:])))
            if self.proc.poll() is not None and not self.pump(0):
                raise Failure("%s ended while waiting for %r (last bytes %r)" % (self.what, needle, bytes(self.data[-60:])))
            self.pump(0.2)

    def wait_quiet(self, quiet, timeout=DEADLINE):
        """Reads until the caller's side has been silent for `quiet` seconds."""
        end = time.perf_counter() + timeout
        while self.pump(quiet):
            if time.perf_counter() > end:
                raise Failure("%s never fell silent" % self.what)

    def first_byte(self):
        """Seconds from the spawn to the first byte on the caller's side, as the watcher
        stamped it (the program started with watch=True). Called before anything reads the
        caller's side: a byte read first would leave the watcher nothing to see."""
        if not select.select([self.watch_read], [], [], DEADLINE)[0]:
            raise Failure("%s's first byte was not stamped" % self.what)
        stamp = os.read(self.watch_read, 64)
        os.close(self.watch_read)
        self.watch_read = None
        self.watcher.wait()
        if not stamp:
            raise Failure("%s's first byte was not stamped" % self.what)
        return float(stamp) - self.spawned

    def arrival(self, offset):
        t = None
        for when, first in self.chunks:
            if first > offset:
                break
            t = when
        return t

    def first_reply(self, keys, timeout=DEADLINE):
        """Types `keys` and returns the seconds until the first byte of the answer."""
        before = len(self.data)
        sent = time.perf_counter()
        os.write(self.line_master, keys)
        end = sent + timeout
        while len(self.data) == before:
            if time.perf_counter() > end:
                raise Failure("no answer to %r" % keys)
            self.pump(0.5)
        return self.arrival(before) - sent

    def cpu_seconds(self):
        """CPU time of the program so far: the scheduler's nanoseconds, or clock ticks."""
        try:
            return int(Path("/proc/%d/schedstat" % self.proc.pid).read_text().split()[0]) / 1e9
        except (OSError, ValueError, IndexError):
            fields = Path("/proc/%d/stat" % self.proc.pid).read_text().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def note_peak(self):
        """Takes the program's high-water mark of resident memory (VmHWM, KiB). wait4's
        ru_maxrss would not do: it keeps the size of this Python process, which the child
        was before its exec."""
        try:
            for line in Path("/proc/%d/status" % self.proc.pid).read_text().splitlines():
                if line.startswith("VmHWM:"):
                    self.peak_kib = max(self.peak_kib, int(line.split()[1]))
        except OSError:
            pass
        return self.peak_kib

    def wait_exit(self, timeout=DEADLINE):
        """Waits for the program to end, reading meanwhile; its peak memory in KiB."""
        end = time.perf_counter() + timeout
        while self.proc.poll() is None:
            self.note_peak()
            if time.perf_counter() > end:
                raise Failure("%s did not end" % self.what)
            self.pump(0.005)
        self.status = self.proc.returncode
        return self.peak_kib



class spawn_stamped:
    """While it lasts, a program's spawn (subprocess.Popen) first notes the time in
    `run.spawned`: start-up is timed from the spawn itself, not from the test's set-up of
    the caller's screen and lines before it, for the door and the floor alike. With
    `watch`, the floor's "watch" is started first, polling the caller's side, to stamp the
    program's first byte as it arrives (run.first_byte())."""

    def __init__(self, run, watch=False):
        self.run, self.watch = run, watch

    def __enter__(self):
        self.real = subprocess.Popen
        real, run, watch = self.real, self.run, self.watch

        def popen(argv, *args, **kwargs):
            if watch:
                run.watch_read, wfd = os.pipe()
                run.watcher = real([str(FLOOR), "watch", str(run.line_master), str(wfd)],
                                   pass_fds=(run.line_master, wfd), stdin=subprocess.DEVNULL)
                os.close(wfd)
                if os.read(run.watch_read, 1) != b"+":
                    raise Failure("the watcher did not start")
            run.spawned = time.perf_counter()
            return real(argv, *args, **kwargs)

        subprocess.Popen = popen

    def __exit__(self, *exc):
        subprocess.Popen = self.real


def open_files_limit(pid):
    """The soft limit of descriptors that process `pid` runs with (/proc/<pid>/limits)."""
    for line in Path("/proc/%d/limits" % pid).read_text().splitlines():
        if line.startswith("Max open files"):
            return int(line.split()[3])
    raise Failure("no descriptor limit in /proc/%d/limits" % pid)


class DoorRun(RawLine, harness.Door):
    """The door started for one caller as the end-to-end tests start it."""

    what = "the door"

    def __init__(self, door_dir, cfg="raffle.cfg", console=True, fd_limit=None, watch=False):
        self.start_raw()
        with descriptor_limit(fd_limit), spawn_stamped(self, watch):
            super().__init__(door_dir, [RAFFLE, cfg], console=console)

    def hang_up(self):
        self.note_peak()
        super().hang_up()
        return self.wait_exit()


class SocketDoorRun(RawLine, socket_bbs.InheritedDoor):
    """The door started by the test BBS with the caller's telnet socket inherited."""

    what = "the door on a socket"

    def __init__(self, door_dir, bbs, console=True):
        self.start_raw()
        caller = bbs.connect()
        line = bbs.accept()
        socket_bbs.write_door32(harness.DoorDir(door_dir), comm_type=2, handle=line, name="BENCH CALLER",
                                minutes_left=60)
        with spawn_stamped(self):
            super().__init__(door_dir, [RAFFLE, "raffle.cfg"], line, caller, console=console)


class FloorRun(RawLine):
    """The minimal program on a pseudo-terminal set up as the door's line is (or, with
    `bbs`, on a socket that test BBS accepted): `mode` echo (each key sent back), send (the
    file `extra` sent for each key) or idle."""

    what = "the minimal program"

    def __init__(self, floor, mode, extra=None, bbs=None, fd_limit=None, watch=False):
        self.start_raw()
        self.console_master = None
        if bbs is None:
            self.line_master, slave = harness._pty(24)
            tty.setraw(slave)
            line = os.ttyname(slave)
        else:  # a socket the test BBS accepted, inherited as the door's is
            self.line_master, slave = bbs.connect(), bbs.accept()
            line = str(slave)
        argv = [str(floor), mode, line] + (list(map(str, extra)) if isinstance(extra, (list, tuple)) else
                                           [str(extra)] if extra else [])
        with descriptor_limit(fd_limit), spawn_stamped(self, watch):
            self.proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         start_new_session=True, pass_fds=(slave,) if bbs else ())
        self.slave = slave

    def up(self):
        """Waits for the program's first byte; the seconds from its spawn."""
        return self.wait_bytes(b"+") - self.spawned

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for fd in (self.line_master, self.slave):
            if fd is not None:
                os.close(fd)
        self.line_master = self.slave = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class descriptor_limit:
    """RLIMIT_NOFILE at `limit` (soft and hard) for the programs started meanwhile, as a
    system that allows that many gives them; None leaves it alone."""

    def __init__(self, limit):
        self.limit = limit

    def __enter__(self):
        self.saved = resource.getrlimit(resource.RLIMIT_NOFILE)
        if self.limit is not None:
            try:
                resource.setrlimit(resource.RLIMIT_NOFILE, (self.limit, max(self.limit, self.saved[1])))
            except (ValueError, OSError) as e:
                raise Failure("cannot set the descriptor limit to %d: %s" % (self.limit, e))

    def __exit__(self, *exc):
        resource.setrlimit(resource.RLIMIT_NOFILE, self.saved)


# -- the measurements -------------------------------------------------------------------

def choose_colour(door):
    door.wait_bytes(PROMPT_COLOUR)
    return door.first_reply(b"C")


def measure_startup(tmp):
    """Seconds from the spawn of the door to the first byte the caller receives, each run
    followed by one of the minimal program's."""
    d = tmp / "startup"
    d.mkdir()
    prepare_door(d)
    times, peaks, floor = [], [], []
    for _ in range(STARTUP_RUNS):
        with DoorRun(d, watch=True) as door:
            times.append(door.first_byte())
            door.wait_bytes(PROMPT_COLOUR)
            peaks.append(door.hang_up())
        with FloorRun(FLOOR, "echo", watch=True) as minimal:
            floor.append(minimal.first_byte())
            minimal.up()
    return times, peaks, floor


def measure_limits(tmp):
    """Start-up to the first byte with the descriptor limit at each of FD_LIMITS, each door
    run followed by one of the minimal program's under the same limit: {limit: (door, floor)}."""
    d = tmp / "limits"
    d.mkdir()
    prepare_door(d)
    got = {}
    # A limit above what this machine lets a process raise its own to is measured at that most.
    most = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    for limit in sorted({min(limit, most) if most != resource.RLIM_INFINITY else limit for limit in FD_LIMITS}):
        times, floor = [], []
        for _ in range(LIMIT_RUNS):
            with DoorRun(d, fd_limit=limit, watch=True) as door:
                times.append(door.first_byte())
                door.wait_bytes(PROMPT_COLOUR)
                ran = open_files_limit(door.proc.pid)
                door.hang_up()
            with FloorRun(FLOOR, "echo", fd_limit=limit, watch=True) as minimal:
                floor.append(minimal.first_byte())
                minimal.up()
                ran = (ran, open_files_limit(minimal.proc.pid))
            if ran != (limit, limit):
                raise Failure("the door and the floor ran with descriptor limits %s, not %d" % (ran, limit))
        got[limit] = (times, floor)
    return got


def write_calls(pid):
    """The write calls a process made so far (/proc/<pid>/io syscw)."""
    for line in Path("/proc/%d/io" % pid).read_text().splitlines():
        if line.startswith("syscw:"):
            return int(line.split()[1])
    raise Failure("no syscw in /proc/%d/io" % pid)


def redraw_run(door, sent_file, floor_send, samples, floor_samples, writes):
    """T pressed REDRAW_KEYS times at the menu: every redraw back to colour timed from the
    key to its last byte, and after it the same bytes sent for a key by the minimal
    program; the door's write calls per redraw."""
    for i in range(REDRAW_KEYS):
        mark = len(door.data)
        calls = write_calls(door.proc.pid)
        sent = time.perf_counter()
        os.write(door.line_master, b"T")
        end = time.perf_counter() + DEADLINE
        while not MENU_END.search(door.data, mark):
            if time.perf_counter() > end:
                raise Failure("no menu redraw after T (last bytes %r)" % bytes(door.data[-60:]))
            door.pump(0.2)
        found = MENU_END.search(door.data, mark)
        last = door.arrival(found.end() - 1)
        door.wait_quiet(0.02)
        writes.append(write_calls(door.proc.pid) - calls)
        if i % 2 == 1:  # back in colour: main1.ans
            samples.append(last - sent)
            if not sent_file.exists():
                sent_file.write_bytes(bytes(door.data[mark:found.end()]))
            floor_samples.append(floor_send(sent_file))


class LaterFloor:
    """The minimal program sending a file for a key, started at its first use (once the
    door's bytes are known)."""

    def __init__(self, bbs=None):
        self.bbs = bbs
        self.run = None

    def send(self, path):
        """The key to the last byte of `path`, which the program sends in one write."""
        if self.run is None:
            self.run = FloorRun(FLOOR, "send", path, bbs=self.bbs)
            self.run.up()
        size = path.stat().st_size
        mark = len(self.run.data)
        sent = time.perf_counter()
        os.write(self.run.line_master, b"T")
        end = time.perf_counter() + DEADLINE
        while len(self.run.data) < mark + size:
            if time.perf_counter() > end:
                raise Failure("the minimal program sent %d of %d bytes" % (len(self.run.data) - mark, size))
            self.run.pump(0.2)
        return self.run.arrival(mark + size - 1) - sent

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.run is not None:
            self.run.close()


def measure_redraw(tmp):
    """The menu redraw over the pty and over the telnet socket: {over: (door, floor, writes)}."""
    got = {}
    d = tmp / "redraw"
    d.mkdir()
    prepare_door(d)
    samples, floor_samples, writes = [], [], []
    for _ in range(REDRAW_RUNS):
        with DoorRun(d, console=False) as door, LaterFloor() as floor:
            enter_menu(door)
            redraw_run(door, d / "redraw.bin", floor.send, samples, floor_samples, writes)
            door.hang_up()
    got[""] = (samples, floor_samples, writes)
    s = tmp / "redraw-socket"
    s.mkdir()
    prepare_door(s)
    (s / "raffle.cfg").write_bytes(harness.crlf(["door32.sys", "Bench BBS", "Bench", "Sysop"]))
    samples, floor_samples, writes = [], [], []
    with socket_bbs.TestBbs() as bbs:
        for _ in range(REDRAW_RUNS):
            with SocketDoorRun(s, bbs, console=False) as door, LaterFloor(bbs) as floor:
                enter_menu(door)
                redraw_run(door, s / "redraw.bin", floor.send, samples, floor_samples, writes)
    got[" over a telnet socket"] = (samples, floor_samples, writes)
    return got


def title_run(d, art):
    """One door run through the title: the seconds from the colour key to the last byte
    and from the first byte to the last, the bytes sent, the peak memory."""
    with DoorRun(d) as door:
        door.wait_bytes(PROMPT_COLOUR)
        start = len(door.data)
        sent = time.perf_counter()
        os.write(door.line_master, b"C")
        first = door.wait_bytes(ART_BEGIN, start)
        begin_at = door.data.find(b"\x1b[0m\x1b[2J" + HOME + ART_BEGIN, start)
        last = door.wait_bytes(ART_END + b"\0", start)
        end_at = door.data.find(ART_END + b"\0", start) + len(ART_END) + 1
        # Sent in one piece: the lines joined without their ends, the erase followed by a
        # cursor-home, then a 0.
        expected = len(art) - 2 * art.count(b"\r\n") + len(HOME) + 1
        if end_at - begin_at != expected:
            raise Failure("the title came as %d bytes, not %d" % (end_at - begin_at, expected))
        sent_bytes = bytes(door.data[begin_at:end_at])
        door.wait_bytes(PRESS_ENTER, start)
        return last - sent, last - first, sent_bytes, door.hang_up()


def floor_send_run(sent_file):
    """The minimal program sending the file for a key: seconds from the key to its end."""
    with FloorRun(FLOOR, "send", sent_file) as minimal:
        minimal.up()
        start = len(minimal.data)
        sent = time.perf_counter()
        os.write(minimal.line_master, b"C")
        return minimal.wait_bytes(ART_END + b"\0", start) - sent


def cat_run(sent_file, size):
    """cat writing the file to a pseudo-terminal set up as the door's line: seconds from
    the first byte to the last."""
    master, slave = harness._pty(24)
    tty.setraw(slave)
    try:
        cat = subprocess.Popen(["cat", str(sent_file)], stdout=slave, stdin=subprocess.DEVNULL)
        got, first = 0, None
        end = time.perf_counter() + DEADLINE
        while got < size:
            if time.perf_counter() > end:
                raise Failure("cat sent %d of %d bytes" % (got, size))
            if select.select([master], [], [], 0.5)[0]:
                got += len(os.read(master, 1 << 16))
                first = first or time.perf_counter()
        cat.wait()
        return time.perf_counter() - first
    finally:
        os.close(master)
        os.close(slave)


def measure_title(tmp):
    """The 200 KB animated title screen: from the colour key to its last byte, and from
    its first byte to its last. Each door run is followed by the floors, fed the very
    bytes the door sent: the minimal program sending them for a key, and cat."""
    d = tmp / "title"
    d.mkdir()
    art = animated_art(ART_BYTES)
    prepare_door(d, art)
    sent_file = d / "sent.bin"
    totals, spans, rates, peaks, floor_totals, cat_spans = [], [], [], [], [], []
    for _ in range(TITLE_RUNS):
        total, span, sent_bytes, peak = title_run(d, art)
        totals.append(total)
        spans.append(span)
        rates.append(len(sent_bytes) / max(span, 1e-6))
        peaks.append(peak)
        sent_file.write_bytes(sent_bytes)
        floor_totals.append(floor_send_run(sent_file))
        cat_spans.append(cat_run(sent_file, len(sent_bytes)))
    return totals, spans, rates, peaks, floor_totals, cat_spans


class Keys:
    """The key latencies of visits: the door's and, key for key, the floor's."""

    def __init__(self):
        self.menu, self.enter, self.floor_menu, self.chat, self.floor_chat = [], [], [], [], []


def enter_menu(door):
    """From the colour question to the main menu, drawn and quiet."""
    choose_colour(door)
    door.wait_bytes(PRESS_ENTER)
    mark = len(door.data)
    door.first_reply(b"\r")
    door.wait_bytes(b"\x1b[", mark)
    door.wait_quiet(0.3)


def timed_keys(door, minimal, keys):
    """G and Enter at the menu, letters in the sysop's chat, then Q and the goodbye screen;
    after each of the door's keys one of the minimal program's at the same pace (so under
    the same load). The door's peak memory."""
    for _ in range(MENU_KEYS):
        mark = len(door.data)
        keys.menu.append(door.first_reply(b"G"))
        door.wait_bytes(PRESS_ENTER, mark)
        door.wait_quiet(0.02)
        keys.floor_menu.append(floor_echo(minimal, b"g", 0.02))
        keys.enter.append(door.first_reply(b"\r"))
        door.wait_quiet(0.02)
        keys.floor_menu.append(floor_echo(minimal, b"e", 0.02))

    door.note_peak()
    mark = len(door.data)
    door.sysop_types(F10)
    door.wait_bytes(b"CHAT active", mark)
    door.wait_quiet(0.05)
    word = b"raffle"
    for i in range(CHAT_KEYS):
        key = word[i % len(word):i % len(word) + 1]
        mark = len(door.data)
        keys.chat.append(door.first_reply(key))
        door.wait_bytes(key, mark)
        door.wait_quiet(0.003)
        keys.floor_chat.append(floor_echo(minimal, key, 0.003))
        if i % len(word) == len(word) - 1:
            os.write(door.line_master, b" " if i % 30 != 29 else b"\r")
            door.wait_quiet(0.01)
    mark = len(door.data)
    door.sysop_types(ESC)
    door.wait_bytes(b"CHAT ended", mark)
    door.wait_bytes(PRESS_ENTER, mark)  # the chat's end waits for a key
    door.note_peak()
    mark = len(door.data)
    os.write(door.line_master, b"\r")
    door.wait_bytes(b"G L V H T Q)", mark)  # the menu given back
    door.wait_quiet(0.2)

    mark = len(door.data)
    os.write(door.line_master, b"Q")
    door.wait_bytes(PRESS_ENTER, mark)
    door.note_peak()
    os.write(door.line_master, b"\r")
    peak = door.wait_exit()
    if door.status != 0:
        raise Failure("the door ended with %s" % door.status)
    return peak


def measure_visit(tmp):
    """Whole visits over a pseudo-terminal: idle CPU at the menu beside the floor idling,
    then the timed keys."""
    d = tmp / "visit"
    d.mkdir()
    prepare_door(d)
    idle, floor_idle, keys, peaks = [], [], Keys(), []
    keys.floor_peaks = []
    for _ in range(VISIT_RUNS):
        with DoorRun(d) as door, FloorRun(FLOOR, "echo") as minimal:
            minimal.up()
            enter_menu(door)
            # The floor idles beside the door, over the same seconds.
            with FloorRun(FLOOR, "idle") as sleeper:
                sleeper.up()
                cpu, floor_cpu, wall = door.cpu_seconds(), sleeper.cpu_seconds(), time.perf_counter()
                while time.perf_counter() - wall < IDLE_SECONDS:
                    door.pump(0.5)
                elapsed = time.perf_counter() - wall
                idle.append((door.cpu_seconds() - cpu) / elapsed)
                floor_idle.append((sleeper.cpu_seconds() - floor_cpu) / elapsed)
            door.note_peak()
            peaks.append(timed_keys(door, minimal, keys))
            keys.floor_peaks.append(minimal.note_peak())
    return idle, floor_idle, keys, peaks


def measure_socket_visit(tmp):
    """Whole visits over a telnet socket the test BBS accepted and the door inherited
    (DOOR32.SYS comm type 2); the floor echoes on a socket of its own, inherited the same way."""
    d = tmp / "socket"
    d.mkdir()
    prepare_door(d)
    (d / "raffle.cfg").write_bytes(harness.crlf(["door32.sys", "Bench BBS", "Bench", "Sysop"]))
    keys, peaks = Keys(), []
    with socket_bbs.TestBbs() as bbs:
        for _ in range(VISIT_RUNS):
            with SocketDoorRun(d, bbs) as door, FloorRun(FLOOR, "echo", bbs=bbs) as minimal:
                minimal.up()
                enter_menu(door)
                peaks.append(timed_keys(door, minimal, keys))
    return keys, peaks


def floor_echo(minimal, key, quiet):
    """The minimal program's answer to `key`, in seconds; then `quiet` seconds of quiet."""
    mark = len(minimal.data)
    took = minimal.first_reply(key)
    minimal.wait_bytes(key, mark)
    minimal.wait_quiet(quiet)
    return took


def pump_all(runs, timeout):
    """Reads what any of `runs` sent within `timeout` seconds."""
    fds = {r.line_master: r for r in runs if r.line_master is not None}
    if not fds:
        time.sleep(timeout)
        return
    for fd in select.select(list(fds), [], [], timeout)[0]:
        fds[fd].pump(0)


def wait_all(runs, condition, what):
    """Reads until `condition(run)` holds for every run."""
    end = time.perf_counter() + DEADLINE * 3
    while True:
        pending = [r for r in runs if not condition(r)]
        if not pending:
            return
        if time.perf_counter() > end:
            raise Failure("%d of %d doors never showed %s (one's last bytes %r)"
                          % (len(pending), len(runs), what, bytes(pending[0].data[-60:])))
        pump_all(runs, 0.05)


def after(needle, since):
    """A condition: the run has received `needle` after its offset in `since`."""
    return lambda r: r.data.find(needle, since[r]) >= 0


def sold_blocks(d, visits, left_at_start):
    """Checks the round's files against the visits saved since it started: sold.dat holds
    each visit's tickets together and once, and nothing else; tickleft.dat is the start
    less its lines; players.dat holds each caller once with those tickets."""
    sold_data = (d / "sold.dat").read_bytes()
    sold = re.findall(rb'"(SAVER \d\d)","([A-Y]{4}\d+)"\r\n', sold_data)
    if b"".join(b'"%s","%s"\r\n' % t for t in sold) != sold_data:
        raise Failure("sold.dat holds a line that is not a whole ticket")
    for name, codes in visits:
        block = [(name.encode(), c) for c in codes]  # codes as bytes
        found = sum(1 for i in range(len(sold) - len(block) + 1) if sold[i:i + len(block)] == block)
        if found != 1:
            raise Failure("%s's %d tickets are in sold.dat %d times" % (name, len(codes), found))
    taken = sum(len(codes) for _, codes in visits)
    if len(sold) != taken:
        raise Failure("sold.dat holds %d tickets, the callers took %d" % (len(sold), taken))
    left = (d / "tickleft.dat").read_bytes()
    if left != b"%d\r\n" % (left_at_start - taken):
        raise Failure("tickleft.dat holds %r after %d tickets from %d" % (left, taken, left_at_start))
    held = players((d / "players.dat").read_bytes())
    if held != {name: (TODAY, len(codes), 1) for name, codes in visits}:
        raise Failure("players.dat does not hold each caller once with the tickets taken")


def measure_saves(tmp):
    """SAVE_NODES doors at once, SAVE_VISITS visits each (a draw after the first, a reset
    after the second): every caller takes a few tickets, then all press Q together. The
    seconds from each Q to its whole goodbye screen; the round's files are checked after
    every visit."""
    d = tmp / "nodes"
    d.mkdir()
    prepare_door(d)
    rng = random.Random(16)
    saves, floor = [], []
    goodbye = tmp / "goodbye.bin"
    for visit in range(SAVE_VISITS):
        if visit == 1:
            run_drawdesk(d, b"1\ny\ny\n\n5\n", b"Prize winners have been picked")
        if visit == 2:
            run_drawdesk(d, b"4\n\n5\n", b"")
            if (d / "sold.dat").read_bytes() or (d / "players.dat").read_bytes():
                raise Failure("the reset left tickets or players")
            (d / "tickleft.dat").write_bytes(b"1000000\r\n")  # the sysop's next round
        left_at_start = int((d / "tickleft.dat").read_bytes())
        runs = []
        try:
            for node in range(1, SAVE_NODES + 1):
                name = "SAVER %02d" % (node % 100)
                node_dir = d / ("node%d" % node)
                node_dir.mkdir(exist_ok=True)
                (node_dir / "door.sys").write_bytes(
                    harness.crlf(harness.door_sys_lines(name=name, node=node, minutes_left=60)))
                (node_dir / "raffle.cfg").write_bytes(
                    harness.crlf([str(node_dir / "door.sys"), "Bench BBS", "Bench", "Sysop"]))
                run = DoorRun(d, cfg=node_dir / "raffle.cfg", console=False)
                run.name, run.codes, run.tickets = name, [], rng.randint(1, 3)
                runs.append(run)
            since = {r: 0 for r in runs}
            wait_all(runs, after(PROMPT_COLOUR, since), "the colour question")
            for step, key in ((PRESS_ENTER, b"C"), (b"[22;1f", b"\r")):
                since = {r: len(r.data) for r in runs}
                for r in runs:
                    os.write(r.line_master, key)
                wait_all(runs, after(step, since), repr(step))
            for n in range(3):
                taking = [r for r in runs if r.tickets > n]
                since = {r: len(r.data) for r in taking}
                for r in taking:
                    os.write(r.line_master, b"G")
                wait_all(taking, after(PRESS_ENTER, since), "a ticket")
                for r in taking:
                    code = TICKET_CODE.search(r.data, since[r])
                    if code is None:
                        raise Failure("no ticket code in %r" % bytes(r.data[since[r]:since[r] + 200]))
                    r.codes.append(code.group(1))
                since = {r: len(r.data) for r in taking}
                for r in taking:
                    os.write(r.line_master, b"\r")
                wait_all(taking, after(b"[22;1f", since), "the menu back")
            since = {r: len(r.data) for r in runs}
            pressed = {}
            for r in runs:  # all together: the saves meet at the round's lock
                pressed[r] = time.perf_counter()
                os.write(r.line_master, b"Q")
            wait_all(runs, lambda r: r.data.find(PRESS_ENTER, r.data.find(GOODBYE, since[r]) + 1) >
                     r.data.find(GOODBYE, since[r]) >= 0, "the goodbye screen")
            for r in runs:
                end = r.data.find(PRESS_ENTER, r.data.find(GOODBYE, since[r]))
                saves.append(r.arrival(end + len(PRESS_ENTER) - 1) - pressed[r])
                if not goodbye.exists():
                    goodbye.write_bytes(bytes(r.data[since[r]:end + len(PRESS_ENTER)]))
                os.write(r.line_master, b"\r")
            for r in runs:
                r.wait_exit()
                if r.status != 0:
                    raise Failure("a door ended with %s" % r.status)
        finally:
            for r in runs:
                r.close()
        sold_blocks(d, [(r.name, r.codes) for r in runs], left_at_start)
        floor += floor_saves(tmp, goodbye)
    return saves, floor


def floor_saves(tmp, goodbye):
    """The floor of SAVE_NODES doors saving at once: as many minimal programs, each on a
    pseudo-terminal set up as a door's line, all sent Q at the same moment; each makes the
    least a save needs under raffle.lck (its record in place, a line appended, two syncs)
    and sends the door's goodbye bytes. The seconds from each Q to the last of them."""
    f = tmp / "nodes-floor"
    if not f.exists():
        f.mkdir()
        (f / "players.dat").write_bytes(b"".join(("SAVER %02d" % n).encode().ljust(40) + TODAY.encode() + bytes(12)
                                                 for n in range(SAVE_NODES)))
        (f / "sold.dat").write_bytes(b"")
    size = goodbye.stat().st_size
    runs = []
    try:
        for n in range(SAVE_NODES):
            runs.append(FloorRun(FLOOR, "lockedsave", [goodbye, f, n]))
        for r in runs:
            r.up()
        since = {r: len(r.data) for r in runs}
        pressed = {}
        for r in runs:
            pressed[r] = time.perf_counter()
            os.write(r.line_master, b"Q")
        wait_all(runs, lambda r: len(r.data) >= since[r] + size, "the floor's goodbye bytes")
        return [r.arrival(since[r] + size - 1) - pressed[r] for r in runs]
    finally:
        for r in runs:
            r.close()


def measure_save(tmp, callers):
    """One door's save at Q with `callers` records in players.dat, the caller's in the
    middle: from Q (one ticket taken) to the last byte of the goodbye screen. Each visit is
    followed by the floor: the minimal program saving the least in the same directory (the
    caller's record in place, a line appended, two syncs) and sending the same bytes."""
    d = tmp / ("save%d" % callers)
    d.mkdir()
    prepare_door(d)
    middle = callers // 2
    record = lambda name: name.encode().ljust(40) + TODAY.encode() + bytes(12)
    mine = record("BENCH CALLER")
    with open(d / "players.dat", "wb") as f:
        for n in range(callers):
            f.write(mine if n == middle else record("CALLER %07d" % n))
    goodbye = d / "goodbye.bin"
    saves, floor = [], []
    for _ in range(SAVE_ONE_RUNS):
        with open(d / "players.dat", "r+b") as f:  # the caller as at the start, entries and tickets alike
            f.seek(middle * 62)
            f.write(mine)
        with DoorRun(d, console=False) as door:
            enter_menu(door)
            mark = len(door.data)
            os.write(door.line_master, b"G")
            door.wait_bytes(PRESS_ENTER, mark)
            mark = len(door.data)
            os.write(door.line_master, b"\r")
            door.wait_bytes(b"[22;1f", mark)
            door.wait_quiet(0.05)
            mark = len(door.data)
            pressed = time.perf_counter()
            os.write(door.line_master, b"Q")
            door.wait_bytes(GOODBYE, mark)
            end = door.data.find(PRESS_ENTER, door.data.find(GOODBYE, mark)) + len(PRESS_ENTER)
            last = door.wait_bytes(PRESS_ENTER, door.data.find(GOODBYE, mark))
            saves.append(last - pressed)
            if not goodbye.exists():
                goodbye.write_bytes(bytes(door.data[mark:end]))
            os.write(door.line_master, b"\r")
            door.wait_exit()
            if door.status != 0:
                raise Failure("the door ended with %s" % door.status)
        held = players((d / "players.dat").read_bytes()[middle * 62:(middle + 1) * 62])
        if held.get("BENCH CALLER", (None, 0))[1] != 1:
            raise Failure("the caller's record holds %s after one ticket" % held)
        with FloorRun(FLOOR, "save", [goodbye, d, middle]) as minimal:
            minimal.up()
            mark = len(minimal.data)
            pressed = time.perf_counter()
            os.write(minimal.line_master, b"Q")
            size = goodbye.stat().st_size
            while len(minimal.data) < mark + size:
                if time.perf_counter() - pressed > DEADLINE:
                    raise Failure("the minimal program sent %d of %d bytes" % (len(minimal.data) - mark, size))
                minimal.pump(0.2)
            floor.append(minimal.arrival(mark + size - 1) - pressed)
    shutil.rmtree(d)
    return saves, floor


def run_drawdesk(d, script, expect):
    env = dict(os.environ, LINTEL_CLOCK_START=harness.CLOCK)
    env.pop("LINTEL_CONSOLE", None)
    proc = subprocess.run([str(DRAWDESK)], input=script, cwd=d, env=env, capture_output=True, timeout=60)
    if proc.returncode != 0 or expect not in proc.stdout:
        raise Failure("drawdesk: %s %s" % (proc.stdout[-200:], proc.stderr.decode(errors="replace")))


def measure_status(tmp):
    """raffle STATUS over players.dat, each run followed by the floor's: the size of the
    same players.dat (the report counts its records by it) and a file of the report's size
    written once (no sync, no rename)."""
    d = tmp / "status"
    d.mkdir()
    prepare_door(d)
    record = b"SOME CALLER".ljust(40) + b"06-14-2031" + bytes(12)
    (d / "players.dat").write_bytes(record * STATUS_PLAYERS)
    env = {k: v for k, v in os.environ.items() if k not in ("LINTEL_CONSOLE", "LINTEL_CLOCK_START")}
    times, floor = [], []
    for _ in range(STATUS_RUNS):
        (d / "status.txt").unlink(missing_ok=True)
        times.append(run_timed([RAFFLE, "STATUS"], d, env))
        report = (d / "status.txt").read_bytes()
        if b"PLAYERS:  %d " % STATUS_PLAYERS not in report:
            raise Failure("status.txt does not count %d players" % STATUS_PLAYERS)
        floor.append(run_timed([FLOOR, "report", d / "players.dat", d / "floor-status.txt", len(report)], d, env))
    return times, floor


def run_timed(argv, cwd, env):
    """Seconds from the start of a program to its exit, taken by bench_round_save's small
    runner (a fork from this large process would add its own cost to both sides)."""
    proc = subprocess.run([str(BUILD / "bin" / "bench_round_save"), "run", *map(str, argv)], cwd=cwd, env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
    fields = proc.stderr.decode(errors="replace").strip().split("\n")[-1].split()
    if proc.returncode != 0 or len(fields) != 4 or fields[0] != "run" or fields[3] != "0":
        raise Failure("%s failed: %s" % (Path(str(argv[0])).name, proc.stderr.decode(errors="replace")[-300:]))
    return float(fields[1]) / 1e3


def percentile(values, p):
    """Nearest rank: the smallest value that at least p % of the values do not exceed."""
    ordered = sorted(values)
    return ordered[max(0, math.ceil(p / 100.0 * len(ordered)) - 1)]


def machine():
    model = "unknown CPU"
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
    mem_kib = 0
    for line in Path("/proc/meminfo").read_text().splitlines():
        if line.startswith("MemTotal:"):
            mem_kib = int(line.split()[1])
    return "%d cores (nproc), %s, %.1f GiB memory" % (os.cpu_count(), model, mem_kib / 1024 / 1024)


def main():
    global FLOOR
    for program in (RAFFLE, DRAWDESK):
        if not program.is_file():
            sys.exit("no %s: build first (scripts/build.sh build)" % program)
    rows = []  # (measure, figure, floor, ratio, target, met: True, False or None, load)

    def add(name, figure, target="", met=None, floor=None, ratio=None):
        rows.append((name, figure, floor or "", "" if ratio is None else "%.1fx" % ratio, target, met, load_now()))

    def pair(name, door, floor, target="", met=None, unit=ms_pair):
        """A row of a figure and its floor, measured in turn: the median and 99th percentile
        of both and both ratios; `met(p50 ratio, p99 ratio, door p50, door p99)`."""
        d50, d99, f50, f99 = statistics.median(door), percentile(door, 99), statistics.median(floor), percentile(floor, 99)
        r50, r99 = d50 / f50, d99 / f99
        rows.append(("%s: median / p99 of %d" % (name, len(door)), unit(d50, d99), unit(f50, f99),
                     "%.1fx / %.1fx" % (r50, r99), target, None if met is None else met(r50, r99, d50, d99),
                     load_now()))

    def latency(name, samples, floor_samples):
        """A key latency row: the median within 4 times the floor's, the 99th percentile under 5 ms."""
        pair("%s, %d keys" % (name, len(samples)), samples, floor_samples, "median <= 4x floor, p99 < 5 ms",
             lambda r50, r99, d50, d99: r50 <= 4 and d99 < 0.005)

    only = [w for w in os.environ.get("BENCH_ONLY", "").split(",") if w]

    def key_rows(keys, over):
        latency("key-to-echo%s, sysop chat (caller's key echoed)" % over, keys.chat, keys.floor_chat)
        latency("key-to-response%s, menu key G (ticket shown)" % over, keys.menu, keys.floor_menu)
        latency("key-to-response%s, Enter at the ticket's prompt" % over, keys.enter, keys.floor_menu)

    def attempt(what, fn):
        if only and not any(w in what for w in only):
            return None
        try:
            return fn()
        except Failure as e:
            rows.append((what, "not measured: %s" % e, "", "", "", False, load_now()))
            return None

    within = lambda most: (lambda r50, r99, d50, d99: r50 <= most)
    with tempfile.TemporaryDirectory() as tmp_name:
        tmp = Path(tmp_name)
        try:
            FLOOR = build_floor(tmp)
        except Failure as e:
            rows.append(("the minimal program", "not built: %s" % e, "", "", "", False, load_now()))
        if FLOOR is None:
            return print_table(rows)
        peaks, floor_peaks = [], []
        got = attempt("door start-up to the first byte", lambda: measure_startup(tmp))
        if got:
            times, p, floor = got
            peaks += p
            pair("door start-up, spawn to the first byte on the caller's line", times, floor,
                 "median <= 3x floor", within(3))
        got = attempt("door start-up at descriptor limits", lambda: measure_limits(tmp))
        if got:
            for limit, (times, floor) in got.items():
                capped = "" if limit in FD_LIMITS else " (the most this machine allows)"
                pair("door start-up, spawn to the first byte, descriptor limit %d%s" % (limit, capped), times, floor,
                     "median <= 3x floor", within(3))
        got = attempt("200 KB animated title screen", lambda: measure_title(tmp))
        if got:
            totals, spans, rates, p, floor_totals, cat_spans = got
            peaks += p
            pair("200 KB animated title: colour key to its last byte", totals, floor_totals, "median <= 3x floor",
                 within(3))
            pair("200 KB animated title: first byte to last (floor: cat)", spans, cat_spans, "median <= 3x floor",
                 within(3))
            add("200 KB animated title: rate, first byte to last", "%.1f MB/s" % (statistics.median(rates) / 1e6))
        got = attempt("visit", lambda: measure_visit(tmp))
        if got:
            idle, floor_idle, keys, p = got
            peaks += p
            floor_peaks += keys.floor_peaks
            door, least = statistics.median(idle), statistics.median(floor_idle)
            add("idle door at the menu, %d s: median / largest of %d" % (IDLE_SECONDS, len(idle)),
                "%.4f / %.4f %% of a core" % (door * 100, max(idle) * 100), "median <= 0.02 %", door <= 0.0002,
                "%.4f / %.4f %%" % (least * 100, max(floor_idle) * 100), door / least if least > 0 else None)
            key_rows(keys, "")
        got = attempt("visit over a telnet socket", lambda: measure_socket_visit(tmp))
        if got:
            keys, p = got
            peaks += p
            key_rows(keys, " over a telnet socket")
        got = attempt("menu redraw", lambda: measure_redraw(tmp))
        if got:
            for over, (samples, floor_samples, writes) in got.items():
                pair("menu redraw%s: key T to the last byte of the redraw, %d redraws" % (over, len(samples)),
                     samples, floor_samples, "median <= 2x floor, p99 <= 3x floor",
                     lambda r50, r99, d50, d99: r50 <= 2 and r99 <= 3)
                add("menu redraw%s: write calls per redraw (largest of %d)" % (over, len(writes)),
                    "%d" % max(writes), "1", max(writes) == 1)
        if peaks:
            most = max(peaks) / 1024
            floor_most = max(floor_peaks) / 1024 if floor_peaks else None
            add("peak memory of a visit (VmHWM, largest of %d door runs; floor: the minimal program's)" % len(peaks),
                "%.1f MB" % most, "< 8 MB", max(peaks) < 8 * 1024,
                "%.1f MB" % floor_most if floor_most else None, most / floor_most if floor_most else None)
        for callers in SAVE_CALLERS:
            got = attempt("save at Q, %d callers" % callers, lambda: measure_save(tmp, callers))
            if got:
                pair("save at Q, one door, %d callers in players.dat, the caller's in the middle: Q to the last "
                     "byte of the goodbye screen (floor: the minimal program saving the least, then sending those "
                     "bytes)" % callers, got[0], got[1], "median <= 1.5x floor", within(1.5))
        got = attempt("%d doors saving at once" % SAVE_NODES, lambda: measure_saves(tmp))
        if got:
            saves, floor = got
            pair("%d doors saving at once, Q to the last byte of the goodbye screen (floor: as many minimal "
                 "programs, each saving the least under raffle.lck, then sending those bytes)" % SAVE_NODES, saves,
                 floor, "p99 < 100 ms, no ticket lost", lambda r50, r99, d50, d99: d99 < 0.100, unit=ms_pair1)
        got = attempt("status report", lambda: measure_status(tmp))
        if got:
            times, floor = got
            pair("raffle STATUS, %d players.dat records, start to exit (floor: players.dat's size taken + the "
                 "report's size written once)" % STATUS_PLAYERS, times, floor, "median < 50 ms",
                 lambda r50, r99, d50, d99: d50 < 0.050)
    print_table(rows)


START_LOAD = "%.1f %.1f %.1f (1, 5, 15 min)" % os.getloadavg()


def load_now():
    return "%.1f" % os.getloadavg()[0]


def ms_pair(a, b):
    return "%.2f / %.2f ms" % (a * 1e3, b * 1e3)


def ms_pair1(a, b):
    return "%.1f / %.1f ms" % (a * 1e3, b * 1e3)


def print_table(rows):
    print("machine: " + machine())
    print("load:    %s at the start; %.1f %.1f %.1f (1, 5, 15 min) at the end" % ((START_LOAD,) + os.getloadavg()))
    print("build:   " + str(BUILD))
    heads = ("measure", "figure", "floor", "ratio", "target", "met", "load")
    cells = [(name, figure, floor, ratio, target, "" if met is None else ("yes" if met else "NO"), load)
             for name, figure, floor, ratio, target, met, load in rows]
    widths = [max(len(r[i]) for r in cells + [heads]) for i in range(len(heads))]
    print("| " + " | ".join(h.ljust(w) for h, w in zip(heads, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in cells:
        print("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")
    if any(r[5] is False for r in rows):
        sys.exit(1)


if __name__ == "__main__":
    main()
