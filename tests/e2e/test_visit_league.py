"""A caller's visits on a board that plays in a league, the league made and run with
drawdesk's league commands (a hub and one member, their links' folders shared, so the mail
never fails): the round on sale is the league's, its tickets come from the board's granted
blocks with the league's codes for those numbers, used-up blocks are told as a sold-out round
is, and once the league's result is in the door directory the L screen, both bulletins and
raffle.log show the winners with their boards. Also an overdue draw, tickets the league voided
because the board's mail was late, and the board's own draw refused until it leaves."""

import re
import shutil

import pytest

from drawdesk_harness import command, run
from fault_tools import snapshot
from harness import RAFFLE, Door
from test_round_commit import CHANGES, STRACE, holdings, killed_at, left_over, sweep
from visit_harness import (ESC, MENU_MARK, Round, answer_colour, enter, menu_values, position, quit_visit,
                           take_ticket, ticket_lines, wait_quiet)

RESET = ESC + b"[0m"
BELL = b"\x07"
ENV = {"TZ": "UTC"}  # the door's clock is then the league's UTC
OPENED = "2031-06-14 10:00:00"
CLOSE = "2031-06-14 12:00:00"  # the round's close; the hub's grace is an hour


def league_code(round_id, number):
    """The league's code of ticket `number` of round `round_id`, worked out here from the
    league's rule: index (n * 1000003 + r * 7919) mod 25^4 * 30000, its quotient by 30000 as
    four letters from A, then its remainder."""
    index = (number * 1000003 + round_id * 7919) % (25 ** 4 * 30000)
    high, low = divmod(index, 30000)
    letters = ""
    for _ in range(4):
        high, digit = divmod(high, 25)
        letters = chr(65 + digit) + letters
    return letters + str(low)


def desk(door, *words, at=OPENED):
    """drawdesk league WORDS in `door` at UTC time `at`; its printed lines."""
    r = command(door.path, "league", *words, env_extra={"TZ": "UTC", "LINTEL_CLOCK_START": at})
    assert r.rc == 0, (words, r.out, r.err)
    return r.out


def public_key(out):
    return next(l.split(": ", 1)[1] for l in out.splitlines() if l.startswith("public key: "))


def two_boards(tmp_path):
    """Hub_BBS (the hub, whose own door sells too) and its member Night_Owl in league Owls,
    with blocks of three tickets; each link's folders shared by both ends."""
    for folder in ("hub", "owl", "to_owl", "to_hub"):
        (tmp_path / folder).mkdir(parents=True)
    hub, owl = Round(tmp_path / "hub", left=0), Round(tmp_path / "owl", left=0)
    to_owl, to_hub = tmp_path / "to_owl", tmp_path / "to_hub"
    hub_key, owl_key = public_key(desk(hub, "keygen")), public_key(desk(owl, "keygen"))
    desk(hub, "create", "Owls", "Hub_BBS")
    desk(hub, "add", "Night_Owl", owl_key, to_hub, to_owl)
    desk(owl, "join", "Owls", "Night_Owl", "Hub_BBS", hub_key, to_owl, to_hub)
    cfg = hub.path / "league.cfg"  # the sysop's own edit: blocks of three
    cfg.write_text(re.sub(r"(?m)^block \d+$", "block 3", cfg.read_text()))
    return hub, owl


def exchange(hub, owl, at):
    """One mail session each way: the hub's exchange, the member's, the hub's again."""
    for board in (hub, owl, hub):
        desk(board, "exchange", at=at)


def opened_round(tmp_path, total="10", close=CLOSE):
    hub, owl = two_boards(tmp_path)
    desk(hub, "open", total, "2", close)
    exchange(hub, owl, OPENED)
    return hub, owl


def state_lines(door, key):
    """The values of league.dat's lines that start with `key`, each as its words."""
    return [l.split(" ")[1:] for l in door.file("league.dat").decode().splitlines() if l.split(" ")[0] == key]


def league_result(door):
    """The result league.dat holds: [(board, name, code)] in place order."""
    return [(w[1], w[3].replace("%20", " "), w[2]) for w in state_lines(door, "winner")]


