#!/usr/bin/python3
"""Measures the real programs as a sysop runs them and prints one table of figures with
their targets. Every figure is the median of several runs (key latencies: the median and
the 99th percentile of every key of every run).

The door is build/bin/raffle started the way a BBS starts it: in a prepared door
directory, with DOOR.SYS naming COM1, LINTEL_COM1 the slave side of a pseudo-terminal
(the bench holds the master as the caller's modem) and the sysop's console rendered by
ncurses on a second pseudo-terminal (LINTEL_CONSOLE), which the bench reads and throws
away. Bytes are read raw, with no terminal emulation in the way, and stamped as they
arrive.

- start-up: from the spawn of the door to the first byte on the caller's line;
- title: a 200 KB main.ans that moves the cursor (so it goes out in one piece), from the
  colour key C to its last byte, and its rate from its first byte to its last;
- idle CPU: the door waiting at the main menu for 10 s (/proc/<pid>/schedstat);
- key latency: from a key written on the caller's side to the first byte of the door's
  answer: letters typed into the sysop's chat (F10 on the console; the door echoes
  them), G at the menu (the ticket is drawn, written to temptick.dat and shown) and Enter
  at the ticket's prompt (the menu is updated in place);
- peak memory: the door's VmHWM, read while whole visits run (title, menu, tickets,
  chat, Q and the goodbye screen);
- the status report: raffle STATUS over a players.dat of 100,000 records;
- the draw: drawdesk through a pipe, drawing from a sold.dat of 1,000,000 tickets of
  which one caller holds all but two (not recorded).

    tests/bench/bench_all.py [build dir]      (default build/, or $RAFFLE_BUILD)

Takes under a minute; the machine should be otherwise idle. Exits 1 when a target is
not met.
"""

import math
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "tests" / "bench"))
import bench_drawdesk_draw  # noqa: E402  (its sold.dat generator and sysop.cfg)
import harness  # noqa: E402  (DOOR.SYS lines, pty set-up)

BUILD = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else Path(os.environ.get("RAFFLE_BUILD", ROOT / "build"))
RAFFLE = BUILD / "bin" / "raffle"
DRAWDESK = BUILD / "bin" / "drawdesk"

STARTUP_RUNS = 11
TITLE_RUNS = 7
VISIT_RUNS = 3
IDLE_SECONDS = 10.0
MENU_KEYS = 60          # G + Enter pairs per visit
CHAT_KEYS = 150         # letters typed into the sysop chat per visit
STATUS_RUNS = 11
STATUS_PLAYERS = 100_000
DRAW_RUNS = 5
DRAW_TICKETS = 1_000_000
ART_BYTES = 200 * 1024
DEADLINE = 20.0

PROMPT_COLOUR = b"Select [C]olor or [M]ono"
PRESS_ENTER = b"to Continue"
F10 = b"\x1b[21~"         # as an xterm sends it (the console runs with TERM=xterm)
ESC = b"\x1b"
ART_BEGIN = b"BENCH-ART-BEGIN"
ART_END = b"BENCH-ART-END"


class Failure(Exception):
    pass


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

