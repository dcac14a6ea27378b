"""The raffle door started by a BBS that writes DOOR32.SYS and leaves the caller's
connection open in the door's process: a telnet socket (comm type 2) or a serial handle
(comm type 1). The test is the BBS (socket_bbs.py): a whole visit over each, the
connection given back to the BBS working, hang-ups of the socket at a prompt and in the
save, and handles that cannot be the caller's line refused without a byte sent through
them."""

import fcntl
import os
import re
import select
import socket
import struct
import time
import tty

import pytest

from console_tmux import Pane
from fault_tools import modes
from harness import RAFFLE, _pty
from socket_bbs import DO, DONT, ECHO, IAC, NAWS, SGA, WILL, WONT, InheritedDoor, TestBbs, naws, write_door32
from process_wait import waits_for_lock
from visit_harness import (MENU_MARK, TODAY, Round, answer_colour, enter, frame_faults, menu_values, quit_visit,
                           record, take_ticket, ticket_lines, wait_quiet)

RETURNING = record("JOHN DOE", TODAY, 2, 1)
OLD_SOLD = ticket_lines([("MARY", "QQQQ1")])


def read_some(fd, count, timeout=10.0):
    """Up to `count` bytes from `fd`, waiting at most `timeout` for the first."""
    ready, _, _ = select.select([fd], [], [], timeout)
    return os.read(fd, count) if ready else b""


def read_exactly(fd, data, timeout=10.0):
    got = b""
    while len(got) < len(data):
        more = read_some(fd, len(data) - len(got), timeout)
        if not more:
            break
        got += more
    assert got == data


@pytest.fixture
def bbs():
    with TestBbs() as listening:
        yield listening


def socket_door(door, bbs, telnet=True, **door32):
    """The door for a caller who connected to the BBS, on the accepted socket."""
    caller = bbs.connect()
    line = bbs.accept()
    write_door32(door, comm_type=2, handle=line, **door32)
    door.write_config("door32.sys")
    return InheritedDoor(door, [RAFFLE, "raffle.cfg"], line, caller, telnet=telnet)


def visit_with_two_tickets(d):
    enter(d)
    codes = [take_ticket(d), take_ticket(d)]
    quit_visit(d)
    return codes


def saved(door, codes):
    """A new caller's visit with `codes` is in the round's files."""
    assert door.file("players.dat") == record("JOHN DOE", TODAY, len(codes), 1)
    assert door.file("tickleft.dat") == b"%d\r\n" % (250 - len(codes))
    assert door.file("sold.dat") == OLD_SOLD + ticket_lines([("JOHN DOE", c) for c in codes])


def test_whole_visit_over_an_inherited_socket(tmp_path, bbs):
    door = Round(tmp_path, sold=OLD_SOLD)
    drop = None
    with socket_door(door, bbs) as d:
        drop = door.file("door32.sys")
        d.wait_for("(38400) JOHN DOE", side="console")
        codes = visit_with_two_tickets(d)
        assert d.flags_given_back()
        # The BBS has its caller back on the same connection, both ways.
        os.write(d.line, b"\r\nBack at the BBS main menu\r\n")
        read_exactly(d.line_master, b"\r\nBack at the BBS main menu\r\n")
        os.write(d.line_master, b"G")
        read_exactly(d.line, b"G")
    saved(door, codes)
    assert door.file("door32.sys") == drop, "not written back"
    [(name, date, _, node)] = door.log_entries()
    assert (name, date, node) == ("JOHN DOE", TODAY, 1)


def send_in_pieces(d, pieces):
    """Bytes from the caller in separate writes, each given time to reach the door alone
    (a sequence split across the door's reads)."""
    for piece in pieces:
        d.send(piece)
        d.pump(0.05)


