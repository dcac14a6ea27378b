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
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    proc = subprocess.run([str(DRAWDESK)], input=script, cwd=door, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if proc.returncode != 0:
        sys.exit("drawdesk failed: %s" % proc.stderr.decode())
    return elapsed, after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime, proc.stdout.decode("cp437")


def main():
    if not DRAWDESK.is_file():
        sys.exit("no %s: build first (scripts/build.sh build)" % DRAWDESK)
    with tempfile.TemporaryDirectory() as door:
        Path(door, "sysop.cfg").write_bytes(SYSOP_CFG)
        data = sold_dat(TICKETS)
        Path(door, "sold.dat").write_bytes(data)
        startup, _, _ = timed(door, b"5\n")
        runs = []
        for _ in range(3):
            elapsed, cpu, out = timed(door, b"1\ny\nn\n5\n")
            if "Third Prize Winner is" not in out:
                sys.exit("no winners shown:\n" + out[-2000:])
            runs.append((elapsed, cpu))
        peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        best = min(runs)
        print("sold.dat: %d tickets (%.1f MB), one caller holding all but two" % (TICKETS, len(data) / 1e6))
        print("start-up and quit:        %.3f s" % startup)
        for i, (elapsed, cpu) in enumerate(runs, 1):
            print("draw run %d:               %.3f s wall, %.3f s cpu" % (i, elapsed, cpu))
        print("draw, start-up taken off: %.3f s (best of 3)" % (best[0] - startup))
        print("peak memory (max RSS):    %.1f MB" % (peak_kib / 1024))
        for line in out.splitlines():
            if "Prize Winner is" in line or "Counting" in line:
                print("  " + line)


if __name__ == "__main__":
    main()
