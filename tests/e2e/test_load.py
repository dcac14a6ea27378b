"""Load: doors on sixty-four pseudo-terminals at once run a few hundred visits of new and
returning callers who take tickets and quit (some hang up instead), while the sysop draws
the winners and, later, resets the round with drawdesk through a pipe. Afterwards every
file of the round must agree with what the callers saw on their screens:

- sold.dat holds the tickets of visits saved since the last draw or reset, each visit's
  tickets once and together; a ticket of a visit that hung up is nowhere;
- a visit whose Q came after the last draw or reset ended is in sold.dat, one whose
  goodbye showed before it started is not;
- tickleft.dat is the round's start (the total after a draw, 0 after a reset) less the
  lines of sold.dat;
- players.dat holds each caller of those visits once, with the tickets held and the
  visits counted that sold.dat shows;
- the three winners of the draw are tickets of the round it ended.

The round is also checked under the round's lock (the doors wait at Q) as the draw and the
reset begin.

RAFFLE_LOAD_VISITS sets the number of visits (default 320, five per door); RAFFLE_LOAD_NODES
the number of doors at once (default 64). The defaults take a few seconds on two cores."""

import collections
import fcntl
import os
import random
import re
import select
import subprocess
import time

import pytest

from drawdesk_harness import DRAWDESK, printed_winners
from harness import CLOCK, RAFFLE, Door
from test_concurrency import players
from visit_harness import MENU_MARK, TICKET, TODAY, Round, menu_value

VISITS = int(os.environ.get("RAFFLE_LOAD_VISITS", "320"))
NODES = int(os.environ.get("RAFFLE_LOAD_NODES", "64"))
TOTAL = 100000
CALLERS = ["CALLER %02d" % n for n in range(40)]
VISIT_DEADLINE = 60.0  # for one visit, however loaded the machine
DRAW = "1\ny\ny\n\n5\n"
RESET = "4\n\n5\n"
VOID = "Sorry, some of your tickets are VOID!!"
CODE = re.compile(r"\b[A-Y]{4}(?:0|[1-9][0-9]{0,4})\b")


class Visit:
    def __init__(self, number, node, name, tickets, hang_up_after):
        self.number, self.node, self.name = number, node, name
        self.planned = tickets
        self.hang_up_after = hang_up_after  # None: the caller quits with Q
        self.codes = []
        self.outcome = None  # "saved", "hung up", "refused"
        self.q_at = self.goodbye_at = None


def run_visit(d, v):
    """The caller's side of one visit, as a generator of the conditions to wait for."""
    screen = d.caller
    yield lambda: "Select [C]olor or [M]ono" in screen.text()
    d.type("c")
    yield lambda: "Press (ENTER) to Continue" in screen.text()
    if "Sorry, there are no tickets left!!" in screen.text():
        v.outcome = "refused"
        d.type("\r")
        yield lambda: d.proc.poll() is not None
        return
    d.type("\r")
    yield lambda: MENU_MARK in screen.text() and menu_value(d, 6) != ""
    for n in range(v.planned):
        if v.hang_up_after == n:
            break
        mark = len(screen.raw)
        d.type("g")
        yield lambda: TICKET.search(screen.row(20)) and b"ENTER" in screen.raw[mark:]
        v.codes.append(TICKET.search(screen.row(20)).group(1))
        d.type("\r")
        yield lambda: screen.raw.find(b"[22;1f", mark) >= 0 and "You Get" not in screen.row(20)
    if v.hang_up_after is not None:
        v.outcome = "hung up"
        d.hang_up()
        yield lambda: d.proc.poll() is not None
        return
    v.q_at = time.monotonic()
    d.type("q")
    yield lambda: "Thanks for playing Brindle Raffle!" in screen.text() or VOID in screen.text()
    if VOID in screen.text():
        # The round ran out while the caller played (a reset came in between): the tickets
        # told void are not sold, the others are.
        yield lambda: "Press (ENTER) to Continue" in screen.text()
        void = {m.group(0) for r in range(4, 20) for m in CODE.finditer(screen.row(r))}
        assert void <= set(v.codes), void
        v.codes = [c for c in v.codes if c not in void]
        d.type("\r")
        yield lambda: "Thanks for playing Brindle Raffle!" in screen.text()
    v.goodbye_at = time.monotonic()
    v.outcome = "saved"
    d.type("\r")
    yield lambda: d.proc.poll() is not None