def notice_at_the_door(d, rows):
    """The colour question answered, then a notice before the title: `rows` {row: text}
    all on the screen, and its pause."""
    answer_colour(d)
    d.wait_until(lambda: all(d.caller.row(r).strip() == t for r, t in rows.items()), "the notice's lines")
    d.wait_for("Press (ENTER) to Continue")


def refused_g(d, colours, text):
    """G answered with `text` at the ticket's place (in `colours`), gone after its pause."""
    mark = len(d.caller.raw)
    d.type("g")
    d.wait_for_bytes(position(20, 46) + ESC + colours + text.encode() + RESET + BELL, start=mark)
    d.wait_until(lambda: text not in d.caller.row(20), "the message cleared", timeout=8)


def visit_taking(door, name, count, **kw):
    """A visit of `name` that takes `count` tickets and leaves with Q; their codes."""
    with door.start(name, env=ENV, **kw) as d:
        enter(d)
        codes = [take_ticket(d) for _ in range(count)]
        quit_visit(d)
    return codes


def test_a_league_round_from_open_to_the_result_on_a_member_board(tmp_path):
    hub, owl = opened_round(tmp_path)
    [(start, end)] = [tuple(map(int, b)) for b in state_lines(owl, "block")]
    assert end - start == 3
    [[left]], [[day, time]] = state_lines(owl, "league-left"), state_lines(owl, "heard")
    heard = "%s-%s-%s %s" % (day[5:7], day[8:10], day[:4], time[:5])

    with owl.start("ANN", env=ENV) as d:
        enter(d)
        assert menu_values(d) == ["3", "10", "2", "06-14-2031 12:00 UTC", "2"]
        assert d.caller.row(8).strip() == "League round 1: %s tickets left league-wide (as of %s UTC)" % (left, heard)
        ann = [take_ticket(d), take_ticket(d)]
        assert d.caller.row(8).strip().startswith("League round 1: %d tickets left" % (int(left) - 2))
        refused_g(d, b"[1;33;40m" + ESC + b"[5;33;40m", "No Tries Left!!")
        quit_visit(d)
    with owl.start("BOB", env=ENV) as d:
        enter(d)
        bob = take_ticket(d)
        refused_g(d, b"[1;33;40m", "Sorry, there are no tickets left!!")  # the board's block is used up
        quit_visit(d)
    # Tickets from the board's block, in order, with the league's codes for their numbers.
    assert ann + [bob] == [league_code(1, n) for n in range(start, end)]
    assert owl.file("sold.dat") == ticket_lines([("ANN", ann[0]), ("ANN", ann[1]), ("BOB", bob)])
    # Before its next mail session the board has no ticket to sell: the door says so.
    with owl.start("DEE", env=ENV) as d:
        notice_at_the_door(d, {2: "Sorry, there are no tickets left!!",
                               3: "Check back when the league sends this board more!!"})
        d.type("\r")
        assert d.wait_exit() == 0
    [cy] = visit_taking(hub, "CY", 1)

    # After the close: the finals go in, the hub draws, the result comes back.
    exchange(hub, owl, "2031-06-14 12:05:00")
    desk(hub, "draw", at="2031-06-14 13:10:00")
    exchange(hub, owl, "2031-06-14 13:11:00")

    result = league_result(owl)
    assert result == league_result(hub)
    tickets = {("Night_Owl", "ANN", ann[0]), ("Night_Owl", "ANN", ann[1]), ("Night_Owl", "BOB", bob),
               ("Hub_BBS", "CY", cy)}
    assert set(result) <= tickets and len({name for _, name, _ in result}) == 3
    shown = ["%s (%s)" % (name, board) for board, name, _ in result]
    for door in (owl, hub):
        colour, plain = door.file("bull.ans").decode("cp437"), door.file("bull.asc").decode("cp437")
        assert "of league round 1 were:" in plain
        for place, name in zip(("FIRST", "SECOND", "THIRD"), shown):
            assert "\x1b[33m%s Prize Winner was: \x1b[37m%s\r\n" % (place, name) in colour
            assert "\r\n    %s Prize Winner was: %s\r\n" % (place, name) in plain
        log = door.file("raffle.log").decode("cp437")
        assert log.endswith("****  League round 1 Winners Were Picked!\r\n****  DATE: 06-14-2031\r\n" + "".join(
            "****  %s: %s ticket #%s\r\n" % (p, n, c) for p, n, (_, _, c) in zip(("1st", "2nd", "3rd"), shown, result)))

    # The next round opens; a caller of the member board sees the last one's winners.
    desk(hub, "open", "10", "2", "2031-06-15 12:00:00", at="2031-06-14 13:20:00")
    exchange(hub, owl, "2031-06-14 13:21:00")
    with owl.start("ANN", env=ENV, clock="2031-06-14 13:30:00") as d:
        enter(d)
        d.type("l")
        d.wait_for("Winners of the Last Round")
        d.wait_for("Press (ENTER) to Continue")
        assert d.caller.row(4).strip() == "League round 1"
        for row, (board, name, code) in zip((8, 14, 20), result):
            assert d.caller.row(row).strip() == "Winner was: %s (%s) with ticket # %s" % (name, board, code)
        d.type("\r")
        d.wait_for(MENU_MARK)
        wait_quiet(d)
        quit_visit(d)


