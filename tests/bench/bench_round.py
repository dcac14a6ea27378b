#!/usr/bin/python3
"""The round's files as the round grows: prints growth tables beside their floors, all
measured in the same run, and exits 1 when a target is not met.

- A visit's save (the real SaveVisit of a caller in the middle of players.dat, one ticket)
  and its lookup of the caller at 10^2 .. 10^6 callers (floor: players.dat read until a
  record's name is the caller's). Floor (round_floor.c, plain C built
  here): the least that gives a save's result, the caller's 62-byte record written in place
  in players.dat and the ticket's line appended to sold.dat, then the two files' fdatasync,
  nothing else. Each process times its own work alone (the visit is loaded first); each
  door save is followed by a floor save, so both meet the same load.
- `drawdesk draw` (the command: read, count, draw, record the winners, empty the round)
  and `drawdesk status` at 10^3 .. 10^7 tickets of sold.dat, with their peak memory (the
  program's own maximum resident set), and both at the largest size left one and two
  processors (taskset -c 0, -c 0,1; the floor pinned the same). Each is timed from
  outside, from its start to its exit, by a small runner (bench_round_save run). Floors
  (round_floor.c): for status one sequential read of sold.dat; for the draw that read
  plus the result files written once and synced (winner.dat, the two bulletins, the log's
  block, tickleft.dat; sold.dat and players.dat emptied). Every run of a program is
  followed by its floor's, so both meet the same load; every run of either meets sold.dat
  as copied back from a master and written to disk.
- The dominant holder: one caller holding all but two tickets, codes repeating from a
  pool of 65,536, at 10^6 and 10^7: `drawdesk draw` beside one read of sold.dat, on all
  processors and left one (taskset -c 0).
- 16, 64 and 256 processes saving at once (released together) at 10^2 and 10^5 callers,
  the median and 99th percentile of their saves, beside as many floor saves released
  together, each under raffle.lck taken as the door takes it (a blocking fcntl write lock
  on the whole file, released by closing). A crowd of doors and a crowd of floors take
  turns, five times or more, until each side has at least 256 saves; the target is judged
  on the median over the turns of each turn's ratio of 99th percentiles.

Targets: the save's median within 1.5x its floor at 10^2 and 10^6 callers; 256 at once at
10^5 callers p99 within 2x of 256 floors; the draw's median at 10^7 tickets within 3x its
floor on all processors (and on two, all of a two-processor machine), 4x on one, and
under 100 MB; status's median within 2x one read at 10^7 (on any number of processors)
and under 16 MB at any size; the dominant holder's draw's median and 99th percentile within
0.2 s at 10^6 and 2 s at 10^7 on all processors.

Every row gives the median and the 99th percentile (with few runs, the slowest) of the
program and of its floor, their ratios, and the load average when it was measured.

Usage: tests/bench/bench_round.py [build dir]      (build it first: scripts/build.sh build)
BENCH_ROUND_MAX_TICKETS lowers the largest sold.dat (default 10000000); BENCH_ONLY=draws
(or saves, crowds; comma-separated) runs only those parts.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else Path(os.environ.get("RAFFLE_BUILD", ROOT / "build"))
TOOL = BUILD / "bin" / "bench_round_save"
DRAWDESK = BUILD / "bin" / "drawdesk"
FLOOR = None  # the floors' program (round_floor.c), built by main()
MAX_TICKETS = int(os.environ.get("BENCH_ROUND_MAX_TICKETS", "10000000"))
SAVE_RUNS = 31
ROWS = []
MISSED = []


def tool(*args, cwd=None):
    return subprocess.run([str(TOOL), *map(str, args)], check=True, stdout=subprocess.PIPE, cwd=cwd,
                          timeout=600).stdout.decode().split("\n")


def timed(argv, cwd, stdin=b""):
    """Wall time and peak memory (MB) of one run, both taken by the small runner (a child
    forked from this large process would count this process's pages as its own)."""
    proc = subprocess.run([str(TOOL), "run", *[str(a) for a in argv]], cwd=cwd, input=stdin,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=600)
    lines = proc.stderr.decode(errors="replace").strip().split("\n")
    fields = lines[-1].split()
    if proc.returncode != 0 or len(fields) != 4 or fields[0] != "run" or fields[3] != "0":
        raise SystemExit("%s failed: %s" % (argv[0], "\n".join(lines)))
    return float(fields[1]) / 1e3, int(fields[2]) / 1024.0


def load():
    return "%.1f" % os.getloadavg()[0]


def row(measure, figure, floor="", ratio="", target="", met=None, at=None):
    ROWS.append((measure, figure, floor, ratio, target, "" if met is None else ("yes" if met else "NO"),
                 at if at is not None else load()))
    if met is False:
        MISSED.append(measure)


def floor_tool(*args):
    return subprocess.run([str(FLOOR), *map(str, args)], check=True, stdout=subprocess.PIPE,
                          timeout=600).stdout.decode().split("\n")


def build_floor(tmp):
    """The floors' program, compiled here from round_floor.c."""
    global FLOOR
    FLOOR = tmp / "round_floor"
    made = subprocess.run(["cc", "-O2", "-o", str(FLOOR), str(ROOT / "tests" / "bench" / "round_floor.c")],
                          capture_output=True, text=True)
    if made.returncode != 0:
        raise SystemExit("the floors' program did not build: " + made.stderr.strip())


def times_of(lines, key):
    """The figures of "KEY MS" lines, in seconds."""
    words = " ".join(lines).split()
    got = [float(words[i + 1]) / 1e3 for i in range(0, len(words) - 1, 2) if words[i] == key]
    if not got:
        raise SystemExit("no %r figures in %r" % (key, " ".join(words[:20])))
    return got


def ms_pair(a, b):
    return "%.2f / %.2f ms" % (a * 1e3, b * 1e3)


def ratio_pair(ps, fs):
    return "%.1fx / %.1fx" % (statistics.median(ps) / statistics.median(fs), p99(ps) / p99(fs))


def saves(tmp):
    for callers in (100, 10_000, 100_000, 1_000_000):
        d = tmp / ("save%d" % callers)
        d.mkdir()
        tool("round", d, callers)
        ps, fs, loads = [], [], []
        for _ in range(SAVE_RUNS):  # one door save, then one floor save, so both meet the same load
            ps += times_of(tool("save", d, 1), "save")
            fs += times_of(floor_tool("save", d, callers // 2), "floor")
            loads.append(os.getloadavg()[0])
        ls, lf = [], []
        for _ in range(11):  # the door's lookup, then the floor's
            ls += times_of(tool("load", d, 1), "load")
            lf += times_of(floor_tool("find", d, "CALLER %07d" % (callers - 1)), "floor")
        ratio = statistics.median(ps) / statistics.median(fs)
        target = callers in (100, 1_000_000)
        row("save at Q, %d callers, the save alone (SaveVisit, one ticket): median / p99 of %d "
            "(floor: the record in place + the line appended + 2 fdatasync)" % (callers, SAVE_RUNS),
            ms_pair(statistics.median(ps), p99(ps)), ms_pair(statistics.median(fs), p99(fs)), ratio_pair(ps, fs),
            "median <= 1.5x floor" if target else "", (ratio <= 1.5) if target else None,
            "%.1f" % statistics.median(loads))
        row("finding the caller at the start, %d callers, the last record: median / p99 of %d (floor: players.dat "
            "read until a record's name matches)" % (callers, len(ls)), ms_pair(statistics.median(ls), p99(ls)),
            ms_pair(statistics.median(lf), p99(lf)), ratio_pair(ls, lf))
        shutil.rmtree(d)


def crowds(tmp):
    for callers in (100, 100_000):
        d = tmp / ("crowd%d" % callers)
        d.mkdir()
        tool("round", d, callers)
        for doors in (16, 64, 256):
            ps, fs, loads, turns = [], [], [], []
            for _ in range(max(5, 256 // doors)):  # a crowd of doors, then a crowd of floors
                p = times_of(tool("crowd", d, doors), "crowd")
                f = times_of(floor_tool("crowd", d, doors), "floor")
                ps, fs = ps + p, fs + f
                turns.append(p99(p) / p99(f))
                loads.append(os.getloadavg()[0])
            # Judged turn by turn: one crowd of floors meeting a burst of the machine's other
            # work would otherwise lift the pooled floor and pass the doors.
            turn = statistics.median(turns)
            target = callers == 100_000 and doors == 256
            row("%d released together, %d callers, each process's save alone: median / p99 of %d "
                "(floor: as many floor saves, each under raffle.lck)" % (doors, callers, len(ps)),
                ms_pair(statistics.median(ps), p99(ps)), ms_pair(statistics.median(fs), p99(fs)), ratio_pair(ps, fs),
                "p99 <= 2x floor, turn by turn (median of %d turns: %.1fx)" % (len(turns), turn) if target else "",
                (turn <= 2) if target else None, "%.1f" % statistics.median(loads))
        shutil.rmtree(d)


def p99(values):
    v = sorted(values)
    return v[min(len(v) - 1, max(0, int(0.99 * len(v) + 0.999999) - 1))]


def paired(name, prog, floor, runs, restore=None):
    """`runs` runs of the program, each followed by its floor's (after `restore` when the
    run changes the round, and once more at the end): the medians, the 99th percentiles, the largest peak memory and
    the load average over the runs."""
    ps, fs, mem, loads = [], [], 0.0, []
    for _ in range(runs):
        if restore:
            restore()
        t, m = prog()
        ps.append(t)
        mem = max(mem, m)
        if restore:
            restore()
        fs.append(floor()[0])
        loads.append(os.getloadavg()[0])
    if restore:
        restore()  # the round as the next measure expects it
    return {"p50": statistics.median(ps), "p99": p99(ps), "f50": statistics.median(fs), "f99": p99(fs),
            "mem": mem, "load": "%.1f" % statistics.median(loads)}


def paired_row(measure, r, target="", met=None, memory=True):
    ms = lambda t: "%.1f" % (t * 1e3)
    row(measure, "%s / %s ms%s" % (ms(r["p50"]), ms(r["p99"]), ", %.1f MB" % r["mem"] if memory else ""),
        "%s / %s ms" % (ms(r["f50"]), ms(r["f99"])), "%.1fx / %.1fx" % (r["p50"] / r["f50"], r["p99"] / r["f99"]),
        target, met, r["load"])


class Round:
    """A door directory whose round files are put back as they were before each run."""

    def __init__(self, d):
        self.d = d
        self.master = d.parent / (d.name + ".sold")
        shutil.copyfile(d / "sold.dat", self.master)
        self.small = {p.name: p.read_bytes() for p in d.iterdir() if p.name != "sold.dat"}

    def restore(self):
        for p in self.d.iterdir():
            if p.name not in self.small and p.name != "sold.dat":
                p.unlink()
        for name, data in self.small.items():
            (self.d / name).write_bytes(data)
        shutil.copyfile(self.master, self.d / "sold.dat")
        # Written back before the timing starts: a copy's dirty pages going to disk while
        # the next program runs would slow whichever meets them.
        fd = os.open(self.d / "sold.dat", os.O_RDONLY)
        os.fsync(fd)
        os.close(fd)

    def close(self):
        self.master.unlink()
        shutil.rmtree(self.d)


def draws(tmp):
    sizes = [n for n in (1_000, 10_000, 100_000, 1_000_000, 10_000_000) if n <= MAX_TICKETS]
    for tickets in sizes:
        d = tmp / ("draw%d" % tickets)
        d.mkdir()
        callers = max(3, tickets // 20)
        tool("sold", d, tickets, callers)
        rnd = Round(d)
        rnd.restore()  # every row reads sold.dat as copied back from the master
        runs = 9 if tickets >= 1_000_000 else 11
        big = tickets == 10_000_000
        sets = [("", [])]
        if big and shutil.which("taskset"):
            # Both left one processor and two, for machines with few: status and the draw
            # read sold.dat in parts side by side, one per usable processor.
            sets += [(" taskset -c %s" % cpus, [shutil.which("taskset"), "-c", cpus]) for cpus in ("0", "0,1")]
        for where, ts in sets:
            read = lambda: timed(ts + [FLOOR, "read", d / "sold.dat"], d)
            r = paired("status", lambda: timed(ts + [DRAWDESK, "status"], d), read, runs)
            ok = r["p50"] <= 2 * r["f50"]
            paired_row("drawdesk status, %d tickets%s, start to exit: median / p99 of %d (floor: one read of "
                       "sold.dat%s)" % (tickets, where, runs, ", pinned the same" if ts else ""), r,
                       ("median <= 2x floor" + ("" if ts else ", < 16 MB")) if big else "< 16 MB",
                       (ok and (bool(ts) or r["mem"] < 16)) if big else r["mem"] < 16, memory=not ts)
            r = paired("draw", lambda: timed(ts + [DRAWDESK, "draw"], d), lambda: timed(ts + [FLOOR, "draw", d], d),
                       runs, rnd.restore)
            if not big:
                target, met = "", None
            elif not ts:
                target, met = "median <= 3x floor, < 100 MB", r["p50"] <= 3 * r["f50"] and r["mem"] < 100
            elif ts[-1] == "0":
                target, met = "median <= 4x floor (one processor)", r["p50"] <= 4 * r["f50"]
            else:
                target, met = "median <= 3x floor (all of a two-processor machine)", r["p50"] <= 3 * r["f50"]
            paired_row("drawdesk draw, %d tickets of %d callers%s, recorded, start to exit: median / p99 of %d "
                       "(floor: one read + the result files written once%s)"
                       % (tickets, callers, where, runs, ", pinned the same" if ts else ""), r, target, met,
                       memory=not ts)
        rnd.close()


def dominant(tmp):
    # One caller holds all but two tickets and the codes come round again: three tickets
    # taken at random almost never have three callers, so the draw counts exactly. Held to
    # its limit by the 99th percentile too (15 and 9 runs); also left one processor, with
    # no target there.
    for tickets, limit, runs in ((1_000_000, 0.2, 15), (10_000_000, 2.0, 9)):
        if tickets > MAX_TICKETS:
            continue
        d = tmp / ("dominant%d" % tickets)
        d.mkdir()
        tool("sold", d, 3, 3)
        tool("dominant", d, tickets)
        rnd = Round(d)
        sets = [("", [])]
        if shutil.which("taskset"):
            sets.append((" taskset -c 0", [shutil.which("taskset"), "-c", "0"]))
        for where, ts in sets:
            n = runs if not ts else 5
            r = paired("draw", lambda: timed(ts + [DRAWDESK, "draw"], d),
                       lambda: timed(ts + [FLOOR, "read", d / "sold.dat"], d), n, rnd.restore)
            paired_row("drawdesk draw, one caller holding all but two of %d tickets, codes repeating (a pool of "
                       "65,536)%s, recorded, start to exit: median / p99 of %d (floor: one read%s)"
                       % (tickets, where, n, ", pinned the same" if ts else ""), r,
                       "" if ts else "median and p99 <= %g s" % limit,
                       None if ts else r["p50"] <= limit and r["p99"] <= limit, memory=not ts)
        rnd.close()


def machine():
    try:
        for l in open("/proc/cpuinfo"):
            if l.startswith("model name"):
                return l.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown processor"


START_LOAD = load()


def main():
    for program in (TOOL, DRAWDESK):
        if not program.exists():
            raise SystemExit("%s is missing: build first (scripts/build.sh build)" % program)
    with tempfile.TemporaryDirectory(prefix="bench-round-") as t:
        tmp = Path(t)
        build_floor(tmp)
        only = [w for w in os.environ.get("BENCH_ONLY", "").split(",") if w]
        for name, part in (("saves", saves), ("crowds", crowds), ("draws", draws), ("dominant", dominant)):
            if not only or name in only:
                part(tmp)
    head = ("measure", "figure", "floor", "ratio", "target", "met", "load")
    widths = [max(len(r[i]) for r in ROWS + [head]) for i in range(7)]
    line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
    print("%d processors (nproc), %s; load average at the start %s, at the end %s"
          % (os.cpu_count(), machine(), START_LOAD, load()))
    print(line(head))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in ROWS:
        print(line(r))
    if MISSED:
        print("targets not met: " + "; ".join(MISSED))
        sys.exit(1)


if __name__ == "__main__":
    main()
