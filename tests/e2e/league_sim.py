"""A league of real door directories and the real drawdesk, with a mail layer between
their folders that loses, repeats, reorders, delays, cuts, alters, forges and replays
packets. Used by the league simulator and the league's kill sweep.

Each link has two folders per direction: the sender's outbound box (drawdesk leaves
packets there) and the receiver's inbound box (the mail layer delivers there). The clock
is the programs' own: LINTEL_CLOCK_START with TZ=UTC, moved on by the simulator."""

import os
import random
import re
import subprocess
from datetime import datetime, timedelta
from pathlib import Path

from drawdesk_harness import DRAWDESK, BUILD

SELLER = BUILD / "bin" / "league_seller"
START = datetime(2030, 3, 1, 12, 0, 0)

SYSOP_CFG = b"".join(line + b"\r\n" for line in [
    b"500", b"10", b"color.ans", b"mono.asc", b"12-31-2099", b"99", b"3",
    b"A modem", b"", b"", b"A mouse pad", b"", b"", b"A sticker", b"", b""])


def stamp(t):
    return t.strftime("%Y-%m-%d %H:%M:%S")


class League:
    def __init__(self, root, boards, rng, block=20, grace=60, resend=30):
        self.root = Path(root)
        self.rng = rng
        self.now = START
        self.hub = "hub"
        self.members = ["m%02d" % i for i in range(1, boards)]
        self.boards = [self.hub] + self.members
        self.keys = {}
        for b in self.boards + ["outsider"]:
            d = self.dir(b)
            d.mkdir(parents=True)
            (d / "sysop.cfg").write_bytes(SYSOP_CFG)
            self.run(b, "reset")
            self.keys[b] = self.run(b, "league", "keygen").stdout.split()[-1]
        self.run(self.hub, "league", "create", "cave", self.hub)
        for m in self.members:
            for a, z in ((m, self.hub), (self.hub, m)):
                self.box(a, z, "out").mkdir(parents=True)
                self.box(a, z, "in").mkdir(parents=True)
            # Folders relative to the door directory: the kill sweep copies whole leagues.
            self.run(self.hub, "league", "add", m, self.keys[m], self.rel(self.hub, self.box(m, self.hub, "in")),
                     self.rel(self.hub, self.box(self.hub, m, "out")))
            self.run(m, "league", "join", "cave", m, self.hub, self.keys[self.hub],
                     self.rel(m, self.box(self.hub, m, "in")), self.rel(m, self.box(m, self.hub, "out")))
        cfg = self.dir(self.hub) / "league.cfg"
        text = cfg.read_text()
        text = text.replace("block 50\n", "block %d\n" % block).replace("grace-minutes 60\n", "grace-minutes %d\n" % grace)
        cfg.write_text(text)
        for b in self.boards:
            c = self.dir(b) / "league.cfg"
            c.write_text(c.read_text().replace("resend-minutes 30\n", "resend-minutes %d\n" % resend))
        self.held = []       # (steps left, link, name, bytes): delayed or re-delivered copies
        self.seen = []       # every delivered packet's bytes, for replays
        self.injected = []   # (receiver, path) of every forged, altered or cut copy
        self.counter = 0

    def rel(self, board, path):
        return os.path.relpath(path, self.dir(board))

    def copy(self, root):
        """The same league in another folder (the door directories, the mail, the clock)."""
        import copy
        import shutil
        shutil.copytree(self.root, root, symlinks=True)
        other = copy.copy(self)
        other.root = Path(root)
        other.held = []
        other.injected = []
        return other

    def dir(self, board):
        return self.root / board

    def box(self, sender, receiver, side):
        """The folder of the link from sender to receiver: "out" at the sender, "in" at the receiver."""
        return self.root / "mail" / ("%s-%s" % (sender, receiver)) / side

    def env(self):
        return dict(os.environ, TZ="UTC", LINTEL_CLOCK_START=stamp(self.now))

    def run(self, board, *args, check=True, wrap=lambda argv: argv):
        r = subprocess.run(wrap([str(DRAWDESK), *args]), cwd=self.dir(board), env=self.env(), capture_output=True,
                           text=True, timeout=120)
        if check and r.returncode != 0:
            raise AssertionError("%s: drawdesk %s: %d\n%s%s" % (board, " ".join(args), r.returncode, r.stdout, r.stderr))
        return r

    def sell(self, board, sales):
        args = []
        for name, count in sales:
            args += [name, str(count)]
        r = subprocess.run([str(SELLER), *args], cwd=self.dir(board), env=self.env(), capture_output=True, text=True,
                           timeout=60)
        assert r.returncode == 0, r.stderr
        return sum(int(m) for m in re.findall(r" sold (\d+) void", r.stdout))

    def sign(self, board, body):
        r = subprocess.run([str(SELLER), "--sign", str(self.dir(board) / "board.key")], input=body.encode("latin-1"),
                           capture_output=True, timeout=30)
        assert r.returncode == 0, r.stderr
        return r.stdout

    # ---- the mail layer ----

    def links(self):
        for m in self.members:
            yield (m, self.hub)
            yield (self.hub, m)

    def name(self):
        self.counter += 1
        return "x%06d.pkt" % self.counter

    def deliver(self, link, name, data):
        (self.box(*link, "in") / name).write_bytes(data)

    def inject(self, link, data, kind):
        name = "%s-%06d.pkt" % (kind, self.counter)
        self.counter += 1
        path = self.box(*link, "in") / name
        path.write_bytes(data)
        self.injected.append((link[1], str(path)))

    def move(self, faults=True):
        """Takes every packet out of every outbound box and delivers it, with faults."""
        rng = self.rng
        still = []
        for steps, link, name, data in self.held:
            if steps <= 0:
                self.deliver(link, name, data)
            else:
                still.append((steps - 1, link, name, data))
        self.held = still
        for link in self.links():
            out = self.box(*link, "out")
            files = sorted(p for p in out.iterdir() if not p.name.startswith("."))
            rng.shuffle(files)  # reordered
            for f in files:
                data = f.read_bytes()
                f.unlink()
                self.seen.append((link, data))
                if not faults:
                    self.deliver(link, f.name, data)
                    continue
                roll = rng.random()
                if roll < 0.08:
                    continue  # lost
                if roll < 0.14:
                    self.held.append((rng.randint(1, 3), link, self.name(), data))  # delayed
                    continue
                self.deliver(link, f.name, data)
                roll = rng.random()
                if roll < 0.05:
                    self.deliver(link, self.name(), data)  # duplicated at once
                elif roll < 0.10:
                    self.held.append((rng.randint(1, 4), link, self.name(), data))  # again after it was taken
                elif roll < 0.13:
                    self.inject(link, data[: rng.randint(0, len(data) - 1)], "cut")
                elif roll < 0.16:
                    b = bytearray(data)
                    i = rng.randrange(len(b))
                    b[i] = (b[i] + rng.randint(1, 255)) % 256
                    self.inject(link, bytes(b), "alter")

    def exchange_all(self, skip=(), faults=True):
        """Every member's exchange (but those of `skip`), the mail moved, the hub's, the mail moved."""
        for m in self.members:
            if m not in skip:
                self.run(m, "league", "exchange")
        self.move(faults)
        self.run(self.hub, "league", "exchange")
        self.move(faults)

    def forge(self, round_no):
        """Packets that must never count: a non-member's and a member's under another's name,
        and a replay of an earlier round."""
        victim = self.rng.choice(self.members)
        other = self.rng.choice([m for m in self.members if m != victim] or [victim])
        body = ("raffle league packet 1\nleague cave\nround %d\nkind sales\nfrom %s\nto hub\nseq 1\nprev %s\n"
                "ticket 0 FORGED\nsold 1\nend\n" % (round_no, victim, "0" * 64))
        self.inject((victim, self.hub), self.sign("outsider", body), "forge")
        self.inject((victim, self.hub), self.sign(other, body), "forge")
        self.inject((other, self.hub), self.sign(other, body), "forge")
        old = [(link, data) for link, data in self.seen if b"\nround %d\n" % round_no not in data]
        for link, data in self.rng.sample(old, min(3, len(old))):
            self.deliver(link, "replay-%06d.pkt" % self.counter, data)
            self.counter += 1

    def step(self, minutes=31):
        self.now += timedelta(minutes=minutes)
