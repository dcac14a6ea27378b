"""The round never sells more than it has, and no caller holds more than the allowance:
not within one visit, not with callers on several nodes at once, not with one caller on
two nodes, not with a name longer than players.dat keeps."""

import re

from drawdesk_harness import command
from test_concurrency import each, enter_together, players, take_tickets_together
from visit_harness import TODAY, Round, enter, menu_value, quit_visit, take_ticket

SOLD_LINE = re.compile(rb'"([^"]*)","([^"]*)"\r\n')


def sold(door):
    lines = SOLD_LINE.findall(door.file("sold.dat"))
    assert b"".join(b'"%s","%s"\r\n' % t for t in lines) == door.file("sold.dat")
    return [(n.decode("cp437"), c.decode()) for n, c in lines]


def status_line(door, key):
    run = command(door.path, "status")
    assert run.rc == 0, run.err
    return re.search(r"^%s: (.*)$" % key, run.out, re.M).group(1)


def test_g_refuses_once_the_round_has_no_ticket_left(tmp_path):
    """A round of 3 with an allowance of 5 sells 3."""
    door = Round(tmp_path, total=3, left=3, per_player=5)
    with door.start() as d:
        enter(d)
        codes = [take_ticket(d) for _ in range(3)]
        assert menu_value(d, 2) == "0"
        d.type("g")
        d.wait_until(lambda: "Sorry, there are no tickets left!!" in d.caller.row(20), "the refusal")
        assert d.caller.row(20).index("Sorry") == 45
        d.wait_until(lambda: "Sorry" not in d.caller.row(20), "the refusal cleared")
        assert (menu_value(d, 2), menu_value(d, 6)) == ("0", "2")
        quit_visit(d)
    assert sold(door) == [("JOHN DOE", c) for c in codes]
    assert door.file("tickleft.dat") == b"0\r\n"
    assert players(door.file("players.dat")) == {"JOHN DOE": (TODAY, 3, 1)}
    assert status_line(door, "tickets left") == "0"


CODE = re.compile(r"[A-Y]{4}(?:0|[1-9][0-9]{0,4})")


def quit_together(doors):
    """Every caller presses Q at once; per door the codes it was told are void, and why."""
    each(doors, lambda d: d.type("q"))
    told = []
    for d in doors:
        d.wait_until(lambda: "Thanks for playing" in d.caller.text() or "Press (ENTER)" in d.caller.text(),
                     "the goodbye or the void tickets")
        text = d.caller.text()
        void = {}
        if "VOID" in text:
            assert "Sorry, some of your tickets are VOID!!" in d.caller.row(2)
            reason = None
            for row in range(4, 20):
                line = d.caller.row(row).strip()
                if line.endswith(":"):
                    reason = line
                elif line:
                    void.setdefault(reason, []).extend(CODE.findall(line))
            d.type("\r")
            d.wait_for("Thanks for playing")
        told.append(void)
    each(doors, lambda d: d.type("\r"))
    for d in doors:
        assert d.wait_exit() == 0
    return told


def play_together(door, names, tickets):
    """The callers on nodes 1, 2, ... take `tickets` each at the same moments and quit at
    once: the codes each took, and what each was told void."""
    for node, name in enumerate(names, 1):
        door.caller(name, node)
    doors = [door.start(node=node, drop_written=True) for node in range(1, len(names) + 1)]
    try:
        enter_together(doors)
        codes = take_tickets_together(doors, tickets)
        return codes, quit_together(doors)
    finally:
        each(doors, lambda d: d.close())


def test_four_callers_at_once_on_a_round_of_four_buy_four(tmp_path):
    door = Round(tmp_path, total=4, left=4, per_player=5)
    names = ["ANN", "BOB", "CY", "DEE"]
    codes, told = play_together(door, names, 2)
    got = sold(door)
    assert len(got) == 4
    assert door.file("tickleft.dat") == b"0\r\n"
    held = players(door.file("players.dat"))
    for name, taken, void in zip(names, codes, told):
        assert set(void) <= {"The round ran out of tickets for:"}
        lost = void.get("The round ran out of tickets for:", [])
        # The first tickets taken stand, the last are void; the caller is told which.
        assert [c for n, c in got if n == name] + lost == taken, name
        assert held[name] == (TODAY, len(taken) - len(lost), 1)


def test_one_caller_on_two_nodes_holds_the_allowance_once(tmp_path):
    door = Round(tmp_path, total=300, left=300, per_player=5)
    codes, told = play_together(door, ["ALICE", "ALICE"], 5)
    got = [c for _, c in sold(door)]
    # The first save stands whole; the second is void whole, and its caller told so.
    first = 0 if got == codes[0] else 1
    assert got == codes[first]
    assert told[first] == {}
    assert told[1 - first] == {"Those would pass your ticket limit (played on another node):": codes[1 - first]}
    assert players(door.file("players.dat")) == {"ALICE": (TODAY, 5, 2)}
    assert door.file("tickleft.dat") == b"295\r\n"


def test_a_name_longer_than_the_record_keeps_to_its_allowance(tmp_path):
    name = "BARTHOLOMEW JEREMIAH FITZGERALD-WORTHINGTON III"  # 47 characters
    door = Round(tmp_path, total=300, left=300, per_player=2)
    for visit in range(3):
        with door.start(name=name) as d:
            enter(d)
            if visit == 0:
                take_ticket(d)
                take_ticket(d)
            else:
                d.type("g")
                d.wait_until(lambda: "No Tries Left!!" in d.caller.row(20), "the allowance used")
                d.wait_until(lambda: "No Tries" not in d.caller.row(20), "the refusal cleared")
            quit_visit(d)
    assert players(door.file("players.dat")) == {name[:40]: (TODAY, 2, 3)}
    assert len(sold(door)) == 2
    assert door.file("tickleft.dat") == b"298\r\n"
