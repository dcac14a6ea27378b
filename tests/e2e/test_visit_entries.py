"""Entries per day over several visits of one caller: only visits that end with Q count,
and the refusal is decided on the count before the visit."""

from harness import CLOCK

from visit_harness import ESC, TODAY, Round, answer_colour, enter, quit_visit, record

REFUSAL = "Sorry, you have used all your door entries today!"


def visit_and_quit(door, clock=CLOCK):
    with door.start(clock=clock) as d:
        enter(d)
        quit_visit(d)


def refused(door):
    before = door.snapshot()
    with door.start() as d:
        answer_colour(d)
        red_blinking = ESC + b"[1;31;40m" + ESC + b"[5;31;40m"
        d.wait_for_bytes(ESC + b"[10;15f" + red_blinking + REFUSAL.encode() + ESC + b"[0m\x07")
        assert d.caller.row(10).index(REFUSAL) == 14
        d.wait_for("Thank you for using Brindle Raffle!", timeout=12)  # after a wait of 5 seconds
        assert REFUSAL not in d.caller.text()
        assert d.wait_exit() == 0
    assert door.snapshot() == before


def entries(door):
    data = door.file("players.dat")
    assert len(data) == 62
    return int.from_bytes(data[58:62], "little", signed=True)


def test_three_per_day_admits_four_visits_and_refuses_the_fifth(tmp_path):
    door = Round(tmp_path, entries=3, lock="06-20-2031", players=record("JOHN DOE", TODAY, 0, 2))
    for count in (3, 4):
        visit_and_quit(door)
        assert entries(door) == count
    refused(door)
    visit_and_quit(door, clock="2031-06-15 09:00:00")  # the next day starts again at 1
    assert door.file("players.dat") == record("JOHN DOE", "06-15-2031", 0, 1)


def test_zero_per_day_gives_one_visit_and_a_new_caller_is_never_refused(tmp_path):
    door = Round(tmp_path, entries=0)
    visit_and_quit(door)
    assert door.file("players.dat") == record("JOHN DOE", TODAY, 0, 1)
    refused(door)


def test_a_visit_cut_short_is_not_counted(tmp_path):
    door = Round(tmp_path, entries=1, players=record("JOHN DOE", TODAY, 0, 1))
    with door.start() as d:
        enter(d)
        d.hang_up()
        assert d.wait_exit() == 0
    assert entries(door) == 1
    visit_and_quit(door)
    assert entries(door) == 2
    refused(door)
