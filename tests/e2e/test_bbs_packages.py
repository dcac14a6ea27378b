"""The door under the BBS packages sysops run it with, the test playing the BBS: each
package's drop file written as that package writes it, the door started as that package
starts a native door (the caller on standard input and output, or a socket left open in
the door), and a whole visit with a ticket saved under the caller's name."""

import time

import pyte
import pytest

from harness import RAFFLE, Door, crlf, door_sys_lines
from socket_bbs import InheritedDoor, TestBbs, door32_lines
from visit_harness import TODAY, Round, enter, quit_visit, record, take_ticket, ticket_lines


def door32(**fields):
    return crlf(door32_lines(**fields))


# name, the drop file's name, its bytes (`line` is the socket's number, None for stdio),
# how the door is started ("fd": the caller on standard input/output, "socket": the
# accepted socket inherited), the name the ticket is saved under.
PACKAGES = [
    # ENiGMA½ runs stdio doors with DOOR32.SYS telling comm type 2 and handle -1.
    ("enigma-door32-stdio", "door32.sys",
     lambda line: door32(comm_type=2, handle=-1, name="JOHN DOE", alias="johnd", software="ENiGMA 1/2 v0.0.14",
                         speed="57600", record=3, level=10),
     "fd", "JOHN DOE"),
    ("enigma-door-sys-stdio", "DOOR.SYS",
     lambda line: crlf(door_sys_lines(name="JOHN DOE", com="COM1:")), "fd", "JOHN DOE"),
    # WWIV 5 writes comm type 0 for its telnet callers and passes the socket all the same.
    ("wwiv-door32-type0-socket", "door32.sys",
     lambda line: door32(comm_type=0, handle=line, name="JOHN DOE", alias="JD", software="WWIV 5.9",
                         speed="38400", record=1, level=100), "socket", "JOHN DOE"),
    # ... and on some set-ups the seconds left on the minutes line.
    ("wwiv-door32-seconds", "door32.sys",
     lambda line: door32(comm_type=0, handle=line, name="JOHN DOE", alias="JD", software="WWIV 5.9",
                         minutes_left=2700, record=1, level=100), "socket", "JOHN DOE"),
    ("synchronet-door32-socket", "DOOR32.SYS",
     lambda line: door32(comm_type=2, handle=line, name="JOHN DOE", alias="Johnny", software="Synchronet 3.19",
                         speed="115200", record=12, level=60), "socket", "JOHN DOE"),
    # Boards whose callers use handles leave the real name empty: the alias is played.
    ("enigma-door32-handle-only", "door32.sys",
     lambda line: door32(comm_type=2, handle=-1, name="", alias="nightowl", software="ENiGMA 1/2 v0.0.14"),
     "fd", "nightowl"),
    ("synchronet-door32-handle-only", "door32.sys",
     lambda line: door32(comm_type=2, handle=line, name="", alias="Zorro", software="Synchronet 3.19"),
     "socket", "Zorro"),
    ("mystic-door32-socket", "door32.sys",
     lambda line: door32(comm_type=2, handle=line, name="John Doe", alias="jdoe", software="Mystic 1.12 A48",
                         speed="38400", record=5, level=20), "socket", "John Doe"),
]


def start(door, drop_name, drop_bytes, how, bbs, env=None):
    if how == "fd":
        door.write(drop_name, drop_bytes(None))
        door.write_config(drop_name)
        return Door(door, [RAFFLE, "raffle.cfg", "/FD"], mode="fd", env=env)
    caller = bbs.connect()
    line = bbs.accept()
    door.write(drop_name, drop_bytes(line))
    door.write_config(drop_name)
    return InheritedDoor(door, [RAFFLE, "raffle.cfg"], line, caller, telnet=True, env=env)


@pytest.mark.parametrize("name,drop_name,drop_bytes,how,saved_as", PACKAGES, ids=[p[0] for p in PACKAGES])
def test_a_whole_visit_under_the_package(tmp_path, name, drop_name, drop_bytes, how, saved_as):
    door = Round(tmp_path)
    with TestBbs() as bbs:
        with start(door, drop_name, drop_bytes, how, bbs) as d:
            enter(d)
            code = take_ticket(d)
            quit_visit(d)
    assert door.file("sold.dat") == ticket_lines([(saved_as.upper(), code)])
    assert door.file("players.dat") == record(saved_as.upper(), TODAY, 1, 1)


def magicka_door_sys():
    """DOOR.SYS as Magicka writes it: all 52 lines, the two directory lines empty."""
    lines = door_sys_lines(name="JOHN DOE", com="COM1:", minutes_left=240)
    lines[32] = lines[33] = ""
    return lines