def test_telnet_caller_negotiating_in_the_middle_of_a_visit(tmp_path, bbs):
    """The caller's telnet client sends negotiations and window sizes while the visit runs,
    split across reads; their option and size bytes spell menu keys (q 113, G 71, g 103,
    v 118), which the game must never see. Enter comes as CR NUL or CR LF. A display file
    holds 0xFF, which goes out doubled."""
    door = Round(tmp_path, sold=OLD_SOLD)
    door.write("main.ans", door.file("main.ans").replace(b"Good luck!", b"Good\xffluck!"))
    with socket_door(door, bbs) as d:
        send_in_pieces(d, [bytes([IAC]), bytes([WILL, NAWS]) + naws(113, 71)[:5], naws(113, 71)[5:]])
        answer_colour(d)
        d.wait_for("Press (ENTER) to Continue")
        assert "Good\xa0luck!" in d.caller.text()
        assert b"Good\xff\xffluck!" in d.caller.wire
        d.type("\r")
        d.wait_for(MENU_MARK)
        wait_quiet(d)
        assert menu_values(d) == ["250", "300", "5", "06-15-2031", "5"]

        send_in_pieces(d, [bytes([IAC, DO]), bytes([ord("q"), IAC]), bytes([WONT, ord("g")]) + naws(113, 71)[:3],
                           naws(113, 71)[3:-1], naws(113, 71)[-1:] + bytes([IAC, DONT, ord("v")])])
        d.type("l")  # keys are taken in order: the winners' screen means all before it was read
        d.wait_for("Winners of the Last Round")
        d.wait_for("Press (ENTER) to Continue")
        assert door.file("temptick.dat") == b"", "no ticket taken"
        d.send(b"\r\n")
        d.wait_for(MENU_MARK)
        wait_quiet(d)
        assert menu_values(d) == ["250", "300", "5", "06-15-2031", "5"]

        code = take_ticket(d)
        send_in_pieces(d, [naws(255, 80)[:4], naws(255, 80)[4:]])  # a width of 255 doubles its byte
        quit_visit(d)
        assert d.caller.commands == [], "the door sends no negotiation of its own"
        assert b"\xff" not in d.caller.wire.replace(b"\xff\xff", b""), "every 0xFF doubled"
        # The BBS goes on with the session: its own negotiation and text reach the client.
        os.write(d.line, bytes([IAC, WILL, 1]) + b"Back at the BBS\r\n")
        read_exactly(d.line_master, bytes([IAC, WILL, 1]) + b"Back at the BBS\r\n")
    saved(door, [code])


def pane_value(pane, label):
    """The value in the field of the main menu's line `label` (columns 57-78) in a tmux pane;
    "" when the line is not shown."""
    for row in pane.text():
        if label in row:
            return row[56:78].strip()
    return ""


def pane_step(pane, key, until):
    """The caller presses `key` (None: none) and the pane comes to show what `until` checks."""
    if key is not None:
        pane.keys(key)
    assert pane.wait_for(until), "\n".join(pane.text())


def test_visit_with_debian_telnet_in_a_utf8_terminal(tmp_path, bbs):
    """Debian's own telnet client in tmux (a UTF-8 terminal that leaves the cursor where it
    was on an erase) is the caller. The BBS has set the session up as BBS packages do (it
    echoes and suppresses go-ahead, and asks for the window size); the client's answers
    reach the door while it runs. Enter arrives as CR NUL. The screens show the PC's box
    lines as Unicode, drawn from the top."""
    door = Round(tmp_path, sold=OLD_SOLD)
    pane = Pane(["telnet", "127.0.0.1", str(bbs.port)], term="xterm")
    try:
        line = bbs.accept()
        os.write(line, bytes([IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, NAWS]))
        write_door32(door, comm_type=2, handle=line)
        door.write_config("door32.sys")
        with InheritedDoor(door, [RAFFLE, "raffle.cfg"], line, None, telnet=True) as d:
            def shown(text):
                return lambda: any(text in row for row in pane.text())

            def menu_counts(left, still):
                return lambda: (pane_value(pane, "Tickets left in this round"),
                                pane_value(pane, "Tickets you may still take")) == (left, still)

            pane_step(pane, None, shown("Select [C]olor or [M]ono"))
            # The door asks the terminal which set it speaks: a UTF-8 one here.
            pane_step(pane, "c", shown("Press (ENTER) to Continue"))
            title = pane.text()
            assert title[0].startswith(" " * 17 + "████   ████"), "\n".join(title)  # drawn from the top
            assert title[14] == " " * 8 + "═" * 63, "\n".join(title)  # the box lines as Unicode
            pane_step(pane, "Enter", menu_counts("250", "5"))
            menu = pane.text()
            assert menu[0].startswith(" ╔═══ Brindle Raffle ═══"), "\n".join(menu)
            assert menu[1].startswith(" ║  Tickets left in this round ..."), "\n".join(menu)
            assert menu[6].startswith(" ╚═══"), "\n".join(menu)
            assert [row[56:78].rstrip() for row in menu[1:6]] == ["250", "300", "5", "06-15-2031", "5"], \
                "the values at column 57 of their rows\n" + "\n".join(menu)
            assert frame_faults(menu, True) == [], "\n".join(menu)
            pane_step(pane, "g", shown("Press (ENTER) to Continue"))
            code = re.search(r"You Get TICKET# ([A-Y]{4}\d+)", "\n".join(pane.text())).group(1)
            pane_step(pane, "Enter", menu_counts("249", "4"))
            pane_step(pane, None, lambda: "You Get" not in "\n".join(pane.text()))
            assert frame_faults(pane.text(), True) == [], "\n".join(pane.text())
            pane_step(pane, "q", shown("Thanks for playing Brindle Raffle!"))
            pane_step(pane, "Enter", shown("Thank you for using Brindle Raffle!"))
            assert d.wait_exit() == 0
            assert d.flags_given_back()
            # The BBS goes on with the caller on the same connection, both ways.
            os.write(d.line, b"\r\nBack at the BBS main menu\r\n")
            pane_step(pane, None, shown("Back at the BBS main menu"))
            pane.keys("x")
            deadline = time.monotonic() + 10
            heard = b""
            while b"x" not in heard and time.monotonic() < deadline:
                heard += read_some(d.line, 100, timeout=deadline - time.monotonic())
            assert heard.endswith(b"x"), heard
    finally:
        pane.close()
    saved(door, [code])