class DoorRun(harness.Door):
    """The door started for one caller as the end-to-end tests start it; the caller's
    bytes kept raw with their arrival times, the console's thrown away."""

    def __init__(self, door_dir):
        self.data = bytearray()
        self.chunks = []  # (arrival time, offset of the chunk's first byte)
        self.status = None
        self.peak_kib = 0
        self.spawned = time.perf_counter()
        super().__init__(door_dir, [RAFFLE, "raffle.cfg"])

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
                raise Failure("no %r from the door within %.0f s (last bytes %r)"
                              % (needle, timeout, bytes(self.data[-60:])))
            if self.proc.poll() is not None and not self.pump(0):
                raise Failure("the door ended while waiting for %r (last bytes %r)" % (needle, bytes(self.data[-60:])))
            self.pump(0.2)

    def wait_quiet(self, quiet, timeout=DEADLINE):
        """Reads until the caller's side has been silent for `quiet` seconds."""
        end = time.perf_counter() + timeout
        while self.pump(quiet):
            if time.perf_counter() > end:
                raise Failure("the door never fell silent")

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
        """CPU time of the door so far: the scheduler's nanoseconds, or clock ticks."""
        try:
            return int(Path("/proc/%d/schedstat" % self.proc.pid).read_text().split()[0]) / 1e9
        except (OSError, ValueError, IndexError):
            fields = Path("/proc/%d/stat" % self.proc.pid).read_text().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def note_peak(self):
        """Takes the door's high-water mark of resident memory (VmHWM, KiB). wait4's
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
        """Waits for the door to end, reading meanwhile; its peak memory in KiB."""
        end = time.perf_counter() + timeout
        while self.proc.poll() is None:
            self.note_peak()
            if time.perf_counter() > end:
                raise Failure("the door did not end")
            self.pump(0.005)
        self.status = self.proc.returncode
        return self.peak_kib

    def hang_up(self):
        self.note_peak()
        super().hang_up()
        return self.wait_exit()


# -- the measurements -------------------------------------------------------------------

def choose_colour(door):
    door.wait_bytes(PROMPT_COLOUR)
    return door.first_reply(b"C")


def measure_startup(tmp):
    """Seconds from the spawn of the door to the first byte the caller receives."""
    d = tmp / "startup"
    d.mkdir()
    prepare_door(d)
    times, peaks = [], []
    for _ in range(STARTUP_RUNS):
        with DoorRun(d) as door:
            while not door.data:
                if time.perf_counter() - door.spawned > DEADLINE:
                    raise Failure("the door sent nothing")
                if door.proc.poll() is not None:
                    raise Failure("the door ended without sending anything")
                door.pump(1.0)
            times.append(door.chunks[0][0] - door.spawned)
            door.wait_bytes(PROMPT_COLOUR)
            peaks.append(door.hang_up())
    return times, peaks


def measure_title(tmp):
    """The 200 KB animated title screen: from the colour key to its last byte, and the
    rate from its first byte to its last."""
    d = tmp / "title"
    d.mkdir()
    art = animated_art(ART_BYTES)
    prepare_door(d, art)
    totals, rates, peaks = [], [], []
    for _ in range(TITLE_RUNS):
        with DoorRun(d) as door:
            door.wait_bytes(PROMPT_COLOUR)
            start = len(door.data)
            sent = time.perf_counter()
            os.write(door.line_master, b"C")
            first = door.wait_bytes(ART_BEGIN, start)
            begin_at = door.data.find(b"\x1b[0m\x1b[2J\x1b[H" + ART_BEGIN, start)
            last = door.wait_bytes(ART_END + b"\0", start)
            end_at = door.data.find(ART_END + b"\0", start) + len(ART_END) + 1
            # Sent in one piece: the lines joined without their ends, then a 0; the
            # erase at its start followed by the cursor-home.
            expected = len(art) - 2 * art.count(b"\r\n") + 1 + 3
            if end_at - begin_at != expected:
                raise Failure("the title came as %d bytes, not %d" % (end_at - begin_at, expected))
            totals.append(last - sent)
            rates.append((end_at - begin_at) / max(last - first, 1e-6))
            door.wait_bytes(PRESS_ENTER, start)
            peaks.append(door.hang_up())
    return totals, rates, peaks


def measure_visit(tmp):
    """Whole visits: idle CPU at the menu, key-to-response at the menu (G, then Enter at
    the ticket's prompt), key-to-echo in the sysop chat, then Q and the goodbye screen."""
    d = tmp / "visit"
    d.mkdir()
    prepare_door(d)
    idle, menu_keys, enter_keys, echoes, peaks = [], [], [], [], []
    for _ in range(VISIT_RUNS):
        with DoorRun(d) as door:
            choose_colour(door)
            door.wait_bytes(PRESS_ENTER)
            mark = len(door.data)
            door.first_reply(b"\r")
            door.wait_bytes(b"\x1b[", mark)
            door.wait_quiet(0.3)

            cpu, wall = door.cpu_seconds(), time.perf_counter()
            while time.perf_counter() - wall < IDLE_SECONDS:
                door.pump(0.5)
            idle.append((door.cpu_seconds() - cpu) / (time.perf_counter() - wall))
            door.note_peak()

            for _ in range(MENU_KEYS):
                mark = len(door.data)
                menu_keys.append(door.first_reply(b"G"))
                door.wait_bytes(PRESS_ENTER, mark)
                door.wait_quiet(0.02)
                enter_keys.append(door.first_reply(b"\r"))
                door.wait_quiet(0.02)

            door.note_peak()
            mark = len(door.data)
            door.sysop_types(F10)
            door.wait_bytes(b"CHAT active", mark)
            door.wait_quiet(0.05)
            word = b"raffle"
            for i in range(CHAT_KEYS):
                key = word[i % len(word):i % len(word) + 1]
                mark = len(door.data)
                echoes.append(door.first_reply(key))
                door.wait_bytes(key, mark)
                door.wait_quiet(0.003)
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
            peaks.append(door.wait_exit())
            if door.status != 0:
                raise Failure("the door ended with %s" % door.status)
    return idle, menu_keys, enter_keys, echoes, peaks


def measure_status(tmp):
    d = tmp / "status"
    d.mkdir()
    prepare_door(d)
    record = b"SOME CALLER".ljust(40) + b"06-14-2031" + bytes(12)
    (d / "players.dat").write_bytes(record * STATUS_PLAYERS)
    env = {k: v for k, v in os.environ.items() if k not in ("LINTEL_CONSOLE", "LINTEL_CLOCK_START")}
    times = []
    for _ in range(STATUS_RUNS):
        (d / "status.txt").unlink(missing_ok=True)
        start = time.perf_counter()
        subprocess.run([str(RAFFLE), "STATUS"], cwd=d, env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=60)
        times.append(time.perf_counter() - start)
        if b"PLAYERS:  %d " % STATUS_PLAYERS not in (d / "status.txt").read_bytes():
            raise Failure("status.txt does not count %d players" % STATUS_PLAYERS)
    return times


def measure_draw(tmp):
    d = tmp / "draw"
    d.mkdir()
    (d / "sysop.cfg").write_bytes(bench_drawdesk_draw.SYSOP_CFG)
    (d / "sold.dat").write_bytes(bench_drawdesk_draw.sold_dat(DRAW_TICKETS))
    times = []
    for _ in range(DRAW_RUNS):
        start = time.perf_counter()
        proc = subprocess.run([str(DRAWDESK)], input=b"1\ny\nn\n5\n", cwd=d, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=120)
        times.append(time.perf_counter() - start)
        if proc.returncode != 0 or b"Third Prize Winner is" not in proc.stdout:
            raise Failure("drawdesk did not draw: %s" % proc.stderr.decode(errors="replace"))
    return times


# -- the table ------------------------------------------------------------------------------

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
    for program in (RAFFLE, DRAWDESK):
        if not program.is_file():
            sys.exit("no %s: build first (scripts/build.sh build)" % program)
    rows = []  # (measure, figure text, target text, met or None)

    def add(name, figure, target=None, limit=None, value=None):
        met = None if limit is None else value < limit
        rows.append((name, figure, target or "", met))

    def attempt(what, fn):
        try:
            return fn()
        except Failure as e:
            rows.append((what, "not measured: %s" % e, "", None))
            return None

    with tempfile.TemporaryDirectory() as tmp_name:
        tmp = Path(tmp_name)
        peaks = []
        got = attempt("door start-up to the first byte", lambda: measure_startup(tmp))
        if got:
            times, p = got
            peaks += p
            add("door start-up to the first byte (median of %d)" % len(times), "%.1f ms" % (statistics.median(times) * 1e3),
                "< 20 ms", 0.020, statistics.median(times))
        got = attempt("200 KB animated title screen", lambda: measure_title(tmp))
        if got:
            totals, rates, p = got
            peaks += p
            add("200 KB animated title: colour key to its last byte (median of %d)" % len(totals),
                "%.1f ms" % (statistics.median(totals) * 1e3))
            add("200 KB animated title: first byte to last", "%.1f MB/s" % (statistics.median(rates) / 1e6))
        got = attempt("visit", lambda: measure_visit(tmp))
        if got:
            idle, menu_keys, enter_keys, echoes, p = got
            peaks += p
            add("idle door at the menu, %d s (median of %d)" % (IDLE_SECONDS, len(idle)),
                "%.3f %% of a core" % (statistics.median(idle) * 100), "< 0.5 %", 0.005, statistics.median(idle))
            for name, samples in (("key-to-echo, sysop chat (caller's key echoed)", echoes),
                                  ("key-to-response, menu key G (ticket shown)", menu_keys),
                                  ("key-to-response, Enter at the ticket's prompt", enter_keys)):
                p50, p99 = statistics.median(samples), percentile(samples, 99)
                add("%s, %d keys: median / 99th pct" % (name, len(samples)),
                    "%.2f / %.2f ms" % (p50 * 1e3, p99 * 1e3), "p99 < 5 ms", 0.005, p99)
        if peaks:
            add("peak memory of a visit (VmHWM, largest of %d door runs)" % len(peaks), "%.1f MB" % (max(peaks) / 1024),
                "< 8 MB", 8 * 1024, max(peaks))
        got = attempt("status report", lambda: measure_status(tmp))
        if got:
            add("raffle STATUS, %d players.dat records (median of %d)" % (STATUS_PLAYERS, len(got)),
                "%.1f ms" % (statistics.median(got) * 1e3), "< 50 ms", 0.050, statistics.median(got))
        got = attempt("draw", lambda: measure_draw(tmp))
        if got:
            add("drawdesk draw, %d tickets, one dominant holder (median of %d)" % (DRAW_TICKETS, len(got)),
                "%.0f ms" % (statistics.median(got) * 1e3), "< 1 s", 1.0, statistics.median(got))

    print("machine: " + machine())
    print("build:   " + str(BUILD))
    widths = [max(len(r[i]) for r in rows + [("measure", "figure", "target")]) for i in range(3)]
    print("| %s | %s | %s | met |" % tuple(h.ljust(w) for h, w in zip(("measure", "figure", "target"), widths)))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|-----|")
    for name, figure, target, met in rows:
        verdict = "" if met is None else ("yes" if met else "NO")
        print("| %s | %s | %s | %s |" % (name.ljust(widths[0]), figure.ljust(widths[1]), target.ljust(widths[2]),
                                         verdict.ljust(3)))
    if any(met is False for _, _, _, met in rows):
        sys.exit(1)


if __name__ == "__main__":
    main()
