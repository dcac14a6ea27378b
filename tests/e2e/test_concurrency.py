"""Several nodes at once: doors on several pseudo-terminals take tickets and quit at the
same moments, round after round. No ticket may be lost or counted twice."""

import collections
import fcntl
import re
import signal
import struct

import pytest

from process_wait import waits_for_lock
from visit_harness import MENU_MARK, TICKET, TODAY, Round, enter, record, take_ticket, ticket_lines, wait_quiet

NODES = ["ALICE", "BOB", "CAROL", "ALICE", "DAVE"]  # ALICE calls on two nodes at once
ROUNDS = 20
START = 1000


def each(doors, action):
    for d in doors:
        action(d)


def take_tickets_together(doors, count):
    """Every door presses G at once, `count` times; the codes each got."""
    codes = [[] for _ in doors]
    for _ in range(count):
        marks = [len(d.caller.raw) for d in doors]
        each(doors, lambda d: d.type("g"))
        for i, d in enumerate(doors):
            d.wait_until(lambda: TICKET.search(d.caller.row(20)), "a ticket")
            d.wait_until(lambda: b"ENTER" in d.caller.raw[marks[i]:], "the pause")
            codes[i].append(TICKET.search(d.caller.row(20)).group(1))
        each(doors, lambda d: d.type("\r"))
        for i, d in enumerate(doors):
            d.wait_until(lambda: d.caller.raw.find(b"[22;1f", marks[i]) >= 0 and "You Get" not in d.caller.row(20),
                         "the key reading again")
    return codes


def enter_together(doors):
    """Every door answers the colour question and the title at once: all at the menu."""
    for d in doors:
        d.wait_for("Select [C]olor or [M]ono")
    each(doors, lambda d: d.type("c"))
    for d in doors:
        d.wait_for("Press (ENTER) to Continue")
    each(doors, lambda d: d.type("\r"))
    for d in doors:
        d.wait_for(MENU_MARK)
        wait_quiet(d)


def players(data):
    assert len(data) % 62 == 0
    found = {}
    for i in range(0, len(data), 62):
        name = data[i:i + 40].decode("cp437").rstrip()
        assert name not in found, "%s holds two records" % name
        held, entries = struct.unpack("<qi", data[i + 50:i + 62])
        found[name] = (data[i + 40:i + 50].decode(), held // 10000, entries)
    return found


@pytest.mark.alone
def test_doors_saving_at_the_same_moments_lose_nothing(tmp_path):
    door = Round(tmp_path, total=START, left=START, per_player=START, entries=1000, lock="12-31-2031")
    for node, name in enumerate(NODES, 1):
        door.caller(name, node)
    taken = collections.Counter()
    visits = collections.Counter()
    for round_number in range(ROUNDS):
        doors = [door.start(node=node, drop_written=True) for node in range(1, len(NODES) + 1)]
        try:
            enter_together(doors)
            codes = take_tickets_together(doors, 1 + round_number % 3)
            each(doors, lambda d: d.type("q"))  # five saves at once
            for d in doors:
                d.wait_for("Thanks for playing Brindle Raffle!")
            each(doors, lambda d: d.type("\r"))
            for d in doors:
                assert d.wait_exit() == 0
        finally:
            each(doors, lambda d: d.close())
        for name, got in zip(NODES, codes):
            taken.update((name, code) for code in got)
            visits[name] += 1

    sold = re.findall(rb'"([A-Z]+)","([A-Y]{4}\d+)"\r\n', door.file("sold.dat"))
    assert b"".join(b'"%s","%s"\r\n' % t for t in sold) == door.file("sold.dat")  # whole lines only
    assert collections.Counter((n.decode(), c.decode()) for n, c in sold) == taken
    assert door.file("tickleft.dat") == b"%d\r\n" % (START - len(sold))
    held = collections.Counter()
    for name, _ in taken.elements():
        held[name] += 1
    assert players(door.file("players.dat")) == {name: (TODAY, held[name], visits[name]) for name in visits}


def test_hang_up_while_the_save_waits_for_the_lock_saves_whole(tmp_path):
    door = Round(tmp_path, players=record("JOHN DOE", TODAY, 2, 1))
    with door.start() as d:
        enter(d)
        code = take_ticket(d)
        with open(door.path / "raffle.lck", "wb") as held:
            fcntl.lockf(held, fcntl.LOCK_EX)  # a draw in progress
            d.type("q")
            d.wait_until(lambda: waits_for_lock(d.proc.pid), "the save waiting for the lock")
            d.proc.send_signal(signal.SIGTERM)
            d.hang_up()
            assert d.proc.poll() is None
            assert door.file("players.dat") == record("JOHN DOE", TODAY, 2, 1)
        assert d.wait_exit() == 0
    assert door.file("players.dat") == record("JOHN DOE", TODAY, 3, 2)
    assert door.file("tickleft.dat") == b"249\r\n"
    assert door.file("sold.dat") == ticket_lines([("JOHN DOE", code)])
