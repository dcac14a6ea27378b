"""The league simulator: a hub and its members as real door directories and the real
drawdesk, each board's callers buying through the door's own ticket path, and a mail layer
that loses, repeats, re-delivers after consumption, reorders, delays, cuts, alters,
forges (a non-member, a member in another's name) and replays packets of an earlier
round. On two boards (the hub's and a member's) a caller's real visit over a pty buys
tickets in every round beside the generated sales. One board is down across a close, so its final misses the draw. In every round:
the league never sells more than its total, every ticket sold is counted once at the hub
or told void on its board, every member holds the hub's winners, nothing forged, altered
or stale is counted, and every refusal is in the league's log with its reason.

LEAGUE_SIM=full runs the full league (50 boards, 3 rounds); the default is a small one
through the same code."""
import os
import random
import re
from collections import Counter
from datetime import timedelta

import pytest

from league_sim import League, stamp
from harness import DoorDir
from visit_harness import Round, enter, quit_visit, take_ticket

FULL = os.environ.get("LEAGUE_SIM") == "full"
BOARDS, ROUNDS, TOTAL = (50, 3, 4000) if FULL else (8, 2, 400)


def sold_dat_tickets(path):
    if not path.exists():
        return []
    return re.findall(rb'"([^"]*)","([^"]*)"\r\n', path.read_bytes())


def result_lines(board_dir):
    text = (board_dir / "league.dat").read_text()
    return [l for l in text.splitlines() if l.startswith(("result ", "winner "))]


VISITED = 2  # the hub and the first member


def door_of(lg, board):
    door = Round.__new__(Round)
    DoorDir.__init__(door, lg.dir(board))
    return door


def visit(lg, board, name, count):
    """A real visit on `board`: G `count` times, then Q; the tickets it saved."""
    with door_of(lg, board).start(name, env={"TZ": "UTC"}, clock=stamp(lg.now)) as d:
        enter(d)
        codes = [take_ticket(d) for _ in range(count)]
        quit_visit(d)
    return len(codes)


def exchange_all(lg, skip=()):
    for m in lg.members:
        if m not in skip:
            lg.run(m, "league", "exchange")
    lg.move()
    lg.run(lg.hub, "league", "exchange")
    lg.move()


def test_a_league_round_holds_whatever_the_mail_does(tmp_path):
    rng = random.Random(30)
    lg = League(tmp_path, BOARDS, rng)
    for b in lg.boards[:VISITED]:
        Round(lg.dir(b), lock="12-31-2099", left=0)  # the display files and the board's own files, once
    sold = Counter()     # (round, board) -> tickets the board's callers saved
    for round_no in range(1, ROUNDS + 1):
        close = lg.now + timedelta(minutes=31 * 7)
        lg.run(lg.hub, "league", "open", str(TOTAL), "6", stamp(close))
        late = lg.members[round_no % len(lg.members)] if round_no == 2 else None
        voids_before = {b: len(sold_dat_tickets(lg.dir(b) / "leaguevoid.dat")) for b in lg.boards}
        step = 0
        while lg.now < close:
            down = (late,) if late and lg.now >= close - timedelta(minutes=31 * 3) else ()
            for m in lg.members:
                if m not in down:
                    lg.run(m, "league", "exchange")
            for b in lg.boards:
                if b == late or rng.random() < 0.8:
                    sales = [("CALLER %d OF %s" % (rng.randrange(12), b.upper()), rng.randint(1, 4))
                             for _ in range(rng.randint(1, 3))]
                    sold[(round_no, b)] += lg.sell(b, sales)
            if step == 1:
                for b in lg.boards[:VISITED]:
                    sold[(round_no, b)] += visit(lg, b, "VISITOR OF %s" % b.upper(), 2)
            lg.move()
            if step == 2:
                lg.forge(round_no)
            lg.run(lg.hub, "league", "exchange")
            lg.move()
            lg.step()
            step += 1
        # After the close: finals come in; the hub draws once they are in or the grace is over.
        for _ in range(30):
            exchange_all(lg, skip=(late,) if late else ())
            if lg.run(lg.hub, "league", "draw", check=False).returncode == 0:
                break
            lg.step()
        else:
            pytest.fail("the hub never drew round %d" % round_no)
        hub_list = [l.split(" ", 2) for l in (lg.dir(lg.hub) / "leaguesold.dat").read_text().splitlines()]
        # Every member gets the result, however often the mail loses it.
        for _ in range(40):
            lg.step()
            exchange_all(lg)
            if all(result_lines(lg.dir(m))[:1] == ["result %d" % round_no] for m in lg.members):
                break
        else:
            pytest.fail("a member never got the result of round %d" % round_no)

        # Never oversold, each number once, nothing forged counted.
        numbers = [int(n) for n, _, _ in hub_list]
        assert len(numbers) == len(set(numbers)) <= TOTAL
        assert not any("FORGED" in name for _, _, name in hub_list)
        counted = Counter(board for _, board, _ in hub_list)
        # Every board's saved tickets: counted at the hub, or void on the board (told to its callers).
        for b in lg.boards:
            voids = len(sold_dat_tickets(lg.dir(b) / "leaguevoid.dat")) - voids_before[b]
            assert counted[b] + voids == sold[(round_no, b)], b
        if late:
            assert len(sold_dat_tickets(lg.dir(late) / "leaguevoid.dat")) > voids_before[late]
        # One result everywhere.
        hub_result = result_lines(lg.dir(lg.hub))
        assert len(hub_result) == 4
        for m in lg.members:
            assert result_lines(lg.dir(m)) == hub_result, m
    kinds = Counter(p.split("/")[-1].split("-")[0] for _, p in lg.injected)
    assert kinds["forge"] == 3 * ROUNDS and kinds["cut"] and kinds["alter"], kinds
    # Every forged, altered or cut copy was refused with its reason, and set aside.
    for receiver, path in lg.injected:
        log = (lg.dir(receiver) / "league.log").read_text(errors="replace")
        where = "/".join(path.split("/")[-4:])  # mail/LINK/in/NAME, as league.cfg names the folder
        assert re.search(r"refused \S*%s: \S" % re.escape(where), log), (receiver, path)
        assert not os.path.exists(path)
