#!/usr/bin/python3
"""Times the league's hub and prints the figures (docs/performance.md, "The league").

1. exchange at a hub of 50 boards: every member's sales packet of 10^4 tickets (signed with
   its key, as its exchange makes it) waiting in the hub's inbound folders; one run of
   `drawdesk league exchange` takes them all (checks, counts, acknowledges). Floor: one
   read of those packets' bytes.
2. the hub's draw at 10^6 league tickets: leaguesold.dat of 10^6 tickets of three boards,
   the close and the grace passed; one run of `drawdesk league draw` (the sorted list, the
   seed, the draw, the result packets with the whole list for each member, the recording).
   Floor: one read of leaguesold.dat.
3. one packet's check (signature and hash): tests/bench/bench_packet_check.

Time and peak memory of the program (taken by bench_round_save's runner), as ratios to the
floor's read. Usage: tests/bench/bench_league.py [build dir] [boards] [tickets per board]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from datetime import timedelta
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(os.environ.get("RAFFLE_BUILD", ROOT / "build"))
BOARDS = int(sys.argv[2]) if len(sys.argv) > 2 else 50
PER_BOARD = int(sys.argv[3]) if len(sys.argv) > 3 else 10_000
DRAW_TICKETS = 1_000_000
os.environ["RAFFLE_BUILD"] = str(BUILD)
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from league_sim import League, stamp  # noqa: E402

RUNNER = BUILD / "bin" / "bench_round_save"
DRAWDESK = BUILD / "bin" / "drawdesk"


def measured(lg, board, *words):
    env = lg.env()
    start = time.perf_counter()
    p = subprocess.run([str(RUNNER), "run", str(DRAWDESK), *words], cwd=lg.dir(board), env=env,
                       capture_output=True, text=True, timeout=600)
    elapsed = time.perf_counter() - start
    report = p.stderr.strip().split("\n")[-1].split()
    if p.returncode != 0 or len(report) != 4 or report[3] != "0":
        sys.exit("drawdesk %s failed: %s %s" % (" ".join(words), p.stdout, p.stderr))
    return elapsed, int(report[2]) / 1024.0, p.stdout


def read_floor(paths):
    start = time.perf_counter()
    subprocess.run(["cat", *map(str, paths)], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def floor_memory(paths):
    p = subprocess.run([str(RUNNER), "run", "/bin/cat", *map(str, paths)], stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    return int(p.stderr.strip().split("\n")[-1].split()[2]) / 1024.0


def exchange_figures(root):
    import random
    lg = League(root / "ex", BOARDS, random.Random(1), block=PER_BOARD)
    total = BOARDS * PER_BOARD
    close = lg.now + timedelta(days=1)
    lg.run(lg.hub, "league", "open", str(total), str(PER_BOARD), stamp(close))
    lg.move(faults=False)
    paths = []
    for k, m in enumerate(lg.members):
        first = (k + 1) * PER_BOARD  # the hub's own block comes first
        lines = "".join("ticket %d CALLER%%20%d\n" % (first + i, i % 97) for i in range(PER_BOARD))
        body = ("raffle league packet 1\nleague cave\nround 1\nkind sales\nfrom %s\nto hub\nseq 1\nprev %s\n"
                "%ssold %d\nend\n" % (m, "0" * 64, lines, PER_BOARD))
        path = lg.box(m, lg.hub, "in") / ("%s-hub-1-1.pkt" % m)
        path.write_bytes(lg.sign(m, body))
        paths.append(path)
    size = sum(p.stat().st_size for p in paths)
    floor = min(read_floor(paths) for _ in range(3))
    fmem = floor_memory(paths)
    kept = root / "ex-kept"
    shutil.copytree(lg.root, kept, symlinks=True)
    runs = []
    for i in range(3):
        if i:
            shutil.rmtree(lg.root)
            shutil.copytree(kept, lg.root, symlinks=True)
        runs.append(measured(lg, lg.hub, "league", "exchange"))
    elapsed = sorted(r[0] for r in runs)[1]
    mem = max(r[1] for r in runs)
    counted = len((lg.dir(lg.hub) / "leaguesold.dat").read_text().splitlines())
    assert counted == (BOARDS - 1) * PER_BOARD, counted
    return [("exchange at a hub of %d boards, %d sales packets of %d tickets (%.1f MB)" % (BOARDS, BOARDS - 1, PER_BOARD, size / 1e6),
             "%.2f s" % elapsed, "%.3f s" % floor, "%.0fx" % (elapsed / floor)),
            ("  peak memory", "%.1f MB" % mem, "%.1f MB" % fmem, "%.1fx" % (mem / fmem))]


def draw_figures(root):
    import random
    lg = League(root / "draw", 3, random.Random(2), block=50)
    close = lg.now + timedelta(minutes=5)
    lg.run(lg.hub, "league", "open", str(DRAW_TICKETS), "1000", stamp(close))
    boards = lg.boards
    with open(lg.dir(lg.hub) / "leaguesold.dat", "w") as f:
        for n in range(DRAW_TICKETS):
            f.write("%d %s CALLER%%20%d\n" % (n, boards[n % 3], n % 5003))
    lg.now = close + timedelta(hours=2)
    sold = lg.dir(lg.hub) / "leaguesold.dat"
    floor = min(read_floor([sold]) for _ in range(3))
    fmem = floor_memory([sold])
    elapsed, mem, out = measured(lg, lg.hub, "league", "draw")
    assert "winner 1:" in out, out
    return [("hub's draw at %d league tickets (leaguesold.dat %.1f MB; 2 result packets with the list)" % (DRAW_TICKETS, sold.stat().st_size / 1e6),
             "%.2f s" % elapsed, "%.3f s" % floor, "%.0fx" % (elapsed / floor)),
            ("  peak memory", "%.1f MB" % mem, "%.1f MB" % fmem, "%.0fx" % (mem / fmem))]


def main():
    with tempfile.TemporaryDirectory(prefix="bench-league-") as tmp:
        root = Path(tmp)
        rows = exchange_figures(root) + draw_figures(root)
    checks = subprocess.run([str(BUILD / "bin" / "bench_packet_check")], capture_output=True, text=True, check=True)
    for line in checks.stdout.splitlines():
        what, figure = line.split(": ")
        rows.append(("one packet's check (signature and hash), " + what, figure, "", ""))
    width = max(len(r[0]) for r in rows)
    print("| %s | figure | floor (one read) | ratio |" % "measure".ljust(width))
    print("|%s|---|---|---|" % ("-" * (width + 2)))
    for r in rows:
        print("| %s | %s | %s | %s |" % (r[0].ljust(width), r[1], r[2], r[3]))


if __name__ == "__main__":
    main()