def test_an_overdue_draw_is_shown_as_overdue(tmp_path):
    # The round closed at 12:00 and the hub has not drawn by 13:00, the end of its grace.
    hub, owl = opened_round(tmp_path)
    with owl.start("ANN", env=ENV, clock="2031-06-14 13:30:00") as d:
        notice_at_the_door(d, {2: "Sorry, the league round has closed until the", 3: "hub picks the winners!!",
                               5: "League round 1: the hub's draw is OVERDUE since 06-14-2031 13:00 UTC"})
        d.type("\r")
        assert d.wait_exit() == 0


def test_tickets_the_league_voided_for_late_mail_are_told_once(tmp_path):
    hub, owl = opened_round(tmp_path, total="20")
    ann = visit_taking(owl, "ANN", 2)
    for name in ("CY", "DEE", "EVE"):
        visit_taking(hub, name, 1)
    # The member's mail stops: the hub draws after the grace without its sales.
    desk(hub, "exchange", at="2031-06-14 12:05:00")
    desk(hub, "draw", at="2031-06-14 13:10:00")
    desk(owl, "exchange", at="2031-06-14 13:11:00")
    assert {name for _, name, _ in league_result(owl)} == {"CY", "DEE", "EVE"}

    with owl.start("ANN", env=ENV, clock="2031-06-14 13:30:00") as d:
        notice_at_the_door(d, {2: "Sorry, some of your tickets are VOID!!",
                               4: "This board's sales reached the league's draw too late for:",
                               5: "  ".join(ann)})
        d.type("\r")
        d.wait_until(lambda: "VOID" not in d.caller.text(), "the notice gone")
        d.hang_up()  # at the refusal (no round is open): the caller has been told
        assert d.wait_exit() == 0
    assert b"ANN" not in owl.file("leaguevoid.dat")
    with owl.start("ANN", env=ENV, clock="2031-06-14 13:40:00") as d:
        answer_colour(d)
        d.wait_for("Sorry, no league round is open!!")
        assert b"VOID" not in bytes(d.caller.raw)
        d.wait_for("Press (ENTER) to Continue")
        d.type("\r")
        assert d.wait_exit() == 0


def test_the_boards_own_draw_refuses_until_it_leaves_the_league(tmp_path):
    hub, owl = two_boards(tmp_path)
    for door, why in ((owl, "this board plays in league Owls; its hub Hub_BBS draws the rounds."),
                      (hub, "this board is the hub of league Owls; draw the league's round with: drawdesk league draw")):
        door.write("sold.dat", ticket_lines([("ANN", "AAAA1"), ("BOB", "BBBB2"), ("CY", "CCCC3")]))
        before = snapshot(door.path)
        r = command(door.path, "draw")
        assert (r.rc, r.out, r.err) == (2, "", "drawdesk: No draw: %s\n" % why)
        menu = run(door.path, "1\n\n5\n")
        assert menu.rc == 0 and "No draw: " + why in menu.out and "Are you sure" not in menu.out
        assert snapshot(door.path) == before
    # A board that leaves the league runs its own rounds again.
    owl.write("sold.dat", b"")
    desk(owl, "leave")
    owl.write("sold.dat", ticket_lines([("ANN", "AAAA1"), ("BOB", "BBBB2"), ("CY", "CCCC3")]))
    r = command(owl.path, "draw")
    assert r.rc == 0 and r.out.startswith("tickets sold: 3\n"), r.err


