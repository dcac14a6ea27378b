"""A caller's whole visit to the raffle door, over a pseudo-terminal: what the caller sees
and receives, and what the round's files hold afterwards, byte for byte."""

import re

import pytest

from visit_harness import (ESC, MENU_MARK, TODAY, TOMORROW, Round, answer_colour, enter, frame_faults, menu_value,
                           menu_values, position, quit_visit, record, take_ticket, ticket_lines, wait_quiet)

WHITE = ESC + b"[1;37;40m"
RESET = ESC + b"[0m"
BELL = b"\x07"


def menu_bytes(values, colour=True):
    """The menu's five values at column 57 of rows 2-6, each padded to the frame's border at
    column 79, then the key reading at row 22."""
    paint = WHITE if colour else b""
    sent = b"".join(position(row, 57) + paint + v.encode().ljust(22) + RESET for row, v in zip(range(2, 7), values))
    return sent + position(22, 1) + (ESC + b"[0;30;40m" if colour else b"") + RESET


def test_new_caller_takes_two_tickets_and_quits(tmp_path):
    door = Round(tmp_path, left=250, sold=ticket_lines([("MARY", "QQQQ1")]))
    with door.start("John Doe") as d:
        answer_colour(d)
        d.wait_for("Press (ENTER) to Continue")
        assert d.caller.row(1).startswith(" " * 17 + "████")  # the title
        assert position(6, 37) + ESC + b"[1;37;43m v1.0" + RESET in bytes(d.caller.raw)
        d.type("\r")
        d.wait_for(MENU_MARK)
        wait_quiet(d)
        assert menu_values(d) == ["250", "300", "5", TOMORROW, "5"]
        assert bytes(d.caller.raw).endswith(menu_bytes(["250", "300", "5", TOMORROW, "5"]))

        first = take_ticket(d)
        assert (position(20, 46) + WHITE + b"You Get TICKET# " + RESET + ESC + b"[1;31;40m" + first.encode()
                + RESET + WHITE + RESET + BELL) in bytes(d.caller.raw)
        assert door.file("temptick.dat") == ticket_lines([("JOHN DOE", first)])
        assert menu_values(d) == ["249", "300", "5", TOMORROW, "4"]
        # Nothing of the round is written before Q.
        assert door.file("tickleft.dat") == b"250\r\n" and door.file("players.dat") == b""

        second = take_ticket(d)
        assert menu_values(d) == ["248", "300", "5", TOMORROW, "3"]
        quit_visit(d)

    assert door.file("players.dat") == record("JOHN DOE", TODAY, 2, 1)
    assert door.file("tickleft.dat") == b"248\r\n"
    assert door.file("sold.dat") == ticket_lines([("MARY", "QQQQ1"), ("JOHN DOE", first), ("JOHN DOE", second)])
    [(name, date, time, node)] = door.log_entries()
    assert (name, date, node) == ("JOHN DOE", TODAY, 1)
    assert re.fullmatch(r"10:00:0[5-9]|10:00:1\d", time)
    assert len(door.drop_lines("node1/door.sys")) == 52


def test_returning_caller_is_counted_on(tmp_path):
    door = Round(tmp_path, players=record("MARY", TODAY, 1, 1) + record("JOHN DOE", TODAY, 2, 2))
    with door.start() as d:
        enter(d)
        assert menu_values(d) == ["250", "300", "5", TOMORROW, "3"]
        take_ticket(d)
        quit_visit(d)
    assert door.file("players.dat") == record("MARY", TODAY, 1, 1) + record("JOHN DOE", TODAY, 3, 3)
    assert door.file("tickleft.dat") == b"249\r\n"


def test_quit_without_a_ticket_writes_record_and_tickets_left_only(tmp_path):
    door = Round(tmp_path, left=400, players=record("JOHN DOE", "06-10-2031", 4, 3))
    with door.start() as d:
        enter(d)
        assert menu_values(d)[:2] == ["300", "300"]  # tickets left lowered to the total
        quit_visit(d)
    assert door.file("players.dat") == record("JOHN DOE", TODAY, 4, 1)
    assert door.file("tickleft.dat") == b"300\r\n"
    assert door.file("sold.dat") == b""


def test_name_with_a_double_quote_is_stored_with_an_apostrophe(tmp_path):
    door = Round(tmp_path)
    with door.start('  jo "ace" smith ') as d:
        enter(d)
        code = take_ticket(d)
        quit_visit(d)
    assert door.file("players.dat") == record("JO 'ACE' SMITH", TODAY, 1, 1)
    assert door.file("sold.dat") == ticket_lines([("JO 'ACE' SMITH", code)])
    assert door.log_entries()[0][0] == "JO 'ACE' SMITH"


