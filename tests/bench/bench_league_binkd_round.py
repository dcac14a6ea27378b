#!/usr/bin/python3
"""A whole league round over Debian's binkd, timed: one hub's real binkd in a network namespace
and 50 members (door directories set up with drawdesk's league commands, each its own binkd.cfg,
address and the session password drawdesk league mailer prints) in a second one. From the open to
every member holding the checked result: each member's exchange polls the hub (league.cfg's poll
line, a one-shot binkd -p -P), the hub's binkd runs the hub's exchange after each session that brought
a packet (its exec line), generated sales on every board (tests/e2e's league_seller). Run as root.

    sudo tests/bench/bench_league_binkd_round.py [--members 50] [--tickets 20]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
from datetime import datetime, timedelta
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from binkd_net import BINKD, Net, can_make_namespaces, wait_until  # noqa: E402
from bench_league_binkd import print_table  # noqa: E402
from drawdesk_harness import DRAWDESK  # noqa: E402
from league_sim import SELLER, SYSOP_CFG  # noqa: E402

T0 = datetime(2031, 6, 14, 12, 0, 0)
CLOSE = T0 + timedelta(hours=1)


def stamp(t):
    return t.strftime("%Y-%m-%d %H:%M:%S")


def env(t):
    return dict(os.environ, TZ="UTC", LINTEL_CLOCK_START=stamp(t))


class Board:
    def __init__(self, net, name, address, root, ns):
        self.net, self.name, self.address, self.root, self.ns = net, name, address, Path(root), ns
        self.door = self.root / "door"
        for d in ("door", "binkd/outbound", "binkd/inbound", "binkd/insecure"):
            (self.root / d).mkdir(parents=True)
        (self.door / "sysop.cfg").write_bytes(SYSOP_CFG)
        self.desk(T0, "reset")
        self.key = self.desk(T0, "league", "keygen").split()[-1]

    def desk(self, t, *words, check=True):
        done = subprocess.run(self.net.in_ns(self.ns, [str(DRAWDESK), "--dir", str(self.door), *words]),
                              capture_output=True, text=True, timeout=300, env=env(t))
        if check and done.returncode != 0:
            raise AssertionError(f"{self.name} {words}: {done.returncode} {done.stdout} {done.stderr}")
        return done.stdout

    def box(self, other, side):
        path = self.root / "league" / side / other
        path.mkdir(parents=True, exist_ok=True)
        return str(path)

    def binkd_cfg(self, serve):
        lines = [f"log {self.root}/binkd/binkd.log", "loglevel 4", "conlog 0",
                 f"domain fidonet {self.root}/binkd/outbound 1", f"address {self.address}@fidonet",
                 f'sysname "{self.name}"', 'sysop "Sysop"', 'location "Bench"', "nodeinfo 115200,TCP,BINKP",
                 "oport 24554", f"pid-file {self.root}/binkd/binkd.pid", f"inbound {self.root}/binkd/inbound",
                 f"inbound-nonsecure {self.root}/binkd/insecure", "kill-old-bsy 12h",
                 f"include {self.root}/binkd/league.inc"]
        if serve:
            lines.insert(9, "iport 24554")
        (self.root / "binkd" / "binkd.cfg").write_text("\n".join(lines) + "\n")
        (self.root / "binkd" / "league.inc").write_text(self.desk(T0, "league", "mailer"))

    def sell(self, t, *sales):
        args = [str(x) for s in sales for x in s]
        done = subprocess.run([str(SELLER), *args], cwd=self.door, env=env(t), capture_output=True, text=True, timeout=60)
        assert done.returncode == 0, done.stderr


def start_hub(hub, t):
    log = hub.root / "binkd" / "binkd.log"
    mark = len(log.read_text()) if log.exists() else 0
    subprocess.run(hub.net.in_ns("hub", [BINKD, "-D", str(hub.root / "binkd" / "binkd.cfg")]), env=env(t), check=True,
                   timeout=30)
    pid_file = hub.root / "binkd" / "binkd.pid"
    try:
        wait_until("the hub's binkd", lambda: log.exists() and "listen on" in log.read_text()[mark:])
    except AssertionError:
        if pid_file.exists():  # the daemon started, stopped by the id it wrote
            os.kill(int(pid_file.read_text().split()[0]), 15)
        raise
    return int(pid_file.read_text().split()[0])


def stop_hub(pid):
    os.kill(pid, 15)
    wait_until("the hub's binkd gone", lambda: not os.path.exists(f"/proc/{pid}"))


def all_members(members, t, *words):
    procs = [subprocess.Popen(m.net.in_ns(m.ns, [str(DRAWDESK), "--dir", str(m.door), *words]), env=env(t),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for m in members]
    for p in procs:
        p.wait(timeout=300)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--members", type=int, default=50)
    parser.add_argument("--tickets", type=int, default=20, help="tickets sold per board")
    args = parser.parse_args()
    reason = can_make_namespaces()
    if reason:
        sys.exit("bench_league_binkd_round: " + reason)
    with tempfile.TemporaryDirectory() as tmp, Net(["hub", "members"]) as net:
        hub_ip = net.address("hub", "members")
        hub = Board(net, "hub", "1:100/1", Path(tmp) / "hub", "hub")
        members = [Board(net, f"m{i:02d}", f"1:100/{i + 2}", Path(tmp) / f"m{i:02d}", "members")
                   for i in range(args.members)]
        hub.desk(T0, "league", "create", "bench", "hub")
        for m in members:
            hub.desk(T0, "league", "add", m.name, m.key, hub.box(m.name, "in"), hub.box(m.name, "out"))
            m.desk(T0, "league", "join", "bench", m.name, "hub", hub.key, m.box("hub", "in"), m.box("hub", "out"))
        with open(hub.door / "league.cfg", "a") as f:
            f.write(f"address {hub.address}\n" + "".join(f"mail {m.name} {m.address}\n" for m in members))
        for m in members:
            with open(m.door / "league.cfg", "a") as f:
                f.write(f"address {m.address}\nmail hub {hub.address} {hub_ip}:24554\n"
                        f"poll {BINKD} -p -P {hub.address} {m.root}/binkd/binkd.cfg\n")
        hub.binkd_cfg(serve=True)
        for m in members:
            m.binkd_cfg(serve=False)

        start = time.monotonic()
        pid = start_hub(hub, T0)
        try:
            hub.desk(T0, "league", "open", str(10 * args.tickets * (args.members + 1)), str(args.tickets), stamp(CLOSE))
            t = T0 + timedelta(minutes=1)
            for _ in range(2):
                all_members(members, t, "league", "exchange")
            opened = time.monotonic()
            for b in [hub] + members:
                b.sell(t, *[(f"CALLER{i}", 1) for i in range(args.tickets)])
            t += timedelta(minutes=5)
            for _ in range(2):
                all_members(members, t, "league", "exchange")
                hub.desk(t, "league", "exchange")
            stop_hub(pid)
            t = CLOSE + timedelta(minutes=1)
            pid = start_hub(hub, t)
            drawn = False
            for _ in range(4):
                all_members(members, t, "league", "exchange")
                hub.desk(t, "league", "exchange")
                if "tickets drawn from:" in hub.desk(t, "league", "draw", check=False):
                    drawn = True
                    break
            assert drawn, hub.desk(t, "league", "status")
            result = [line for line in hub.desk(t, "league", "status").splitlines() if line.startswith("winner ")]
            holding = 0
            for _ in range(3):
                all_members(members, t + timedelta(minutes=2), "league", "exchange")
                holding = sum(1 for m in members if [line for line in m.desk(t, "league", "status").splitlines()
                                                     if line.startswith("winner ")] == result)
                if holding == len(members):
                    break
        finally:
            stop_hub(pid)
        end = time.monotonic()
        counted = sum(int(line.split()[2]) for line in hub.desk(t, "league", "status").splitlines()
                      if line.startswith("board ") and " counted" in line)
        assert holding == len(members), f"{holding} of {len(members)} members hold the result"
        assert counted == args.tickets * (args.members + 1), counted
        rows = [(f"{args.members}-member league round over binkd, {args.tickets} tickets a board: open to every "
                 "member holding the checked result", f"{end - start:.1f} s"),
                ("of which the sales' exchanges, close, finals, draw and result", f"{end - opened:.1f} s")]
        print_table(rows)


if __name__ == "__main__":
    main()
