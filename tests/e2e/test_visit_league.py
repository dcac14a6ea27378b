"""A caller's visits on a board that plays in a league: the round on sale is the league's,
its tickets come from the board's granted blocks (the codes the league's own for those
numbers), a board whose blocks are used up says so as a sold-out round does, and once the
league's result is in the door directory the L screen shows the winners with their boards."""

from drawdesk_harness import command, run
from fault_tools import snapshot
from test_drawdesk_commands import round_door
from visit_harness import (ESC, MENU_MARK, Round, answer_colour, enter, menu_value, menu_values, position, quit_visit,
                           take_ticket, ticket_lines, wait_quiet)

RESET = ESC + b"[0m"
BELL = b"\x07"
ENV = {"TZ": "UTC"}  # the door's clock (harness.CLOCK) is then the league's UTC
HUB_KEY = "11" * 32


def league_code(round_id, number):
    """The league's code of ticket `number` of round `round_id`, worked out independently
    of the door from the league's rule: index (n * 1000003 + r * 7919) mod 25^4 * 30000,
    its quotient by 30000 as four letters from A, then its remainder."""
    index = (number * 1000003 + round_id * 7919) % (25 ** 4 * 30000)
    high, low = divmod(index, 30000)
    letters = ""
    for _ in range(4):
        high, digit = divmod(high, 25)
        letters = chr(65 + digit) + letters
    return letters + str(low)


def league_cfg():
    return ["raffle league 1", "league Owls", "board Night_Owl", "role member", "hub Hub_BBS " + HUB_KEY,
            "inbound Hub_BBS in", "outbound Hub_BBS out"]


def league_dat(used=0, blocks=((100, 103),), result=None, close="2031-06-20 18:00:00"):
    lines = ["raffle league state 1", "league Owls", "round 7", "total 5000", "per-caller 2", "close " + close,
             "grace-minutes 60", "sales open"]
    lines += ["block %d %d" % b for b in blocks]
    lines += ["used %d" % used, "league-left 1234", "heard 2031-06-14 09:30:00"]
    if result:
        lines.append("result %d" % result[0])
        lines += ["winner %d %s %s %s" % (p, board, code, name.replace(" ", "%20"))
                  for p, (board, name, code) in enumerate(result[1], 1)]
    return "".join(l + "\n" for l in lines).encode()


def league_board(tmp_path, **state):
    door = Round(tmp_path, left=0)  # the board's own round is sold out: the league's is on sale
    door.write("league.cfg", "".join(l + "\n" for l in league_cfg()).encode())
    door.write("league.dat", league_dat(**state))
    return door


def notice_at_the_door(d, rows):
    """The colour question answered, then a notice before the title: `rows` {row: text}
    all on the screen, and its pause."""
    answer_colour(d)
    d.wait_until(lambda: all(d.caller.row(r).strip() == t for r, t in rows.items()), "the notice's lines")
    d.wait_for("Press (ENTER) to Continue")


LEAGUE_LINE = "League round 7: %s tickets left league-wide (as of 06-14-2031 09:30 UTC)"


def test_tickets_come_from_the_boards_blocks_until_they_are_used_up(tmp_path):
    door = league_board(tmp_path)
    with door.start("ANN", env=ENV) as d:
        enter(d)
        assert menu_values(d) == ["3", "5000", "2", "06-20-2031 18:00 UTC", "2"]
        assert d.caller.row(8).strip() == LEAGUE_LINE % 1234
        first = take_ticket(d)
        assert first == league_code(7, 100)
        assert menu_values(d) == ["2", "5000", "2", "06-20-2031 18:00 UTC", "1"]
        d.wait_until(lambda: d.caller.row(8).strip() == LEAGUE_LINE % 1233, "the league's count after a ticket")
        second = take_ticket(d)
        assert second == league_code(7, 101)
        d.type("g")
        d.wait_for("No Tries Left!!")
        d.wait_until(lambda: "No Tries" not in d.caller.row(20), "the message cleared", timeout=8)
        quit_visit(d)
    assert door.file("sold.dat") == ticket_lines([("ANN", first), ("ANN", second)])
    assert door.file("tickleft.dat") == b"0\r\n"
    assert b"\nused 2\n" in door.file("league.dat")

    # BOB takes the block's last number; the next G meets blocks used up and is told so.
    with door.start("BOB", env=ENV) as d:
        enter(d)
        assert menu_value(d, 2) == "1"
        third = take_ticket(d)
        assert third == league_code(7, 102)
        mark = len(d.caller.raw)
        d.type("g")
        d.wait_for_bytes(position(20, 46) + ESC + b"[1;33;40mSorry, there are no tickets left!!" + RESET + BELL,
                         start=mark)
        d.wait_until(lambda: "Sorry" not in d.caller.row(20), "the message cleared", timeout=8)
        quit_visit(d)
    assert door.file("sold.dat").endswith(ticket_lines([("BOB", third)]))

    # CY finds the board's blocks used up at the door, with the league not sold out.
    with door.start("CY", env=ENV) as d:
        answer_colour(d)
        d.wait_for("Check back when the league sends this board more!!")
        assert d.caller.row(2).strip() == "Sorry, there are no tickets left!!"
        d.wait_for("Press (ENTER) to Continue")
        d.type("\r")
        assert d.wait_exit() == 0