def test_colour_question_asked_until_c_or_m(tmp_path):
    door = Round(tmp_path)
    with door.start() as d:
        answer_colour(d, "x")
        start = len(d.caller.raw)
        question = position(2, 1) + WHITE + b"Select [C]olor or [M]ono" + RESET
        d.wait_until(lambda: d.caller.raw.find(question, start) >= 0, "the whole question again")
        again = bytes(d.caller.raw[start:])
        assert 0 <= again.find(ESC + b"[1;37;40m" + ESC + b"[2J") < again.find(b"Welcome")  # cleared each time
        assert position(1, 1) + WHITE + b"Welcome to Brindle Raffle!!" + RESET in again
        d.type("1")
        d.wait_until(lambda: d.caller.raw.count(b"Select [C]olor") == 3, "the question a third time")
        d.type("M")
        d.wait_for("Press (ENTER) to Continue")
        assert b"Loading....." in bytes(d.caller.raw)
        assert d.caller.row(1).startswith(" " * 17 + "####")  # the plain title
        d.type("\r")
        d.wait_for("+=== Brindle Raffle")
        wait_quiet(d)
        assert bytes(d.caller.raw).endswith(menu_bytes(["250", "300", "5", TOMORROW, "5"], colour=False))
        quit_visit(d)
    assert len(door.log_entries()) == 1


LOCKED = [(22, "Sorry, the door is locked until the"), (27, "SysOp picks the winners!!")]
SOLD_OUT = [(23, "Sorry, there are no tickets left!!"), (22, "Check back when the door is reset!!")]


@pytest.mark.parametrize("round_settings,messages,key", [
    ({"lock": TODAY}, LOCKED, "x"),
    ({"lock": "01-01-2031"}, LOCKED, "\r"),
    ({"lock": TODAY, "left": 0}, LOCKED, "\r"),  # the lock is checked first
    ({"left": 0}, SOLD_OUT, "\r"),
    ({"left": -3}, SOLD_OUT, "q"),
])
def test_refusal_shows_both_messages_and_ends_after_any_key(tmp_path, round_settings, messages, key):
    door = Round(tmp_path, players=record("JOHN DOE", "06-10-2031", 2, 1), **round_settings)
    before = door.snapshot()
    with door.start() as d:
        answer_colour(d)
        d.wait_for_bytes(b"Loading.....")
        loaded = d.caller.raw.find(b"Loading.....")
        for row, (col, text) in enumerate(messages, 2):
            d.wait_for_bytes(position(row, col) + ESC + b"[1;33;40m" + text.encode() + RESET + BELL, start=loaded)
            assert d.caller.row(row) == (" " * (col - 1) + text).ljust(80)
        d.wait_for("Press (ENTER) to Continue")
        d.type(key)
        assert d.wait_exit() == 0
    assert "Thank you for using" not in d.caller.text()
    assert door.snapshot() == before
    assert len(door.log_entries()) == 1
    assert door.file("temptick.dat") == b""


def test_one_ticket_left_admits_and_g_then_refuses_with_the_entry_words(tmp_path):
    door = Round(tmp_path, left=1)
    with door.start() as d:
        enter(d)
        code = take_ticket(d)
        assert menu_values(d) == ["0", "300", "5", TOMORROW, "4"]
        for _ in range(2):
            mark = len(d.caller.raw)
            d.type("g")
            d.wait_for_bytes(position(20, 46) + ESC + b"[1;33;40mSorry, there are no tickets left!!" + RESET + BELL,
                             start=mark)
            d.wait_until(lambda: "Sorry" not in d.caller.row(20), "the message cleared", timeout=8)
            assert menu_values(d) == ["0", "300", "5", TOMORROW, "4"]
        quit_visit(d)
    assert door.file("tickleft.dat") == b"0\r\n"
    assert door.file("sold.dat") == ticket_lines([("JOHN DOE", code)])


def test_allowance_reached_says_no_tries_left_and_changes_nothing(tmp_path):
    door = Round(tmp_path, per_player=1)
    with door.start() as d:
        enter(d)
        code = take_ticket(d)
        assert menu_value(d, 6) == "0"
        for _ in range(2):
            mark = len(d.caller.raw)
            d.type("g")
            d.wait_for_bytes(position(20, 46) + ESC + b"[1;33;40m" + ESC + b"[5;33;40mNo Tries Left!!" + RESET
                             + BELL, start=mark)
            assert d.caller.row(20).index("No Tries Left!!") == 45
            d.wait_until(lambda: "No Tries" not in d.caller.row(20), "the message cleared", timeout=8)
            assert menu_values(d) == ["249", "300", "1", TOMORROW, "0"]
        assert door.file("temptick.dat") == ticket_lines([("JOHN DOE", code)])
        quit_visit(d)
    assert door.file("players.dat") == record("JOHN DOE", TODAY, 1, 1)
    assert door.file("tickleft.dat") == b"249\r\n"


