"""The caller's time limit holds whatever the caller does: a caller who stops reading with
keys typed ahead over a slow telnet connection, and typed-ahead keys whose answers pause,
end at the time limit as a call whose time is used up does, with the round as it was."""

import os
import select
import socket
import time

import pytest

from harness import DEADLINE, RAFFLE, Door
from socket_bbs import InheritedDoor, TestBbs, write_door32
from visit_harness import TODAY, Round, record

EXPIRED = "Sorry, but your time has expired!"
# A few seconds past the limit: the pass after a pause, the door's own end.
SLACK = 6.0


def until_ended(doors, limit):
    """Reads the sysop's consoles (and, for doors in `reading`, the callers' screens) until
    every door has ended or `limit` seconds passed; the seconds each door ran."""
    ran = {}
    end = time.monotonic() + limit
    while len(ran) < len(doors) and time.monotonic() < end:
        for d, reading in doors:
            if d in ran:
                continue
            ended = d.proc.poll() is not None
            if ended:
                ran[d] = time.monotonic() - d.started
            fds = [d.console_master] + ([d.line_master] if reading and d.line_master is not None else [])
            # What the door sent before it ended is read all the same.
            while True:
                ready, _, _ = select.select(fds, [], [], 0 if ended else 0.02)
                got = False
                for fd in ready:
                    try:
                        data = os.read(fd, 65536)
                    except OSError:  # the door closed its side
                        data = b""
                    (d.console if fd == d.console_master else d.caller).feed(data)
                    got = got or bool(data)
                if not ended or not got:
                    break
    return ran


def expired_on_console(d):
    """The sysop's console was drawn with the end of the caller's time (in any of its
    frames, which a later one may have drawn over before it was read)."""
    return EXPIRED.encode() in bytes(d.console.raw)


def small_buffers(fd, option):
    sock = socket.socket(fileno=os.dup(fd))
    sock.setsockopt(socket.SOL_SOCKET, option, 4096)
    sock.close()


@pytest.mark.clock_wait
def test_caller_who_stops_reading_is_ended_at_the_time_limit(tmp_path):
    """A call over a slow link (4 KB socket buffers), started 20 seconds before the minute
    its time runs out at: the caller types 40 keys ahead, each bringing a screen, and reads
    nothing more. The door gives up its send at the time limit (long before the stall
    limit of a send) and ends as a call whose time is up; the round is as it was and the
    connection goes back to the BBS open and working."""
    door = Round(tmp_path, players=record("JOHN DOE", TODAY, 2, 1))
    before = door.snapshot()
    with TestBbs() as bbs:
        caller = bbs.connect()
        small_buffers(caller, socket.SO_RCVBUF)
        line = bbs.accept()
        small_buffers(line, socket.SO_SNDBUF)
        write_door32(door, comm_type=2, handle=line, minutes_left=2)  # below 2 from 10:01:00 on
        door.write_config("door32.sys")
        limit = 20
        with InheritedDoor(door, [RAFFLE, "raffle.cfg"], line, caller, telnet=True,
                           env={"LINTEL_CHARSET": "cp437"}, clock="2031-06-14 10:00:40") as d:
            d.type("c\r" + "h\r" * 19)  # colour, the title, then the help screen again and again
            ran = until_ended([(d, False)], limit + SLACK + DEADLINE)
            assert d in ran, "the door still runs, holding the node\n" + d.describe()
            assert ran[d] <= limit + SLACK, "the door outlived the caller's time: %.1f s" % ran[d]
            assert d.proc.returncode == 0
            assert expired_on_console(d), d.describe()
            assert d.flags_given_back()
            # The BBS has its caller back on the same connection: after the keys the door
            # left unread, what the caller types now reaches the BBS.
            os.write(caller, b"x")
            got = b""
            end = time.monotonic() + DEADLINE
            while not got.endswith(b"x") and time.monotonic() < end:
                ready, _, _ = select.select([line], [], [], 0.1)
                if ready:
                    got += os.read(line, 4096)
            assert got.endswith(b"x"), got
    assert door.snapshot() == before


@pytest.mark.clock_wait
def test_typed_ahead_keys_whose_answers_pause_end_at_the_time_limit(tmp_path):
    """Callers whose allowance is used up type 200 G ahead: each answer is "No Tries Left!!"
    and a 4-second pause. Several calls at once, their limits falling at different points
    of the pauses: each ends within a few seconds of its time, as a call whose time is up."""
    doors = []
    try:
        for n, start in enumerate((40, 41, 42, 43)):
            (tmp_path / str(n)).mkdir()
            door = Round(tmp_path / str(n), per_player=5, players=record("JOHN DOE", TODAY, 5, 1))
            door.write_door_sys("door.sys", minutes_left=2)  # below 2 from 10:01:00 on
            door.write_config("door.sys")
            d = Door(door, [RAFFLE, "raffle.cfg"], env={"LINTEL_CHARSET": "cp437"},
                     clock="2031-06-14 10:00:%02d" % start)
            doors.append((door, door.snapshot(), 60 - start, d))
        for _, _, _, d in doors:
            d.type("c\r" + "g" * 200)
        ran = until_ended([(d, True) for _, _, _, d in doors], 20 + SLACK + DEADLINE)
        for door, before, limit, d in doors:
            assert d in ran, "the door still runs\n" + d.describe()
            assert ran[d] <= limit + SLACK, "the door outlived the caller's time: %.1f s of %d" % (ran[d], limit)
            assert d.proc.returncode == 0
            assert EXPIRED in d.caller.text(), d.describe()
            assert expired_on_console(d), d.describe()
            assert "No Tries Left!!" in d.caller.raw.decode("cp437")
            assert door.snapshot() == before
    finally:
        for _, _, _, d in doors:
            d.close()
