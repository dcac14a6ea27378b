"""Boards that move files with Debian's binkd, each in a network namespace of its own, for
the end-to-end tests of the league's mail.

    with Net(["hub", "m1", "m2"]) as net:          # namespaces and a veth pair hub<->member
        hub = net.board("hub", "1:100/1")           # a folder with binkd's folders beside it
        m1 = net.board("m1", "1:100/2")
        hub.config(nodes=[hub.node_line(m1, password="pw", hold=True)])
        m1.config(nodes=[m1.node_line(hub, password="pw", host=net.address("hub", "m1"))])
        hub.serve()                                 # binkd -s in the hub's namespace
        m1.poll(hub)                                # binkd -p -P 1:100/1, as cron runs it

The namespaces are made and removed by Net (as root: CI runs so; elsewhere the tests are
skipped, saying why); every binkd started is stopped by its own process id. Each member has
one veth pair to the hub, 10.231.N.1 (hub) and 10.231.N.2 (member N), and its loopback:
nothing of the machine's own network is touched. Every wait is bounded.
"""

import os
import shutil
import signal
import subprocess
import time
from pathlib import Path

import pytest

BINKD = shutil.which("binkd") or "/usr/sbin/binkd"
IP = shutil.which("ip") or "/usr/sbin/ip"
TC = shutil.which("tc") or "/usr/sbin/tc"
PORT = 24554
DEADLINE = 15.0


def can_make_namespaces():
    """None when this process can make network namespaces and run binkd, else the reason."""
    if os.geteuid() != 0:
        return "network namespaces need root (CI runs as root)"
    if not os.path.exists(BINKD):
        return "Debian's binkd is not installed (scripts/setup.sh installs it)"
    name = f"bkcheck{os.getpid()}"
    made = subprocess.run([IP, "netns", "add", name], capture_output=True, timeout=10)
    if made.returncode != 0:
        return "ip netns add failed: " + made.stderr.decode(errors="replace").strip()
    subprocess.run([IP, "netns", "del", name], capture_output=True, timeout=10)
    return None


def need_namespaces():
    reason = can_make_namespaces()
    if reason:
        pytest.skip(reason)


def run(args, timeout=DEADLINE, check=True, **kw):
    done = subprocess.run(args, capture_output=True, timeout=timeout, **kw)
    if check and done.returncode != 0:
        raise AssertionError(f"{args}: {done.returncode} {done.stderr.decode(errors='replace')}")
    return done


def wait_until(what, check, timeout=DEADLINE):
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        assert time.monotonic() < deadline, f"no {what} within {timeout} s"
        time.sleep(0.02)