def test_whole_visit_over_an_inherited_serial_handle(tmp_path):
    door = Round(tmp_path, sold=OLD_SOLD)
    master, slave = _pty(24)
    tty.setraw(slave)
    found = modes(slave)
    write_door32(door, comm_type=1, handle=slave, speed="19200")
    door.write_config("door32.sys")
    with InheritedDoor(door, [RAFFLE, "raffle.cfg"], slave, master) as d:
        d.wait_for("(19200) JOHN DOE", side="console")
        codes = visit_with_two_tickets(d)
        assert modes(slave) == found, "the line's settings given back"
        assert d.flags_given_back()
        os.write(slave, b"Back at the BBS\r\n")
        read_exactly(master, b"Back at the BBS\r\n")
    saved(door, codes)


# -- hang-ups of the socket ------------------------------------------------------------------

def at_colour_question(d):
    d.wait_for("Select [C]olor or [M]ono")


def at_main_menu(d):
    enter(d)


def at_goodbye(d):
    enter(d)
    take_ticket(d)
    d.type("q")
    d.wait_for("Thanks for playing Brindle Raffle!")


@pytest.mark.parametrize("reach,saves,reset", [(at_colour_question, False, False), (at_main_menu, False, False),
                                               (at_main_menu, False, True), (at_goodbye, True, False)],
                         ids=["colour-question", "main-menu", "main-menu-reset", "goodbye"])
def test_hang_up_of_the_socket_at_a_prompt(tmp_path, bbs, reach, saves, reset):
    """The caller's client closes the connection, or resets it (ECONNRESET at the door)."""
    door = Round(tmp_path, players=RETURNING, sold=OLD_SOLD)
    before = door.snapshot()
    with socket_door(door, bbs) as d:
        reach(d)
        if reset:
            client = socket.socket(fileno=os.dup(d.line_master))
            client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            client.close()
        d.hang_up()
        assert d.wait_exit(timeout=5) == 0
        assert d.ended_at - d.hung_up_at < 1.5
        assert d.flags_given_back()
    if saves:
        codes = re.findall(rb'"JOHN DOE","([A-Y]{4}\d+)"', door.file("temptick.dat"))
        assert len(codes) == 1
        assert door.file("players.dat") == record("JOHN DOE", TODAY, 3, 2)
        assert door.file("sold.dat") == OLD_SOLD + ticket_lines([("JOHN DOE", codes[0].decode())])
    else:
        assert door.snapshot() == before


def test_hang_up_of_the_socket_during_the_save_keeps_the_save_whole(tmp_path, bbs):
    door = Round(tmp_path, players=RETURNING, sold=OLD_SOLD)
    door.write("raffle.lck", b"")
    with socket_door(door, bbs) as d:
        enter(d)
        codes = [take_ticket(d), take_ticket(d)]
        with open(door.path / "raffle.lck", "wb") as lock:
            fcntl.lockf(lock, fcntl.LOCK_EX)  # a draw being recorded
            d.type("q")
            d.wait_until(lambda: waits_for_lock(d.proc.pid), "the save waiting for the lock")
            d.hang_up()
            assert door.file("players.dat") == RETURNING and door.file("sold.dat") == OLD_SOLD
        assert d.wait_exit() == 0
        assert d.flags_given_back()
    assert door.file("players.dat") == record("JOHN DOE", TODAY, 4, 2)
    assert door.file("tickleft.dat") == b"248\r\n"
    assert door.file("sold.dat") == OLD_SOLD + ticket_lines([("JOHN DOE", c) for c in codes])