WINNERS = [("Night_Owl", "ANN", "AAAA1"), ("Dusk", "MARY JO", "BBBB22"), ("Hub_BBS", "ANN", "CCCC333")]


def test_last_winners_are_the_leagues_with_their_boards(tmp_path):
    door = league_board(tmp_path, result=(6, WINNERS))
    with door.start("ANN", env=ENV) as d:
        enter(d)
        d.type("l")
        d.wait_for("Winners of the Last Round")
        d.wait_for("Press (ENTER) to Continue")
        assert d.caller.row(4).strip() == "League round 6"
        assert d.caller.row(8).strip() == "Winner was: ANN (Night_Owl) with ticket # AAAA1"
        assert d.caller.row(14).strip() == "Winner was: MARY JO (Dusk) with ticket # BBBB22"
        assert d.caller.row(20).strip() == "Winner was: ANN (Hub_BBS) with ticket # CCCC333"
        d.type("\r")
        d.wait_for(MENU_MARK)
        wait_quiet(d)
        quit_visit(d)


def test_an_overdue_result_is_shown_as_overdue(tmp_path):
    # Round 7 closed on the 13th; with an hour's grace its draw was due at 19:00.
    door = league_board(tmp_path, close="2031-06-13 18:00:00")
    with door.start("ANN", env=ENV) as d:
        notice_at_the_door(d, {2: "Sorry, the league round has closed until the", 3: "hub picks the winners!!",
                               5: "League round 7: the hub's draw is OVERDUE since 06-13-2031 19:00 UTC"})
        d.type("\r")
        assert d.wait_exit() == 0


def test_tickets_the_league_voided_are_told_once(tmp_path):
    door = league_board(tmp_path)
    door.write("leaguevoid.dat", ticket_lines([("ANN", "AAAA1"), ("BOB", "BBBB2"), ("ANN", "CCCC3")]))
    with door.start("ANN", env=ENV) as d:
        notice_at_the_door(d, {2: "Sorry, some of your tickets are VOID!!",
                               4: "This board's sales reached the league's draw too late for:", 5: "AAAA1  CCCC3"})
        d.type("\r")
        d.wait_until(lambda: "VOID" not in d.caller.text() and "Press (ENTER)" in d.caller.text(), "the title")
        d.type("\r")
        d.wait_for(MENU_MARK)
        wait_quiet(d)
        quit_visit(d)
    assert door.file("leaguevoid.dat") == ticket_lines([("BOB", "BBBB2")])
    with door.start("ANN", env=ENV) as d:
        enter(d)
        assert b"VOID" not in bytes(d.caller.raw)
        quit_visit(d)


MEMBER_REFUSAL = "No draw: this board plays in league Owls; its hub Hub_BBS draws the rounds."


def test_the_boards_own_draw_refuses_until_it_leaves_the_league(tmp_path):
    door = round_door(tmp_path)
    (door / "league.cfg").write_bytes("".join(l + "\n" for l in league_cfg()).encode())
    before = snapshot(door)
    r = command(door, "draw")
    assert (r.rc, r.out, r.err) == (2, "", "drawdesk: %s\n" % MEMBER_REFUSAL)
    menu = run(door, "1\n\n5\n")
    assert menu.rc == 0
    assert MEMBER_REFUSAL in menu.out and "Are you sure" not in menu.out
    assert snapshot(door) == before
    # Without league.cfg the board runs its own rounds again.
    (door / "league.cfg").unlink()
    r = command(door, "draw")
    assert r.rc == 0 and r.out.startswith("tickets sold: 8\n"), r.err