class Board:
    """One board's mail: its binkd.cfg, its BSO outbound, the inbound folders, the file boxes
    of its links, and its log, all under `root`."""

    def __init__(self, net, name, address, root, ns=None):
        self.net, self.name, self.address, self.root = net, name, address, Path(root)
        self.ns_name = ns or name  # the namespace it runs in
        for d in ("outb", "inbound", "insecure", "boxes"):
            (self.root / d).mkdir(parents=True, exist_ok=True)
        self.cfg = self.root / "binkd.cfg"
        self.log = self.root / "binkd.log"
        self.server = None

    def box(self, other, direction):
        """The file box of the link to `other`: "out" (what binkd sends it) or "in"."""
        path = self.root / "boxes" / f"{direction}-{other.name}"
        path.mkdir(parents=True, exist_ok=True)
        return path

    def node_line(self, other, password="-", host="-", hold=False):
        """A binkd node line for the link to `other` with its two boxes."""
        return (f"node {other.address}@fidonet -md {host} {password} {'h' if hold else 'c'} "
                f"{self.box(other, 'out')} {self.box(other, 'in')}")

    def config(self, nodes=(), extra=()):
        """Writes binkd.cfg: the board's address and folders, the node lines, then `extra`."""
        lines = [f"log {self.log}", "loglevel 6", "conlog 0", f"domain fidonet {self.root / 'outb'} 1",
                 f"address {self.address}@fidonet", f'sysname "{self.name}"', 'sysop "Sysop"', 'location "Test"',
                 "nodeinfo 115200,TCP,BINKP", f"iport {PORT}", f"oport {PORT}", f"pid-file {self.root / 'binkd.pid'}",
                 f"inbound {self.root / 'inbound'}", f"inbound-nonsecure {self.root / 'insecure'}",
                 *nodes, *extra]
        self.cfg.write_text("\n".join(lines) + "\n")

    def log_text(self):
        return self.log.read_text(errors="replace") if self.log.exists() else ""

    def serve(self):
        """binkd -s in the board's namespace, returned once it listens."""
        mark = len(self.log_text())
        self.server = subprocess.Popen(self.net.in_ns(self.ns_name, [BINKD, "-s", "-q", str(self.cfg)]),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(f"{self.name}'s binkd listening", lambda: "listen on" in self.log_text()[mark:])
        return self.server

    def stop(self):
        if self.server and self.server.poll() is None:
            self.server.send_signal(signal.SIGTERM)
            try:
                self.server.wait(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
        self.server = None

    def poll(self, other, timeout=DEADLINE):
        """One poll of `other` as cron runs it: binkd -p -P ADDRESS CONFIG (its exit status,
        which says nothing of the session, is returned for the tests that show so)."""
        return run(self.net.in_ns(self.ns_name, [BINKD, "-p", "-P", other.address, "-q", str(self.cfg)]),
                   timeout=timeout, check=False).returncode

    def busy_files(self):
        return sorted(p.name for p in (self.root / "outb").iterdir() if p.suffix in (".bsy", ".csy"))


class Net:
    """The hub's namespace and one per member, each member joined to the hub by a veth pair."""

    def __init__(self, names, root=None):
        need_namespaces()
        self.names = list(names)  # the first is the hub
        self.tag = f"bk{os.getpid() % 100000}"
        self.root = root
        self.boards = {}
        self.made = []

    def ns(self, name):
        return f"{self.tag}-{name}"

    def in_ns(self, name, argv):
        return [IP, "netns", "exec", self.ns(name), *argv]

    def address(self, name, seen_from):
        """The address of board `name` on the link to `seen_from` (one of them is the hub)."""
        hub = self.names[0]
        member = seen_from if name == hub else name
        n = self.names.index(member)
        return f"10.231.{n}.{1 if name == hub else 2}"

    def __enter__(self):
        try:
            for name in self.names:
                run([IP, "netns", "add", self.ns(name)])
                self.made.append(self.ns(name))
                run([IP, "-n", self.ns(name), "link", "set", "lo", "up"])
            hub = self.names[0]
            for n, member in enumerate(self.names[1:], start=1):
                a, b = f"{self.tag}h{n}", f"{self.tag}m{n}"
                run([IP, "link", "add", a, "type", "veth", "peer", "name", b])
                run([IP, "link", "set", a, "netns", self.ns(hub)])
                run([IP, "link", "set", b, "netns", self.ns(member)])
                run([IP, "-n", self.ns(hub), "addr", "add", f"10.231.{n}.1/30", "dev", a])
                run([IP, "-n", self.ns(member), "addr", "add", f"10.231.{n}.2/30", "dev", b])
                run([IP, "-n", self.ns(hub), "link", "set", a, "up"])
                run([IP, "-n", self.ns(member), "link", "set", b, "up"])
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def board(self, name, address, root, ns=None):
        """A board called `name` running in the namespace `ns` (its own by default)."""
        b = Board(self, name, address, root, ns)
        self.boards[name] = b
        return b

    def link(self, name, up):
        """Takes a member's side of its link down (a board that vanished) or up again."""
        n = self.names.index(name)
        run([IP, "-n", self.ns(name), "link", "set", f"{self.tag}m{n}", "up" if up else "down"])

    def slow(self, name, rate):
        """Limits what a member sends to the hub to `rate` (tc's words, "1mbit"), or lifts the
        limit with None: a session that lasts long enough to be cut short mid-file, whatever
        the machine's speed."""
        n = self.names.index(name)
        dev = f"{self.tag}m{n}"
        if rate is None:
            run([IP, "netns", "exec", self.ns(name), TC, "qdisc", "del", "dev", dev, "root"])
            return
        done = run([IP, "netns", "exec", self.ns(name), TC, "qdisc", "add", "dev", dev, "root", "tbf", "rate", rate,
                    "burst", "16kb", "latency", "400ms"], check=False)
        assert done.returncode == 0, "tc's tbf queue (the kernel's sch_tbf) is needed: " + done.stderr.decode()

    def pids(self, name):
        """The processes running in board `name`'s namespace (the dead left out)."""
        listed = run([IP, "netns", "pids", self.ns(name)], check=False).stdout.split()
        alive = []
        for pid in map(int, listed):
            try:
                state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
            except OSError:
                continue
            if state not in ("Z", "X"):
                alive.append(pid)
        return alive

    def __exit__(self, *exc):
        for b in self.boards.values():
            b.stop()
        for ns in reversed(self.made):
            subprocess.run([IP, "netns", "del", ns], capture_output=True, timeout=DEADLINE)
        self.made = []
