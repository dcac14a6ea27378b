"""The door under the BBS packages sysops run it with, the test playing the BBS: each
package's drop file written as that package writes it, the door started as that package
starts a native door (the caller on standard input and output, or a socket left open in
the door), and a whole visit with a ticket saved under the caller's name."""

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
    ("mystic-door32-socket", "door32.sys",
     lambda line: door32(comm_type=2, handle=line, name="John Doe", alias="jdoe", software="Mystic 1.12 A48",
                         speed="38400", record=5, level=20), "socket", "John Doe"),
]


def start(door, drop_name, drop_bytes, how, bbs):
    if how == "fd":
        door.write(drop_name, drop_bytes(None))
        door.write_config(drop_name)
        return Door(door, [RAFFLE, "raffle.cfg", "/FD"], mode="fd")
    caller = bbs.connect()
    line = bbs.accept()
    door.write(drop_name, drop_bytes(line))
    door.write_config(drop_name)
    return InheritedDoor(door, [RAFFLE, "raffle.cfg"], line, caller, telnet=True)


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
