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
from urllib.parse import unquote

import pytest

from browser import render_dom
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


def numbers_left(lg, board, round_no):
    """The numbers the board may still sell in round `round_no`, as its league.dat holds them."""
    text = (lg.dir(board) / "league.dat").read_text() if (lg.dir(board) / "league.dat").exists() else ""
    if "\nround %d\n" % round_no not in text or "\nsales open\n" not in text:
        return 0
    granted = sum(int(e) - int(s) for s, e in re.findall(r"^block (\d+) (\d+)$", text, re.M))
    return granted - int(re.search(r"^used (\d+)$", text, re.M).group(1))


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
        visited = set()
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
            # A caller's visit once the board holds the round with two numbers to sell (the
            # mail may bring its open or its next block late).
            for b in lg.boards[:VISITED]:
                if step >= 1 and b not in visited and numbers_left(lg, b, round_no) >= 2:
                    sold[(round_no, b)] += visit(lg, b, "VISITOR OF %s" % b.upper(), 2)
                    visited.add(b)
            lg.move()
            if step == 2:
                lg.forge(round_no)
            lg.run(lg.hub, "league", "exchange")
            lg.move()
            lg.step()
            step += 1
        assert visited == set(lg.boards[:VISITED]), (round_no, visited)
        # After the close: finals come in; the hub draws once they are in or the grace is over.
        for _ in range(30):
            lg.exchange_all(skip=(late,) if late else ())
            if lg.run(lg.hub, "league", "draw", check=False).returncode == 0:
                break
            lg.step()
        else:
            pytest.fail("the hub never drew round %d" % round_no)
        hub_list = [l.split(" ", 2) for l in (lg.dir(lg.hub) / "leaguesold.dat").read_text().splitlines()]
        # Every member gets the result, however often the mail loses it.
        for _ in range(40):
            lg.step()
            lg.exchange_all()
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


def hub_counts(lg):
    status = lg.run(lg.hub, "league", "status").stdout
    return {m.group(1): int(m.group(2)) for m in re.finditer(r"^board (\S+): (\d+) counted", status, re.M)}


def page_rows(lg, board, tmp_path):
    dom = render_dom(lg.dir(board) / "web" / "index.html", tmp_path)
    assert dom.all("script") == []
    return dom, {b: int(s) for b, s in zip(dom.texts("board"), dom.texts("sold"))}