class Sysop:
    """drawdesk run through a pipe while the doors go on."""

    def __init__(self, door, script):
        env = dict(os.environ, LINTEL_CLOCK_START=CLOCK)
        env.pop("LINTEL_CONSOLE", None)
        self.script = script
        self.started = time.monotonic()
        self.proc = subprocess.Popen([str(DRAWDESK)], cwd=door.path, env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.proc.stdin.write(script.encode())
        self.proc.stdin.close()
        self.ended = self.out = None

    def poll(self):
        if self.ended is None and self.proc.poll() is not None:
            self.ended = time.monotonic()
            self.out = self.proc.stdout.read().decode("cp437")
            err = self.proc.stderr.read().decode("cp437")
            assert self.proc.returncode == 0, err
        return self.ended is not None


def check_round(door, visits, start):
    """The round's files, read under the round's lock (no door saves meanwhile), agree with
    the visits: sold.dat is made of whole visits, each once; tickleft.dat is `start` less
    its lines; players.dat counts for each caller the tickets and the visits sold.dat
    shows. The visits found in sold.dat."""
    with open(door.path / "raffle.lck", "a+b") as lock:
        fcntl.lockf(lock, fcntl.LOCK_EX)
        sold_data, left, held_by = door.file("sold.dat"), door.file("tickleft.dat"), door.file("players.dat")
    sold = re.findall(rb'"(CALLER \d\d)","([A-Y]{4}\d+)"\r\n', sold_data)
    assert b"".join(b'"%s","%s"\r\n' % t for t in sold) == sold_data, "whole lines only"
    sold = [(n.decode(), c.decode()) for n, c in sold]

    # Each visit that reached Q has its tickets in sold.dat together, once, or not at all;
    # nothing else is there (a visit that hung up has its tickets nowhere).
    blocks = {}
    all_void = set()  # saved with every ticket void: the record counts the visit, sold.dat has none
    for v in visits:
        if v.q_at is None:
            continue
        if not v.codes:
            if v.outcome == "saved":
                all_void.add(v)
            continue
        block = [(v.name, c) for c in v.codes]
        at = [i for i in range(len(sold) - len(block) + 1) if sold[i:i + len(block)] == block]
        assert len(at) <= 1, "visit %d saved twice" % v.number
        if at:
            blocks[at[0]] = v
    covered = sorted((i, i + len(v.codes)) for i, v in blocks.items())
    assert [i for span in covered for i in range(*span)] == list(range(len(sold))), "lines of no saved visit"

    assert left == b"%d\r\n" % (start - len(sold))
    in_sold = set(blocks.values()) | all_void
    held = collections.Counter(name for name, _ in sold)
    counted = collections.Counter(v.name for v in in_sold)
    assert players(held_by) == {name: (TODAY, held[name], counted[name]) for name in counted}
    return in_sold


@pytest.mark.alone
def test_many_doors_with_a_draw_and_a_reset_in_between(tmp_path):
    rng = random.Random(int(os.environ.get("RAFFLE_LOAD_SEED", "1")))
    door = Round(tmp_path, total=TOTAL, left=TOTAL, per_player=TOTAL, entries=TOTAL, lock="12-31-2031")
    for node in range(1, NODES + 1):
        door.caller(CALLERS[0], node)
    plans = []
    for number in range(VISITS):
        tickets = rng.randint(1, 3)
        hang = rng.randrange(tickets + 1) if rng.random() < 0.1 else None
        plans.append((rng.choice(CALLERS), tickets, hang))
    # The draw when 40% of the visits have started, the reset at 80% (the visits after it
    # are refused: no tickets left).
    events = [(int(VISITS * 0.4), "draw", DRAW), (int(VISITS * 0.8), "reset", RESET)]
    sysops = {}
    rounds = {}  # the visits found in sold.dat as each drawdesk run began
    visits = []
    running = {}  # node -> (door, visit, generator, condition, started)

    def start_next(node):
        if len(visits) == VISITS:
            return
        name, tickets, hang = plans[len(visits)]
        v = Visit(len(visits), node, name, tickets, hang)
        visits.append(v)
        door.write_door_sys(f"node{node}/door.sys", name=name, node=node)
        d = Door(door, [RAFFLE, door.path / f"node{node}/raffle.cfg"], console=False)
        gen = run_visit(d, v)
        running[node] = (d, v, gen, next(gen), time.monotonic())
        start_sysop()

    def start_sysop():
        """The next drawdesk run once its share of visits has started and the one before
        it has ended."""
        for at, kind, script in events:
            if kind in sysops:
                if not sysops[kind].poll():
                    return
                continue
            if len(visits) >= at:
                # The round as this run finds it, checked while the doors wait at Q.
                rounds[kind] = check_round(door, visits, TOTAL)
                sysops[kind] = Sysop(door, script)
            return

    try:
        for node in range(1, NODES + 1):
            start_next(node)
        while running or len(sysops) < len(events) or any(not s.poll() for s in sysops.values()):
            start_sysop()
            fds = {}
            for d, *_ in running.values():
                for fd in d._fds():
                    fds[fd] = d
            ready = select.select(list(fds), [], [], 0.05)[0] if fds else []
            for d in {fds[fd] for fd in ready}:
                d.pump(0)
            for node, (d, v, gen, condition, started) in list(running.items()):
                if not condition():
                    assert time.monotonic() - started < VISIT_DEADLINE, "visit %d stuck\n%s" % (v.number, d.describe())
                    continue
                condition = next(gen, None)
                if condition is not None:
                    running[node] = (d, v, gen, condition, started)
                    continue
                assert d.proc.returncode == 0, d.describe()
                d.close()
                del running[node]
                start_next(node)
    finally:
        for d, *_ in running.values():
            d.close()

    draw, reset = sysops["draw"], sysops["reset"]
    assert draw.started < draw.ended < reset.started < reset.ended
    # The round before the draw and the one between the draw and the reset were found
    # whole under the lock as each drawdesk run began (see start_sysop).
    in_sold = check_round(door, visits, 0)
    saved = [v for v in visits if v.outcome == "saved"]
    for v in saved:
        if v.q_at > reset.ended:
            assert v in in_sold, "visit %d saved after the reset is missing" % v.number
        if v.goodbye_at < reset.started:
            assert v not in in_sold, "visit %d saved before the reset survived it" % v.number

    # A caller who saved in the moment between the draw's reading of sold.dat and its
    # recording makes drawdesk refuse the recording; otherwise the winners are tickets
    # of the round the draw ended: saved before it ended, and not in the next round.
    if "Prize winners have been picked" in draw.out:
        drawn_round = {(v.name, c) for v in visits if v.q_at is not None and v.q_at < draw.ended
                       and v.outcome == "saved" and v not in rounds["reset"] for c in v.codes}
        assert set(printed_winners(draw.out)) <= drawn_round
    else:
        assert "sold.dat has changed since the winners were drawn" in draw.out, draw.out
    outcomes = collections.Counter(v.outcome for v in visits)
    print("visits: %s; sold.dat at the draw %d lines, at the reset %d, at the end %d" % (
        dict(outcomes), *(sum(len(v.codes) for v in r) for r in (rounds["draw"], rounds["reset"], in_sold))))
    assert outcomes["saved"] > VISITS // 2
