#!/usr/bin/python3
"""The league's mail over Debian's binkd, measured: one hub's real binkd in a network
namespace and 50 members (each its own binkd.cfg, FTN address, password and file boxes) in
a second one, joined by a veth pair. Each member polls the hub once (binkd -p -P, as its cron
line does), sending a packet-sized file from its outbound box and taking the one the hub holds
for it. Figures: the 50 polls one after another and all at once, from the first poll to the
last file in place (every file checked byte for byte), and one poll with nothing to do.
Run as root (network namespaces); prints one table.

    sudo tests/bench/bench_league_binkd.py [--members 50] [--runs 5]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from binkd_net import BINKD, Net, can_make_namespaces  # noqa: E402

PACKET = 1200  # bytes: about a sales packet of a few dozen tickets


def setup(net, root, members):
    hub = net.board("hub", "1:100/1", root / "hub")
    boards = [net.board(f"m{i}", f"1:100/{i + 2}", root / f"m{i}", ns="members") for i in range(members)]
    hub.config(nodes=[hub.node_line(m, password=f"pw{i}", hold=True) for i, m in enumerate(boards)],
               extra=["skip unsecure !0 *"])
    for i, m in enumerate(boards):
        m.config(nodes=[m.node_line(hub, password=f"pw{i}", host=net.address("hub", "members"))],
                 extra=["skip unsecure !0 *"])
    hub.serve()
    return hub, boards


def load(hub, boards, run):
    for i, m in enumerate(boards):
        (m.box(hub, "out") / f"s{run}-{i}.lpk").write_bytes(bytes([65 + i % 26]) * PACKET)
        (hub.box(m, "out") / f"a{run}-{i}.lpk").write_bytes(bytes([97 + i % 26]) * PACKET)


def check(hub, boards, run):
    for i, m in enumerate(boards):
        got = hub.box(m, "in") / f"s{run}-{i}.lpk"
        back = m.box(hub, "in") / f"a{run}-{i}.lpk"
        assert got.read_bytes() == bytes([65 + i % 26]) * PACKET, got
        assert back.read_bytes() == bytes([97 + i % 26]) * PACKET, back
        got.unlink()
        back.unlink()


def poll_all(net, hub, boards, together):
    argv = lambda m: net.in_ns(m.ns_name, [BINKD, "-p", "-P", hub.address, "-q", str(m.cfg)])
    start = time.monotonic()
    if together:
        procs = [subprocess.Popen(argv(m), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for m in boards]
        for p in procs:
            p.wait(timeout=120)
    else:
        for m in boards:
            subprocess.run(argv(m), capture_output=True, timeout=60)
    return time.monotonic() - start


def print_table(rows):
    """(measure, figure) rows as a Markdown table, the columns as wide as their widest cell."""
    width = max(len(r[0]) for r in rows)
    fig = max(len("figure"), *(len(r[1]) for r in rows))
    print(f"| {'measure'.ljust(width)} | {'figure'.ljust(fig)} |")
    print(f"|{'-' * (width + 2)}|{'-' * (fig + 2)}|")
    for name, figure in rows:
        print(f"| {name.ljust(width)} | {figure.ljust(fig)} |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--members", type=int, default=50)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    reason = can_make_namespaces()
    if reason:
        sys.exit("bench_league_binkd: " + reason)
    rows = []
    with tempfile.TemporaryDirectory() as tmp, Net(["hub", "members"]) as net:
        hub, boards = setup(net, Path(tmp), args.members)
        for together in (False, True):
            times = []
            for run in range(args.runs):
                load(hub, boards, f"{int(together)}{run}")
                times.append(poll_all(net, hub, boards, together))
                check(hub, boards, f"{int(together)}{run}")
            how = "at once" if together else "one after another"
            rows.append((f"{args.members} member polls {how}, a {PACKET}-byte file each way (median of {args.runs})",
                         f"{statistics.median(times):.2f} s"))
        idle = []
        for _ in range(max(args.runs, 11)):
            idle.append(poll_all(net, hub, boards[:1], False))
        rows.append((f"one poll with nothing to do (median of {len(idle)})", f"{statistics.median(idle) * 1000:.1f} ms"))
    print_table(rows)


if __name__ == "__main__":
    main()