def test_a_members_page_shows_every_boards_count_as_the_hub_told_it(tmp_path):
    """The hub tells each member the round's count per board: after the exchanges a member's
    page (as the browser renders it) lists every board with the hub's count, as of the hub's
    time; standings not signed by the hub, or sent by a member, are refused and logged and
    change nothing; after the draw every member's page shows the winners and the result's
    count of every board."""
    lg = League(tmp_path / "league", 4, random.Random(31))
    for b in lg.boards:
        (lg.dir(b) / "web").mkdir()
        (lg.dir(b) / "standings.cfg").write_bytes(b"web/index.html\r\n")
    close = lg.now + timedelta(hours=3)
    lg.run(lg.hub, "league", "open", "400", "6", stamp(close))
    # The hub's own sales counted before a member has taken the open: the member's first
    # exchange takes the open and the standings of its round together.
    lg.sell(lg.hub, [("EARLY BIRD", 2)])
    lg.run(lg.hub, "league", "exchange")
    lg.move(faults=False)
    first = lg.members[-1]
    lg.run(first, "league", "exchange")
    assert page_rows(lg, first, tmp_path)[1] == hub_counts(lg) == dict({b: 0 for b in lg.boards}, hub=2)
    for _ in range(2):
        for m in lg.members:
            lg.run(m, "league", "exchange")
        lg.move(faults=False)
    for i, b in enumerate(lg.boards):
        lg.sell(b, [("CALLER OF %s" % b.upper(), i + 1), ("ANOTHER", 2)])
    for _ in range(2):
        lg.exchange_all(faults=False)
    hub = hub_counts(lg)
    assert hub == {b: i + 3 + 2 * (b == lg.hub) for i, b in enumerate(lg.boards)}, hub
    told_at = stamp(lg.now)
    for m in lg.members:
        dom, rows = page_rows(lg, m, tmp_path)
        assert rows == hub, m
        assert dom.texts("asof") == ["Other boards as of the hub's last report, %s UTC; this board's own as of "
                                     "this page." % told_at]
        assert [e.text() for e in dom.all("li", "here")][0].endswith(m + str(hub[m]))
    status = lg.run(lg.members[0], "league", "status").stdout
    assert "the hub's standings: %d tickets counted as of %s UTC\n" % (sum(hub.values()), told_at) in status
    assert {m.group(1): int(m.group(2)) for m in re.finditer(r"^board (\S+): (\d+) counted by the hub$", status, re.M)} == hub

    # Forged standings: signed by a board that is no member, and by a member, in the hub's box
    # of m01; and a member's standings sent to the hub. None is taken; each is logged.
    victim, other = lg.members[0], lg.members[1]
    body = ("raffle league packet 1\nleague cave\nround 1\nkind standings\nfrom hub\nto %s\nseq 0\nprev %s\n"
            "sold 400\nat %s\nleague-left 0\ncounted %s 400\nend\n" % (victim, "0" * 64, stamp(lg.now), other))
    lg.inject((lg.hub, victim), lg.sign("outsider", body), "forge")
    lg.inject((lg.hub, victim), lg.sign(other, body), "forge")
    lg.inject((victim, lg.hub), lg.sign(victim, body.replace("from hub\nto %s" % victim, "from %s\nto hub" % victim)),
              "forge")
    lg.step()
    lg.exchange_all(faults=False)
    assert hub_counts(lg) == hub
    for receiver, path in lg.injected:
        log = (lg.dir(receiver) / "league.log").read_text()
        where = "/".join(path.split("/")[-4:])
        assert re.search(r"refused \S*%s: \S" % re.escape(where), log), (receiver, path, log)
        assert not os.path.exists(path)
    assert "standings are the hub's to send, and this board is the hub" in (lg.dir(lg.hub) / "league.log").read_text()
    _, rows = page_rows(lg, victim, tmp_path)
    assert rows == hub

    # More sales on one board: every member is told again.
    lg.sell(other, [("LATE BUYER", 4)])
    lg.exchange_all(faults=False)
    lg.exchange_all(faults=False)
    hub = hub_counts(lg)
    assert hub[other] == 3 + lg.boards.index(other) + 4
    for m in lg.members:
        assert page_rows(lg, m, tmp_path)[1] == hub, m
    # The older standings delivered again: ignored, the newer kept.
    older = next(data for link, data in lg.seen if link == (lg.hub, victim) and b"kind standings" in data)
    lg.deliver((lg.hub, victim), "again.pkt", older)
    lg.run(victim, "league", "exchange")
    assert page_rows(lg, victim, tmp_path)[1] == hub
    assert re.search(r"ignored \S*again.pkt: standings of \d+ tickets, not newer than those held \(%d\)" % sum(hub.values()),
                     (lg.dir(victim) / "league.log").read_text())

    # The close, the finals, the draw, the result on every member.
    lg.now = close + timedelta(minutes=1)
    lg.exchange_all(faults=False)
    lg.exchange_all(faults=False)
    lg.run(lg.hub, "league", "draw")
    lg.move(faults=False)
    for m in lg.members:
        lg.run(m, "league", "exchange")
    winners = [l.split(" ")[2:5] for l in result_lines(lg.dir(lg.hub)) if l.startswith("winner ")]
    assert len(winners) == 3
    for b in lg.boards:
        dom, rows = page_rows(lg, b, tmp_path)
        assert rows == hub, b
        assert dom.texts("winner") == [unquote(name) for _, _, name in winners], b
        assert dom.texts("from") == ["of " + board for board, _, _ in winners], b
        assert dom.texts("code") == ["ticket " + code for _, code, _ in winners], b
        assert dom.texts("asof") == ["As the hub counted them for the draw."], b
        assert "counted %s %d\n" % (other, hub[other]) in (lg.dir(b) / "league.dat").read_text()