def test_allowance_of_zero_refuses_the_first_ticket(tmp_path):
    door = Round(tmp_path, extra=b"JOHN DOE,0\r\n")  # sysop.cfg's own allowance is 1 or more
    with door.start() as d:
        enter(d)
        assert menu_values(d)[2:] == ["0", TOMORROW, "0"]
        d.type("g")
        d.wait_for("No Tries Left!!")
        d.wait_until(lambda: "No Tries" not in d.caller.row(20), "the message cleared", timeout=8)
        quit_visit(d)
    assert door.file("sold.dat") == b""
    assert door.file("players.dat") == record("JOHN DOE", TODAY, 0, 1)


def test_extra_allowance_below_the_tickets_held_shows_a_negative_number(tmp_path):
    door = Round(tmp_path, players=record("JOHN DOE", "06-13-2031", 5, 2),
                 extra=b'"john doe",9\r\nMARY,1\r\nJohn Doe , 2\r\n')
    with door.start() as d:
        enter(d)
        assert menu_values(d) == ["250", "300", "2", TOMORROW, "-3"]
        d.type("g")
        d.wait_for("No Tries Left!!")
        d.wait_until(lambda: "No Tries" not in d.caller.row(20), "the message cleared", timeout=8)
        quit_visit(d)
    assert door.file("players.dat") == record("JOHN DOE", TODAY, 5, 1)


def test_hang_up_after_a_ticket_saves_nothing(tmp_path):
    door = Round(tmp_path, players=record("JOHN DOE", TODAY, 2, 1))
    before = door.snapshot()
    with door.start() as d:
        enter(d)
        d.type("g")
        d.wait_for("You Get TICKET#")
        d.hang_up()
        assert d.wait_exit() == 0
    assert door.snapshot() == before
    assert re.fullmatch(rb'"JOHN DOE","[A-Y]{4}\d+"\r\n', door.file("temptick.dat"))

    with door.start() as d:
        enter(d)
        assert door.file("temptick.dat") == b""
        assert menu_values(d) == ["250", "300", "5", TOMORROW, "3"]
        quit_visit(d)
    assert door.file("players.dat") == record("JOHN DOE", TODAY, 2, 2)


@pytest.mark.parametrize("key, colour", [("c", True), ("m", False)])
def test_menu_frame_stays_whole_when_values_change_width(tmp_path, key, colour):
    door = Round(tmp_path, per_player=10, left=250)
    with door.start() as d:
        enter(d, key)
        assert menu_values(d) == ["250", "300", "10", TOMORROW, "10"]
        assert frame_faults(d.caller.rows(), colour) == [], d.describe()
        take_ticket(d)
        wait_quiet(d)
        assert menu_values(d) == ["249", "300", "10", TOMORROW, "9"]
        assert frame_faults(d.caller.rows(), colour) == [], d.describe()
        quit_visit(d)


def test_t_switches_the_screens_and_twice_returns(tmp_path):
    door = Round(tmp_path)
    with door.start() as d:
        enter(d)
        assert d.caller.row(1).startswith(" ╔═══ Brindle Raffle")
        mark = len(d.caller.raw)
        d.type("t")
        d.wait_for("+=== Brindle Raffle")
        wait_quiet(d)
        plain = bytes(d.caller.raw[mark:])
        assert door.file("main1.asc").split(b"\r\n")[1] + b"\x00\r\n" in plain  # main1.asc as it is
        assert plain.endswith(menu_bytes(["250", "300", "5", TOMORROW, "5"], colour=False))
        d.type("l")
        d.wait_for("Winner was: Nobody")
        assert "+====" in d.caller.row(1)
        d.type("\r")
        d.wait_for("+=== Brindle Raffle")
        d.type("t")
        d.wait_for("╔═══ Brindle Raffle")
        wait_quiet(d)
        assert bytes(d.caller.raw).endswith(menu_bytes(["250", "300", "5", TOMORROW, "5"]))
        quit_visit(d)


def test_other_keys_do_nothing(tmp_path):
    door = Round(tmp_path)
    with door.start() as d:
        enter(d)
        mark = len(d.caller.raw)
        d.type("z")
        d.type("1")
        d.type("h")
        d.wait_for("HELP AND RULES")
        between = bytes(d.caller.raw[mark:])
        between = between[:between.index(b"HELP AND RULES")]
        assert between.count(b"[2J") == 1 and MENU_MARK.encode() not in between  # only the help's own clear
        d.type("\r")
        d.wait_for(MENU_MARK)
        wait_quiet(d)
        quit_visit(d)
