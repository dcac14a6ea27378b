"""A kill anywhere in the league's changes: strace stops drawdesk's league exchange (at
the hub and at a member) and the hub's league draw with SIGKILL at the n-th call of each
kind that changes a file, for every kind and every n until the run gets through. After
each kill the league goes on as cron would run it (the same command again, then the
exchanges until every board has the result), and then: no journal or staged file is
left, the league never sold more than its total, every ticket saved on a board is
counted once at the hub or void on its board, and every board holds the hub's winners."""
import random
import re
import shutil
from collections import Counter
from datetime import timedelta

import pytest

from league_sim import League, stamp
from test_round_commit import CHANGES, STRACE, killed_at, sweep as sweep_calls

pytestmark = pytest.mark.skipif(STRACE is None, reason="strace is not installed (scripts/setup.sh installs it)")

TOTAL = 60
MOST = 120


def sold_dat_count(path):
    return len(re.findall(rb'"[^"]*","[^"]*"\r\n', path.read_bytes())) if path.exists() else 0


def results(lg, board):
    return [l for l in (lg.dir(board) / "league.dat").read_text().splitlines() if l.startswith(("result ", "winner "))]


def finish_and_check(lg, sold):
    for _ in range(12):
        lg.step()
        lg.exchange_all(faults=False)
        lg.run(lg.hub, "league", "draw", check=False)
        if all(results(lg, b)[:1] == ["result 1"] for b in lg.boards):
            break
    else:
        raise AssertionError("the league never finished its round")
    lg.exchange_all(faults=False)  # the results' acknowledgements
    for b in lg.boards:
        left = [p.name for p in lg.dir(b).iterdir() if p.name == "raffle.jnl" or p.name.endswith((".new", ".tmp"))]
        assert left == [], (b, left)
    hub_list = [l.split(" ", 2) for l in (lg.dir(lg.hub) / "leaguesold.dat").read_text().splitlines()]
    numbers = [n for n, _, _ in hub_list]
    assert len(numbers) == len(set(numbers)) <= TOTAL
    counted = Counter(board for _, board, _ in hub_list)
    for b in lg.boards:
        assert counted[b] + sold_dat_count(lg.dir(b) / "leaguevoid.dat") == sold[b], b
        assert results(lg, b) == results(lg, lg.hub), b


@pytest.fixture(scope="module")
def league(tmp_path_factory):
    """A hub and two members in the middle of a round: sales made and sent, block requests
    and grants under way, the close passed, everything in the hub's inbound."""
    lg = League(tmp_path_factory.mktemp("league") / "base", 3, random.Random(7), block=8, grace=30)
    close = lg.now + timedelta(minutes=62)
    lg.run(lg.hub, "league", "open", str(TOTAL), "9", stamp(close))
    sold = Counter()
    lg.exchange_all(faults=False)
    for b in lg.boards:
        sold[b] += lg.sell(b, [("ANN OF " + b, 5), ("BOB OF " + b, 2)])
    lg.exchange_all(faults=False)
    for b in lg.boards:
        sold[b] += lg.sell(b, [("CID OF " + b, 3)])
    for m in lg.members:
        lg.run(m, "league", "exchange")
    lg.move(faults=False)
    return lg, sold, close


def sweep(run_once):
    # write too: the journal, the kept packets and the postings are written with it.
    return sweep_calls(CHANGES + ["write"], run_once, most=MOST)


@pytest.mark.parametrize("who", ["hub", "member"])
def test_a_kill_anywhere_in_an_exchange_leaves_the_league_whole(tmp_path, league, who):
    base, sold, close = league

    def run_once(call, n):
        lg = base.copy(tmp_path / ("%s-%d" % (call, n)))
        board = lg.hub if who == "hub" else lg.members[0]
        if who == "member":
            lg.run(lg.hub, "league", "exchange")
            lg.move(faults=False)
            lg.now = close + timedelta(minutes=1)  # the member's final is due too
        r = lg.run(board, "league", "exchange", check=False, wrap=killed_at(call, n))
        lg.run(board, "league", "exchange")  # cron's next run
        finish_and_check(lg, sold)
        shutil.rmtree(lg.root)
        return r.returncode == 0

    assert sweep(run_once) > 10


def test_a_kill_anywhere_in_the_hubs_draw_leaves_the_league_whole(tmp_path, league):
    base, sold, close = league

    def run_once(call, n):
        lg = base.copy(tmp_path / ("%s-%d" % (call, n)))
        lg.now = close + timedelta(minutes=1)
        lg.exchange_all(faults=False)  # the finals in at the hub
        r = lg.run(lg.hub, "league", "draw", check=False, wrap=killed_at(call, n))
        finish_and_check(lg, sold)
        shutil.rmtree(lg.root)
        return r.returncode == 0

    assert sweep(run_once) > 10
