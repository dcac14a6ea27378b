#!/usr/bin/python3
"""The round's files as the round grows: prints growth tables beside their floors, all
measured in the same run, and exits 1 when a target is not met.

- A visit's save (the real SaveVisit of a caller in the middle of players.dat, one ticket)
  and its lookup of the caller at 10^2 .. 10^6 callers. Floor: under the same lock, with
  the same syncs, an intent written and removed, one record written in place, an append
  to sold.dat and tickleft.dat rewritten. Each save is followed by a floor, so both meet
  the same load.
- drawdesk's draw (through its menu: read, count, draw, show, answered "n" so nothing is
  recorded) and `drawdesk status` at 10^3 .. 10^7 tickets of sold.dat, with their peak
  memory (the program's own maximum resident set), and the draw at the largest size left one and
  two processors (taskset). Floor: one sequential read of sold.dat by a small program.
- 16, 64 and 256 processes saving at once (released together) at 10^2 and 10^5 callers,
  the median and 99th percentile of their saves, beside as many floors at once.

Targets: the save within 3x its floor at 10^6 callers; 256 at once at 10^5 callers p99
within 2x of 256 floors; the draw at 10^7 tickets under 3x one read and under 100 MB;
status under 16 MB at any size.

Usage: tests/bench/bench_round.py [build dir]      (build it first: scripts/build.sh build)
BENCH_ROUND_MAX_TICKETS lowers the largest sold.dat (default 10000000).
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(os.environ.get("RAFFLE_BUILD", ROOT / "build"))
TOOL = BUILD / "bin" / "bench_round_save"
DRAWDESK = BUILD / "bin" / "drawdesk"
MAX_TICKETS = int(os.environ.get("BENCH_ROUND_MAX_TICKETS", "10000000"))
SAVE_RUNS = 15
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


def row(measure, figure, floor="", ratio="", target="", met=None):
    ROWS.append((measure, figure, floor, ratio, target, "" if met is None else ("yes" if met else "NO")))
    if met is False:
        MISSED.append(measure)


def saves(tmp):
    for callers in (100, 10_000, 100_000, 1_000_000):
        d = tmp / ("save%d" % callers)
        d.mkdir()
        tool("round", d, callers)
        pairs = [tuple(map(float, line.split()[1:])) for line in tool("save", d, SAVE_RUNS) if line]
        save = statistics.median(p[0] for p in pairs)
        floor = statistics.median(p[1] for p in pairs)
        load = statistics.median(float(line.split()[1]) for line in tool("load", d, 5) if line)
        ratio = save / floor
        target = callers == 1_000_000
        row("save at Q, %d callers (median of %d)" % (callers, SAVE_RUNS), "%.2f ms" % save, "%.2f ms" % floor,
            "%.1fx" % ratio, "<= 3x floor" if target else "", (ratio <= 3) if target else None)
        row("finding the caller at the start, %d callers (the last record; median of 5)" % callers, "%.2f ms" % load)


def crowds(tmp):
    for callers in (100, 100_000):
        d = tmp / ("crowd%d" % callers)
        d.mkdir()
        tool("round", d, callers)
        for doors in (16, 64, 256):
            line = [l for l in tool("crowd", d, doors) if l][0].split()
            p50, p99, f50, f99 = map(float, line[1:])
            target = callers == 100_000 and doors == 256
            row("%d saving at once, %d callers: median / 99th pct" % (doors, callers), "%.2f / %.2f ms" % (p50, p99),
                "%.2f / %.2f ms" % (f50, f99), "%.1fx" % (p99 / f99), "p99 <= 2x floor" if target else "",
                (p99 <= 2 * f99) if target else None)


def draws(tmp):
    sizes = [n for n in (1_000, 10_000, 100_000, 1_000_000, 10_000_000) if n <= MAX_TICKETS]
    for tickets in sizes:
        d = tmp / ("draw%d" % tickets)
        d.mkdir()
        tool("sold", d, tickets, max(3, tickets // 20))
        runs = 3 if tickets >= 1_000_000 else 5
        draw, status, floor = [], [], []
        for _ in range(runs):
            draw.append(timed([DRAWDESK], d, b"1\ny\nn\n5\n"))
            floor.append(timed([TOOL, "read", d / "sold.dat"], d))
            status.append(timed([DRAWDESK, "status"], d))
            floor.append(timed([TOOL, "read", d / "sold.dat"], d))
        f = statistics.median(t for t, _ in floor)
        dt = statistics.median(t for t, _ in draw)
        st = statistics.median(t for t, _ in status)
        dm = max(m for _, m in draw)
        sm = max(m for _, m in status)
        big = tickets == 10_000_000
        row("drawdesk draw, %d tickets of %d callers (median of %d)" % (tickets, max(3, tickets // 20), runs),
            "%.1f ms, %.1f MB" % (dt * 1e3, dm), "%.1f ms" % (f * 1e3), "%.1fx" % (dt / f),
            "< 3x floor, < 100 MB" if big else "", (dt < 3 * f and dm < 100) if big else None)
        row("drawdesk status, %d tickets (median of %d)" % (tickets, runs), "%.1f ms, %.1f MB" % (st * 1e3, sm),
            "%.1f ms" % (f * 1e3), "%.1fx" % (st / f), "< 16 MB", sm < 16)
        if big and shutil.which("taskset"):
            # The draw reads sold.dat in parts side by side, one per usable processor: the
            # same draw left one and two of them, for machines with few.
            for cpus in ("0", "0,1"):
                t = statistics.median(timed([shutil.which("taskset"), "-c", cpus, DRAWDESK], d, b"1\ny\nn\n5\n")[0]
                                      for _ in range(runs))
                row("drawdesk draw, %d tickets, on %d processor(s) (taskset; median of %d)"
                    % (tickets, cpus.count(",") + 1, runs), "%.1f ms" % (t * 1e3), "%.1f ms" % (f * 1e3),
                    "%.1fx" % (t / f))
        for p in d.iterdir():
            p.unlink()


def main():
    for program in (TOOL, DRAWDESK):
        if not program.exists():
            raise SystemExit("%s is missing: build first (scripts/build.sh build)" % program)
    with tempfile.TemporaryDirectory(prefix="bench-round-") as t:
        tmp = Path(t)
        saves(tmp)
        crowds(tmp)
        draws(tmp)
    widths = [max(len(r[i]) for r in ROWS + [("measure", "figure", "floor", "ratio", "target", "met")])
              for i in range(6)]
    line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(("measure", "figure", "floor", "ratio", "target", "met")))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in ROWS:
        print(line(r))
    if MISSED:
        print("targets not met: " + "; ".join(MISSED))
        sys.exit(1)


if __name__ == "__main__":
    main()
