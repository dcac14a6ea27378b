"""The raffle door's visit when the caller goes away or the disk lets it down: a hang-up at
every prompt, a hang-up signal while the save waits for the round's lock, and a save or a
start that meets a read-only door directory or the file-size limit. Whatever happens, the
round's files are either as they were or hold the whole visit, the door ends with exit
code 0 and gives the sysop's console its modes back, and the drop file goes back to the
BBS whenever its folder can take it."""

import fcntl
import re
import signal
import time

import pytest

from fault_tools import ReadOnly, as_caller, changed, fresh_modes, hand_over, modes, remove_tree, shared_dir, \
    size_limited, snapshot, terminals_given
from harness import RAFFLE, Door
from process_wait import waits_for_lock
from visit_harness import MENU_MARK, TODAY, Round, answer_colour, enter, record, take_ticket, ticket_lines

RETURNING = record("JOHN DOE", TODAY, 2, 1)
OLD_SOLD = ticket_lines([("MARY", "QQQQ1"), ("JOHN DOE", "ABCD1"), ("JOHN DOE", "ABCD2")])


@pytest.fixture
def door():
    """A round in progress with a returning caller, in a folder the unprivileged user can
    reach; temptick.dat and raffle.lck are there from earlier visits."""
    path = shared_dir()
    door = Round(path, players=RETURNING, sold=OLD_SOLD)
    door.caller()
    door.write("temptick.dat", b"")
    door.write("raffle.lck", b"")
    yield door
    remove_tree(path)


def start(door, wrap=lambda argv: argv):
    hand_over(door.path)
    return Door(door, terminals_given(wrap([RAFFLE, door.path / "node1/raffle.cfg"])))


def visit_log_entries(door):
    return len(door.log_entries()) if door.file("raffle.log") else 0


def written_back(door):
    """DOOR.SYS was rewritten by the door: in its own form (the last-call date with dashes)."""
    lines = door.drop_lines("node1/door.sys")
    assert len(lines) == 52
    assert lines[16] == "12-21-93"
    assert 0 < int(lines[18]) <= 45, "minutes left"


def terminals_restored(d):
    """The sysop's console has its modes back, and so has the caller's line unless the
    caller hung up (a pseudo-terminal whose caller side is gone has no modes to read)."""
    assert modes(d.slaves[1]) == fresh_modes(), "the sysop's console"
    if not hasattr(d, "hung_up_at"):
        assert modes(d.slaves[0]) == fresh_modes(raw=True), "the caller's line"


def saved_whole(door, codes, held_before=2, entries=2):
    assert door.file("players.dat") == record("JOHN DOE", TODAY, held_before + len(codes), entries)
    assert door.file("tickleft.dat") == b"%d\r\n" % (250 - len(codes))
    assert door.file("sold.dat") == OLD_SOLD + ticket_lines([("JOHN DOE", c) for c in codes])


# -- a hang-up at every prompt --------------------------------------------------------------

def at_colour_question(d):
    d.wait_for("Select [C]olor or [M]ono")


def at_title(d):
    answer_colour(d)
    d.wait_for("Press (ENTER) to Continue")


def at_main_menu(d):
    enter(d)


def at_ticket_pause(d):
    enter(d)
    d.type("g")
    d.wait_for("You Get TICKET#")
    d.wait_for("Press (ENTER) to Continue")


def screen_pause(key, title):
    def at_screen(d):
        enter(d)
        d.type(key)
        d.wait_for(title)
        d.wait_for("Press (ENTER) to Continue")
    at_screen.__name__ = "at_" + title
    return at_screen


def at_goodbye(d):
    enter(d)
    take_ticket(d)
    d.type("q")
    d.wait_for("Thanks for playing Brindle Raffle!")


# (where, visits logged by then, whether the visit is saved by then)
PROMPTS = [
    (at_colour_question, 0, False),
    (at_title, 1, False),
    (at_main_menu, 1, False),
    (at_ticket_pause, 1, False),
    (screen_pause("l", "Winners of the Last Round"), 1, False),
    (screen_pause("v", "Prizes of This Round"), 1, False),
    (screen_pause("h", "HELP AND RULES"), 1, False),
    (at_goodbye, 1, True),
]


@pytest.mark.parametrize("reach,logged,saved", PROMPTS, ids=[p[0].__name__[3:] for p in PROMPTS])
def test_hang_up_at_every_prompt(door, reach, logged, saved):
    before = door.snapshot()
    with start(door) as d:
        reach(d)
        d.hang_up()
        assert d.wait_exit(timeout=5) == 0
        assert d.ended_at - d.hung_up_at < 1.5
        terminals_restored(d)
    if saved:
        codes = re.findall(rb'"JOHN DOE","([A-Y]{4}\d+)"', door.file("temptick.dat"))
        saved_whole(door, [c.decode() for c in codes])
    else:
        assert door.snapshot() == before
    assert visit_log_entries(door) == logged
    written_back(door)


def test_hang_up_at_the_refusal_of_a_locked_round(door):
    door.write("sysop.cfg", door.file("sysop.cfg").replace(b"06-15-2031", TODAY.encode()))
    before = door.snapshot()
    with start(door) as d:
        answer_colour(d)
        d.wait_for("Sorry, the door is locked until the")
        d.wait_for("Press (ENTER) to Continue")
        d.hang_up()
        assert d.wait_exit(timeout=5) == 0
        assert d.ended_at - d.hung_up_at < 1.5
        terminals_restored(d)
    assert door.snapshot() == before
    written_back(door)


