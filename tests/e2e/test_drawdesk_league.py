"""drawdesk's league commands as a sysop meets them: what they print, their refusals
(exit status 2, the reason on standard error, nothing changed) and their errors (exit
status 1: wrong words, a file missing or malformed)."""
import os
import random
import re
import subprocess
from datetime import timedelta

import pytest

from drawdesk_harness import DRAWDESK
from league_sim import SYSOP_CFG, League, stamp


def drawdesk(path, *words, env=None):
    return subprocess.run([str(DRAWDESK), "league", *words], cwd=path, capture_output=True, text=True, timeout=30,
                          env=env or dict(os.environ, TZ="UTC"))


@pytest.fixture
def lonely(tmp_path):
    (tmp_path / "sysop.cfg").write_bytes(SYSOP_CFG)
    assert subprocess.run([str(DRAWDESK), "reset"], cwd=tmp_path).returncode == 0
    return tmp_path


@pytest.mark.parametrize("words,status,error", [
    ([], 1, "drawdesk: league needs a command (keygen, create, add, join, open, exchange, status, draw, leave)"),
    (["frob"], 1, "drawdesk: unknown league command 'frob'"),
    (["open", "10"], 1, "drawdesk: league open takes TOTAL PER-CALLER \"YYYY-MM-DD HH:MM:SS\" (the close, UTC)"),
    (["create", "cave", "a/b"], 1, "drawdesk: the board's name 'a/b' is not 1-32 of A-Z a-z 0-9 . _ -"),
    (["join", "cave", "m1", "hub", "12ab", "in", "out"], 1,
     "drawdesk: a public key is 64 lower-case hex digits (as league keygen prints it)"),
    (["create", "cave", "hub"], 2, "drawdesk: no board key: make one with drawdesk league keygen first"),
    (["exchange"], 1, "drawdesk: league.cfg: the file is missing"),
    (["leave"], 2, "drawdesk: this board is in no league"),
])
def test_wrong_words_and_refusals_change_nothing(lonely, words, status, error):
    before = sorted(p.name for p in lonely.iterdir())
    r = drawdesk(lonely, *words)
    assert r.returncode == status, r.stderr
    assert r.stderr.splitlines()[0] == error
    assert sorted(p.name for p in lonely.iterdir()) == before


def test_a_key_is_made_once_and_kept_to_its_owner(lonely):
    first = drawdesk(lonely, "keygen")
    assert first.returncode == 0 and first.stdout.startswith("public key: ")
    assert oct((lonely / "board.key").stat().st_mode & 0o777) == "0o600"
    seed = (lonely / "board.key").read_text().splitlines()[1][:64]  # the secret half of the key
    assert seed not in first.stdout + first.stderr
    again = drawdesk(lonely, "keygen")
    assert again.returncode == 2 and again.stdout == first.stdout and seed not in again.stdout + again.stderr
    (lonely / "sold.dat").write_bytes(b'"ANN","ABCD1"\r\n')
    r = drawdesk(lonely, "create", "cave", "hub")
    assert r.returncode == 2 and "sold.dat holds tickets of this board's own round" in r.stderr
    (lonely / "sold.dat").write_bytes(b"")
    os.chmod(lonely / "board.key", 0o644)
    r = drawdesk(lonely, "create", "cave", "hub")
    assert r.returncode == 1
    assert r.stderr == "drawdesk: board.key: the secret key is readable by others (chmod 600 it)\n"
    assert not (lonely / "league.cfg").exists()


def test_the_round_commands_refuse_out_of_turn_and_tell_the_round(tmp_path):
    lg = League(tmp_path, 3, random.Random(1))
    member = lg.members[0]
    r = lg.run(member, "league", "draw", check=False)
    assert r.returncode == 2 and r.stderr == "drawdesk: the hub draws the league's round; this board is a member\n"
    r = lg.run(member, "league", "open", "10", "1", stamp(lg.now + timedelta(hours=1)), check=False)
    assert r.returncode == 2 and r.stderr == "drawdesk: only the hub opens a league round\n"
    r = lg.run(lg.hub, "league", "open", "10", "1", stamp(lg.now - timedelta(minutes=1)), check=False)
    assert r.returncode == 2 and r.stderr.startswith("drawdesk: the close must be later than now")
    close = lg.now + timedelta(hours=1)
    opened = lg.run(lg.hub, "league", "open", "300", "4", stamp(close))
    assert opened.stdout == "round: 1\ntickets: 300\nboards: 3\nclose: %s UTC\n" % stamp(close)
    r = lg.run(lg.hub, "league", "open", "300", "4", stamp(close), check=False)
    assert r.returncode == 2 and r.stderr == "drawdesk: round 1 is still in play: draw it first\n"
    r = lg.run(lg.hub, "league", "draw", check=False)
    assert r.returncode == 2 and r.stderr.startswith("drawdesk: the draw of round 1 is due at ")
    lg.move(faults=False)
    lg.run(member, "league", "exchange")
    status = lg.run(member, "league", "status").stdout.splitlines()
    assert status[:6] == ["league: cave", "board: %s (member)" % member, "hub: hub", "round: 1", "state: open",
                          "tickets in the round: 300"]
    assert "board tickets left: 20" in status  # one block of the hub's 20
    assert not any(line.startswith("packets refused") for line in status)
    # A packet that does not check is set aside, logged with its reason, and counted in the status.
    (lg.box(lg.hub, member, "in") / "odd.pkt").write_bytes(b"raffle league packet 1\nleague cave\n")
    lg.run(member, "league", "exchange")
    status = lg.run(member, "league", "status").stdout.splitlines()
    assert status[-1] == "packets refused: 1 (in leaguerefused/, reasons in league.log)"
    assert (lg.dir(member) / "leaguerefused" / "odd.pkt").exists()
    assert "odd.pkt: not a league packet (or cut short)" in (lg.dir(member) / "league.log").read_text()
    lg.now = close + timedelta(hours=2)
    status = lg.run(member, "league", "status").stdout.splitlines()
    assert "state: RESULT OVERDUE" in status


def test_leaving_and_joining_again_starts_clean(tmp_path):
    lg = League(tmp_path, 2, random.Random(3))
    member = lg.members[0]
    lg.run(lg.hub, "league", "open", "40", "2", stamp(lg.now + timedelta(hours=1)))
    lg.move(faults=False)
    lg.run(member, "league", "exchange")
    cfg = (lg.dir(member) / "league.cfg").read_text()
    left = lg.run(member, "league", "leave")
    assert left.stdout == "league: left\n"
    assert not any((lg.dir(member) / f).exists() for f in ("league.cfg", "league.dat", "leaguelink.dat"))
    # Its own round again: the board's draw is no longer refused for the league.
    assert "league" not in subprocess.run([str(DRAWDESK), "status"], cwd=lg.dir(member), capture_output=True,
                                          text=True).stderr
    hub_key = re.search(r"^hub \S+ (\S+)$", cfg, re.M).group(1)
    lg.run(member, "league", "join", "cave", member, "hub", hub_key, lg.rel(member, lg.box("hub", member, "in")),
           lg.rel(member, lg.box(member, "hub", "out")))
    assert lg.run(member, "league", "status").stdout.splitlines()[3] == "round: 0"