def test_magickas_door_sys_goes_back_whole_with_its_seconds_in_step(tmp_path):
    door = Round(tmp_path)
    written = magicka_door_sys()
    door.write("DOOR.SYS", crlf(written))
    door.write_config("DOOR.SYS")
    # The door's clock starts a second before the minute turns: the visit spends a minute.
    began = time.monotonic()
    with Door(door, [RAFFLE, "raffle.cfg", "/FD"], mode="fd", clock="2031-06-14 10:00:59") as d:
        enter(d)
        take_ticket(d)
        time.sleep(max(0.0, 1.5 - (time.monotonic() - began)))
        quit_visit(d)
    back = door.drop_lines("DOOR.SYS")
    assert len(back) == 52
    assert back[32:] == written[32:]  # the sysop's name, the caller's alias, ... to line 52
    assert back[18] == "239", "the minute in the door was counted"
    assert int(back[17]) == int(back[18]) * 60


def visit_of(door, drop_bytes, env=None):
    """A whole visit of the caller `drop_bytes` (a DOOR32.SYS over /FD); the ticket's code."""
    with start(door, "door32.sys", lambda line: drop_bytes, "fd", None, env=env) as d:
        enter(d)
        code = take_ticket(d)
        quit_visit(d)
    return code


def test_two_callers_with_handles_only_are_saved_apart(tmp_path):
    door = Round(tmp_path)
    first = visit_of(door, door32(comm_type=2, handle=-1, name="", alias="Nightowl"))
    second = visit_of(door, door32(comm_type=2, handle=-1, name="", alias="Zorro"))
    assert door.file("sold.dat") == ticket_lines([("NIGHTOWL", first), ("ZORRO", second)])
    assert door.file("players.dat") == record("NIGHTOWL", TODAY, 1, 1) + record("ZORRO", TODAY, 1, 1)


@pytest.mark.parametrize("setting", ["alias", "ALIAS", "Alias"])
def test_lintel_name_alias_plays_under_the_alias(tmp_path, setting):
    door = Round(tmp_path)
    code = visit_of(door, door32(comm_type=2, handle=-1, name="John Doe", alias="jdoe"),
                    env={"LINTEL_NAME": setting})
    assert door.file("sold.dat") == ticket_lines([("JDOE", code)])


def test_a_utf8_name_is_stored_as_cp437(tmp_path):
    """Stored as a CP437 name is, so the record of a caller saved before still matches."""
    door = Round(tmp_path, players=record("J\u00f6RG WEI\u00df", "06-13-2031", 2, 1))
    lines = door_sys_lines(name="x")
    lines[9] = "J\u00f6rg Wei\u00df".encode("utf-8")
    door.write("door.sys", crlf(lines))
    door.write_config("door.sys")
    with Door(door, [RAFFLE, "raffle.cfg", "/FD"], mode="fd") as d:
        enter(d)
        code = take_ticket(d)
        quit_visit(d)
    assert door.file("sold.dat") == b'"J\x94RG WEI\xe1","%s"\r\n' % code.encode()
    assert door.file("players.dat") == record("J\u00f6RG WEI\u00df", TODAY, 3, 1)


@pytest.mark.parametrize("how", ["fd", "socket"])
def test_a_drop_file_naming_nobody_is_refused_and_the_round_untouched(tmp_path, how):
    door = Round(tmp_path)
    before = door.snapshot()
    with TestBbs() as bbs:
        with start(door, "door32.sys", lambda line: door32(comm_type=2, handle=-1 if line is None else line, name="",
                                                           alias=" "), how, bbs) as d:
            d.wait_for("Input Past End", side="console")
            assert d.wait_exit() == 1
            assert b"Select" not in d.caller.raw
    assert door.snapshot() == before
    assert door.file("raffle.log") == b""
    assert (door.path / "LINTEL.ERR").read_bytes().startswith(b"Lintel: ERROR #  62  in Line 33 ")
    if how == "socket":
        assert d.stderr_path.read_text() == ("raffle: cannot use the drop file door32.sys: it names no caller: both the"
                                             " real name and the alias are empty (error 62); logged in LINTEL.ERR\n")


@pytest.mark.parametrize("emulation,probes", [(0, 0), (1, 1)], ids=["ascii", "ansi"])
def test_no_probe_for_a_caller_the_bbs_marks_as_ascii(tmp_path, emulation, probes):
    """The terminal question is an ANSI sequence: a caller whose drop file says no ANSI is
    not asked (a terminal that would answer is used to show it)."""
    door = Round(tmp_path)
    door.write("door32.sys", door32(comm_type=2, handle=-1, name="JOHN DOE", emulation=emulation))
    door.write_config("door32.sys")
    with Door(door, [RAFFLE, "raffle.cfg", "/FD"], mode="fd", terminal=("utf-8", pyte.Screen)) as d:
        enter(d, colour="m")
        code = take_ticket(d)
        quit_visit(d)
    assert d.caller.raw.count(b"\x1b[6n") == probes
    assert door.file("sold.dat") == ticket_lines([("JOHN DOE", code)])