# ---- a kill at every step of a league visit's changes -----------------------------------------

def late_void_and_next_round(tmp_path):
    """A member board whose caller ANN has tickets the league voided (its mail came after the
    hub's draw) and a second round on sale: a visit of ANN then changes leaguevoid.dat (the
    notice told), league.dat (G) and the round's files (Q), each in a commit of its own."""
    hub, owl = opened_round(tmp_path, total="20")
    visit_taking(owl, "ANN", 2)
    for name in ("CY", "DEE", "EVE"):
        visit_taking(hub, name, 1)
    desk(hub, "exchange", at="2031-06-14 12:05:00")
    desk(hub, "draw", at="2031-06-14 13:10:00")
    desk(owl, "exchange", at="2031-06-14 13:11:00")
    desk(hub, "open", "20", "2", "2031-06-15 12:00:00", at="2031-06-14 13:20:00")
    exchange(hub, owl, "2031-06-14 13:21:00")
    assert b'"ANN"' in owl.file("leaguevoid.dat") and state_lines(owl, "round") == [["2"]]
    return owl


def killable_visit(d):
    """ANN's visit: the notice, the title, one G, Q and the goodbye, each step waited for
    unless the door has been killed first."""
    steps = [(lambda: "Select [C]olor" in d.caller.text(), "c"),
             (lambda: "VOID!!" in d.caller.text() and "Press (ENTER)" in d.caller.text(), "\r"),
             (lambda: "VOID!!" not in d.caller.text() and "Press (ENTER)" in d.caller.text(), "\r"),
             (lambda: menu_values(d)[4] == "2", "g"),
             (lambda: "You Get TICKET#" in d.caller.text() and "Press (ENTER)" in d.caller.text(), "\r"),
             (lambda: menu_values(d)[4] == "1", "q"),
             (lambda: "Thanks for playing" in d.caller.text(), "\r")]
    for ready, key in steps:
        d.wait_until(lambda: d.proc.poll() is not None or ready(), "the next step or the kill")
        if d.proc.poll() is not None:
            break
        d.type(key)
    return d.wait_exit()


@pytest.mark.skipif(STRACE is None, reason="strace is not installed (scripts/setup.sh installs it)")
def test_a_kill_at_any_step_of_a_league_visit_leaves_each_change_whole(tmp_path):
    made = late_void_and_next_round(tmp_path / "made")
    before = {name: made.file(name) for name in ("league.dat", "leaguevoid.dat", "sold.dat", "players.dat")}
    [[used]] = state_lines(made, "used")
    [(start, _), *_] = [tuple(map(int, b)) for b in state_lines(made, "block")]
    ticket = ticket_lines([("ANN", league_code(2, start + int(used)))])
    told = re.sub(rb'"ANN","[^"]*"\r\n', b"", before["leaguevoid.dat"])

    def run_once(call, n):
        path = tmp_path / ("%s-%d" % (call, n))
        path.mkdir()
        door = Round(path)
        shutil.copytree(made.path, path, dirs_exist_ok=True)  # the board as the league left it
        config = door.caller("ANN")
        with Door(door, killed_at(call, n)([RAFFLE, config]), env=ENV, clock="2031-06-14 13:30:00") as d:
            rc = killable_visit(d)
        status = command(path, "status")  # takes the lock: a change left half made is finished or dropped
        assert status.rc == 0, status.err
        where = "%s %d" % (call, n)
        assert left_over(path) == [], where
        assert door.file("leaguevoid.dat") in (before["leaguevoid.dat"], told), where
        [[now_used]] = state_lines(door, "used")
        assert int(now_used) - int(used) in (0, 1), where
        sold = door.file("sold.dat")
        assert sold in (b"", ticket), where
        # A ticket saved is the caller's one number taken, and the caller's record holds it.
        if sold:
            assert now_used != used and holdings(door.file("players.dat")) == {"ANN": 1}, where
        return rc == 0

    assert sweep(CHANGES, run_once) > 6, "the visit's changes were never stopped in the middle"