# -- handles that cannot be the caller's line --------------------------------------------------

def refused_handle(d, door, handle, reason):
    """The sysop is told on the console, on standard error and in LINTEL.ERR; the door
    ends without having used the handle."""
    d.wait_for("DOOR32.SYS handle %d is refused:" % handle, side="console")
    d.wait_until(lambda: d.console.row(21).strip() == reason, "the reason %r" % reason)
    assert d.wait_exit() == 1
    assert d.stderr_path.read_text() == ("raffle: cannot take the caller's line named by door32.sys: handle %d: %s "
                                         "(error 52); logged in LINTEL.ERR\n" % (handle, reason))
    assert re.fullmatch(rb"Lintel: ERROR #  52  in Line 33  ON 06-14-2031 AT 10:00:\d\d\r\n",
                        door.file("LINTEL.ERR")), door.file("LINTEL.ERR")


def test_handle_that_was_never_open_is_refused(tmp_path, bbs):
    door = Round(tmp_path)
    before = door.snapshot()
    caller = bbs.connect()
    line = bbs.accept()
    write_door32(door, comm_type=2, handle=200)
    door.write_config("door32.sys")
    with InheritedDoor(door, [RAFFLE, "raffle.cfg"], line, caller) as d:
        refused_handle(d, door, 200, "it was not open when the door started")
        assert d.caller.raw == b""
    assert door.snapshot() == before


@pytest.mark.parametrize("console", [True, False], ids=["the-console-takes-it", "the-error-log-takes-it"])
def test_closed_number_that_the_door_itself_takes_is_refused(tmp_path, bbs, console):
    """Descriptor 3 is free when the door starts (only 0-2 and the BBS's socket are open):
    the sysop's console, or without one the error log, is opened there later. Nothing meant
    for the caller reaches either."""
    door = Round(tmp_path)
    before = door.snapshot()
    caller = bbs.connect()
    line = bbs.accept()
    assert line > 3
    write_door32(door, comm_type=2, handle=3)
    door.write_config("door32.sys")
    with InheritedDoor(door, [RAFFLE, "raffle.cfg"], line, caller, console=console) as d:
        if console:
            refused_handle(d, door, 3, "it was not open when the door started")
            assert "Select [C]olor" not in d.console.text()
        else:
            assert d.wait_exit() == 1
            assert re.fullmatch(rb"Lintel: ERROR #  52  in Line 33  ON 06-14-2031 AT 10:00:\d\d\r\n",
                                door.file("LINTEL.ERR")), door.file("LINTEL.ERR")
        assert d.caller.raw == b""
    assert door.snapshot() == before


@pytest.mark.parametrize("comm_type,kind,reason", [
    (2, "file", "it is a regular file, not a stream socket"),
    (2, "pty", "it is a terminal, not a stream socket"),
    (1, "socket", "it is a stream socket, not a terminal"),
    (1, "file", "it is a regular file, not a terminal"),
])
def test_handle_of_the_wrong_kind_is_refused(tmp_path, bbs, comm_type, kind, reason):
    door = Round(tmp_path)
    before = door.snapshot()
    watch = None
    if kind == "file":
        line = os.open(tmp_path / "some-file", os.O_RDWR | os.O_CREAT, 0o600)
        caller = os.open(os.devnull, os.O_RDONLY)
    elif kind == "pty":
        caller, line = _pty(24)
        watch = caller
    else:
        caller = bbs.connect()
        line = bbs.accept()
        watch = caller
    write_door32(door, comm_type=comm_type, handle=line)
    door.write_config("door32.sys")
    with InheritedDoor(door, [RAFFLE, "raffle.cfg"], line, caller) as d:
        refused_handle(d, door, line, reason)
        assert d.flags_given_back()
        if watch is not None:
            assert read_some(watch, 100, timeout=0) == b"", "nothing sent to the caller"
    if kind == "file":
        assert (tmp_path / "some-file").read_bytes() == b""
    assert door.snapshot() == before
