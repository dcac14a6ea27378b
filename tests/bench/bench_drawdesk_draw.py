#!/usr/bin/python3
"""Times drawdesk's draw on a large round and prints the figures.

sold.dat holds 1,000,000 tickets of which one caller holds all but two, the case where
drawing three records and starting over until the callers differ would almost never end.
The whole draw is timed through the real program (reading sold.dat, counting, drawing,
showing the winners; answered "n", so nothing is recorded), along with a run that only
opens and quits the program, whose time is subtracted as start-up.

Usage: tests/bench/bench_drawdesk_draw.py [build dir] [tickets]
"""

import os
import resource
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(os.environ.get("RAFFLE_BUILD", ROOT / "build"))
TICKETS = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
DRAWDESK = BUILD / "bin" / "drawdesk"
RUNNER = BUILD / "bin" / "bench_round_save"  # its "run" mode reports a program's own peak memory

SYSOP_CFG = b"\r\n".join([b"1000000", b"1000000", b"color.ans", b"mono.asc", b"12-31-2030", b"3", b"3"] +
                         [b""] * 9) + b"\r\n"


def letters(n):
    out = ""
    for _ in range(4):
        out += chr(ord("A") + n % 25)
        n //= 25
    return out


def sold_dat(count):
    lines = ['"BIG HOLDER","%s%d"\r\n' % (letters(i // 30000), i % 30000) for i in range(count - 2)]
    lines += ['"SECOND CALLER","ZZZZ1"\r\n', '"THIRD CALLER","ZZZZ2"\r\n']
    return "".join(lines).encode("ascii")


def timed(door, script):
    """Wall time, processor time and peak memory (MB) of one run; the memory is taken by the
    small runner, as a child forked from this process (which holds sold.dat's text) would
    count this process's pages as its own."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    proc = subprocess.run([str(RUNNER), "run", str(DRAWDESK)], input=script, cwd=door, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    report = proc.stderr.decode(errors="replace").strip().split("\n")[-1].split()
    if proc.returncode != 0 or len(report) != 4 or report[3] != "0":
        sys.exit("drawdesk failed: %s" % proc.stderr.decode(errors="replace"))
    cpu = after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime
    return elapsed, cpu, int(report[2]) / 1024.0, proc.stdout.decode("cp437")


def main():
    for program in (DRAWDESK, RUNNER):
        if not program.is_file():
            sys.exit("no %s: build first (scripts/build.sh build)" % program)
    with tempfile.TemporaryDirectory() as door:
        Path(door, "sysop.cfg").write_bytes(SYSOP_CFG)
        data = sold_dat(TICKETS)
        Path(door, "sold.dat").write_bytes(data)
        startup = timed(door, b"5\n")[0]
        runs = []
        for _ in range(3):
            elapsed, cpu, peak, out = timed(door, b"1\ny\nn\n5\n")
            if "Third Prize Winner is" not in out:
                sys.exit("no winners shown:\n" + out[-2000:])
            runs.append((elapsed, cpu, peak))
        best = min(runs)
        print("sold.dat: %d tickets (%.1f MB), one caller holding all but two" % (TICKETS, len(data) / 1e6))
        print("start-up and quit:        %.3f s" % startup)
        for i, (elapsed, cpu, _) in enumerate(runs, 1):
            print("draw run %d:               %.3f s wall, %.3f s cpu" % (i, elapsed, cpu))
        print("draw, start-up taken off: %.3f s (best of 3)" % (best[0] - startup))
        print("peak memory (max RSS):    %.1f MB" % max(p for _, _, p in runs))
        for line in out.splitlines():
            if "Prize Winner is" in line or "Counting" in line:
                print("  " + line)


if __name__ == "__main__":
    main()