# -- a hang-up signal while the save waits for the lock ---------------------------------------

@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGHUP])
def test_hang_up_signal_during_the_save_is_held_until_the_save_is_whole(door, sig):
    with start(door) as d:
        enter(d)
        codes = [take_ticket(d), take_ticket(d)]
        with open(door.path / "raffle.lck", "wb") as lock:
            fcntl.lockf(lock, fcntl.LOCK_EX)  # a draw being recorded
            d.type("q")
            d.wait_until(lambda: waits_for_lock(d.proc.pid), "the save waiting for the lock")
            d.proc.send_signal(sig)
            # Still waiting, nothing written: the signal did not end the door mid-save.
            end = time.monotonic() + 0.3
            while time.monotonic() < end:
                d.pump(0.05)
            assert d.proc.poll() is None
            assert door.file("players.dat") == RETURNING and door.file("sold.dat") == OLD_SOLD
        assert d.wait_exit() == 0
        terminals_restored(d)
    saved_whole(door, codes)
    assert "Thanks for playing" not in d.caller.text(), "the held hang-up ends the visit after the save"
    written_back(door)


# -- a save or a start that cannot write ------------------------------------------------------

NOT_OPEN = "Sorry, the raffle cannot open right now."
NOT_SAVED = "Sorry, this visit's tickets could not be saved."


def sysop_told(d, problem, caller_told=NOT_OPEN):
    """The console's problem lines name the file and the reason; the caller was told."""
    d.wait_for("SysOp: the raffle cannot run:", side="console")
    # The problem line may reach the console in a later write than its heading.
    d.wait_until(lambda: d.console.row(15).strip() == problem, "the problem line %r" % problem)
    # The caller's screen is read on its own pty and may be behind the console's.
    d.wait_for(caller_told)


def go_to_q(d):
    enter(d)
    code = take_ticket(d)
    d.type("q")
    return code


@pytest.mark.parametrize("layout,problem", [
    ("used", "raffle.jnl: cannot create: Permission denied"),  # the save begins with its journal
    ("no-lock-file", "raffle.lck: cannot open the lock file: Permission denied"),
    ("fresh", "temptick.dat: cannot empty: Permission denied"),
    ("files-too", "raffle.log: cannot open for appending: Permission denied"),
], ids=["at-the-save", "no-lock-file", "no-temptick", "files-read-only"])
def test_read_only_door_directory(door, layout, problem):
    """A used door directory holds temptick.dat and raffle.lck: the visit runs and its save
    is refused whole; so it is when the lock file is not there yet. Without temptick.dat,
    or with the files read-only too, the visit cannot start."""
    if layout == "no-lock-file":
        (door.path / "raffle.lck").unlink()
    if layout == "fresh":
        (door.path / "temptick.dat").unlink()
    before = snapshot(door.path)
    with ReadOnly(door.path, files=layout == "files-too"):
        with start(door, as_caller) as d:
            if layout in ("used", "no-lock-file"):
                go_to_q(d)
                sysop_told(d, problem, NOT_SAVED)
            else:
                answer_colour(d)
                sysop_told(d, problem)
            assert d.wait_exit() == 1
            terminals_restored(d)
    after = snapshot(door.path)
    moved = changed(before, after)
    # The visit's log entry where the log could take it, its ticket in temptick.dat where
    # the visit ran; the round as it was.
    assert moved == {"used": ["node1/door.sys", "raffle.log", "temptick.dat"],
                     "no-lock-file": ["node1/door.sys", "raffle.log", "temptick.dat"],
                     "fresh": ["node1/door.sys", "raffle.log"],
                     "files-too": ["node1/door.sys"]}[layout]
    written_back(door)


def test_size_limit_in_the_middle_of_the_save(door):
    """sold.dat cannot grow: the record and the tickets left are not changed either."""
    door.write("sold.dat", OLD_SOLD * 40)
    before = door.snapshot()
    with start(door, lambda argv: size_limited(as_caller(argv), len(OLD_SOLD) * 40 + 10)) as d:
        go_to_q(d)
        sysop_told(d, "sold.dat: cannot append: File too large", NOT_SAVED)
        assert d.wait_exit() == 1
        terminals_restored(d)
    assert door.snapshot() == before
    # EFBIG: told as a full disk.
    assert re.fullmatch(rb"Lintel: ERROR #  61  in Line 0  ON 06-14-2031 AT 10:00:\d\d\r\n", door.file("LINTEL.ERR"))
    written_back(door)


def test_save_whole_when_only_the_drop_file_cannot_go_back(door):
    with ReadOnly(door.path / "node1"):
        with start(door, as_caller) as d:
            enter(d)
            code = take_ticket(d)
            d.type("q")
            d.wait_for("Thanks for playing Brindle Raffle!")
            d.type("\r")
            d.wait_for("Permission denied  Aborting.......", side="console")
            assert d.wait_exit() == 1
            terminals_restored(d)
    saved_whole(door, [code])
    assert door.drop_lines("node1/door.sys")[16] == "12/21/93", "as the BBS wrote it"
    assert door.file("LINTEL.ERR").startswith(b"Lintel: ERROR #  70  in Line 0")
