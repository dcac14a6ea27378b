"""The L, V and H screens: the display file of the number of prizes, with the round's
lines centred over it in colour 7."""

import pytest

from visit_harness import ESC, MENU_MARK, Round, enter, quit_visit, wait_quiet

WINNERS = [("ALICE", "ABCD123"), ("BOB SMITH", "XYWV0"), ("CAROL", "QRST29999")]
PRIZES = ["A 33.6k modem", "  boxed, with its cable", "",
          "A year of BBS time", "", "on the house",
          "The sysop's keyboard", "(a little worn)", "clicky, too"]
GREY = ESC + b"[0;37;40m"
RESET = ESC + b"[0m"


def centred(d, row, text):
    """`text` is on `row` of the caller's screen, centred on 80 columns, and was sent so."""
    col = (80 - len(text)) // 2 if 80 - len(text) > 1 else 1
    assert d.caller.row(row) == (" " * (col - 1) + text).ljust(80), d.caller.dump()
    assert ESC + b"[%d;%df" % (row, col) + GREY + text.encode() + RESET in bytes(d.caller.raw)


def back_to_menu(d):
    d.wait_for("Press (ENTER) to Continue")
    d.type("\r")
    d.wait_for(MENU_MARK)
    wait_quiet(d)


def winner_rows(prizes):
    return {8 + 6 * k: "Winner was: %s with ticket # %s" % WINNERS[k] for k in range(prizes)}


def prize_rows(prizes):
    return {7 + 6 * k + line: PRIZES[3 * k + line] for k in range(prizes) for line in range(3)}


@pytest.mark.parametrize("prizes", [1, 2, 3])
@pytest.mark.parametrize("key,title,all_rows,rows_of", [
    ("l", "Winners of the Last Round", [8, 14, 20], winner_rows),
    ("v", "Prizes of This Round", [7, 8, 9, 13, 14, 15, 19, 20, 21], prize_rows),
])
def test_prize_screens_for_each_number_of_prizes(tmp_path, prizes, key, title, all_rows, rows_of):
    door = Round(tmp_path, prizes=prizes, winners=WINNERS, prize_lines=PRIZES)
    with door.start() as d:
        enter(d)
        d.type(key)
        d.wait_for(title)
        d.wait_for("Press (ENTER) to Continue")
        shown = rows_of(prizes)
        for row in all_rows:
            if row in shown:
                centred(d, row, shown[row])
            else:
                assert d.caller.row(row).strip() == ""
        assert ("Second Prize" in d.caller.text()) == (prizes >= 2)
        back_to_menu(d)
        quit_visit(d)


def test_winners_after_a_reset_are_nobody(tmp_path):
    door = Round(tmp_path, prizes=2)
    with door.start() as d:
        enter(d)
        d.type("l")
        d.wait_for("Press (ENTER) to Continue")
        for row in (8, 14):
            centred(d, row, "Winner was: Nobody with ticket # NO Ticket")
        back_to_menu(d)
        quit_visit(d)


def menu_redrawn_since(d, mark):
    """The menu's text and then the key reading's position, both after `mark`: the tail of
    the menu drawn before the key may still be on its way when the mark is taken."""
    text = d.caller.raw.find(b"Tickets left in this round", mark)
    return text >= 0 and d.caller.raw.find(b"[22;1f", text) >= 0


@pytest.mark.parametrize("prizes", [0, 4])
def test_no_prize_screens_for_other_numbers_of_prizes(tmp_path, prizes):
    """There are prize screens for 1 to 3 prizes: a sysop.cfg with another number is
    refused as the visit starts, naming its line, and no screen of prizes is shown."""
    door = Round(tmp_path, prizes=prizes)
    with door.start() as d:
        d.wait_for("The SysOp has been told.")
        d.wait_for("sysop.cfg line 7: number of prizes %d must be 1, 2 or 3" % prizes, side="console")
        assert d.wait_exit() == 1
    assert b"Winners of" not in d.caller.raw and b"Prizes of" not in d.caller.raw


@pytest.mark.parametrize("colour", ["c", "m"])
def test_help_is_the_plain_file_in_both_modes(tmp_path, colour):
    door = Round(tmp_path)
    with door.start() as d:
        enter(d, colour)
        mark = len(d.caller.raw)
        d.type("h")
        d.wait_for("Press (ENTER) to Continue")
        for line in door.file("help.asc").split(b"\r\n")[:-1]:
            assert line + b"\x00\r\n" in bytes(d.caller.raw[mark:])
        assert d.caller.row(1).strip() == "BRINDLE RAFFLE - HELP AND RULES"
        d.type("x")  # any key goes back
        d.wait_for(MENU_MARK)
        wait_quiet(d)
        quit_visit(d)
