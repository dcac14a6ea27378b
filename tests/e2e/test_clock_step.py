"""A call whose wall clock is set forward and back while it runs (an NTP step, a virtual
machine resumed, date -s): the real programs run under Debian's libfaketime, the wall
clock they read stepped 9 minutes on and then a day back in the middle of the call, the
monotonic clock left alone. The caller's time still ends at its real minute, and the
keyboard time-out still comes a real minute after the last key."""

import glob
import os
import time

import pytest

from harness import PROBE, RAFFLE, Door, DoorDir
from visit_harness import MENU_MARK, Round, answer_colour, record, take_ticket, wait_quiet

LIBFAKETIME = sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))
# libfaketime and AddressSanitizer deadlock at a program's start (each hooks the other's
# first clock reading and allocation); the plain programs' run checks these calls.
pytestmark = pytest.mark.skipif("ASAN_OPTIONS" in os.environ, reason="libfaketime deadlocks a sanitized program")
EXPIRED = "Sorry, but your time has expired!"
# The pass that finds the end, the door's own end, a loaded machine.
SLACK = 4.0


class SteppedClock:
    """The wall clock libfaketime shows a program: the real one plus an offset that the
    test sets while the program runs (the library reads its file at every reading)."""

    def __init__(self, folder, offset=0):
        assert LIBFAKETIME, "libfaketime is not installed (scripts/setup.sh installs faketime)"
        self.file = folder / "faketime.rc"
        self.offset = 0
        self.set(offset)

    def set(self, offset):
        self.offset = offset
        # Written aside and renamed: the library never reads half a setting.
        aside = self.file.with_suffix(".new")
        aside.write_text("%+d\n" % offset)
        os.replace(aside, self.file)

    def step(self, seconds):
        self.set(self.offset + seconds)

    def env(self):
        return {"LD_PRELOAD": LIBFAKETIME[0], "FAKETIME_TIMESTAMP_FILE": str(self.file), "FAKETIME_NO_CACHE": "1",
                "FAKETIME_DONT_FAKE_MONOTONIC": "1"}

    def minutes_shown(self):
        """"HH:MM" of the stepped clock now and a minute ago."""
        now = time.time() + self.offset
        return {time.strftime("%H:%M", time.localtime(now - back)) for back in (0, 60)}

    def second_shown(self):
        return int(time.time() + self.offset) % 60


def starting_at(folder, hour, minute, second):
    """A stepped clock that shows that time of day now (or a moment later): far from
    midnight, which the call's seconds of the day wrap at."""
    now = time.localtime()
    clock = SteppedClock(folder)
    clock.set(hour * 3600 + minute * 60 + second - (now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec))
    return clock


def test_a_call_stepped_forward_and_back_runs_to_its_real_time_limit(tmp_path):
    # Two minutes left: the caller's time ends at the first minute the call's clock reaches,
    # 12 real seconds after a start at second 48.
    (tmp_path / "door").mkdir()
    door = Round(tmp_path / "door", players=record("JOHN DOE", "06-01-2031", 0, 1))
    door.write_door_sys("door.sys", minutes_left=2)
    door.write_config("door.sys")
    clock = starting_at(tmp_path, 10, 0, 48)
    with Door(door, [RAFFLE, "raffle.cfg"], clock="", env={"LINTEL_CHARSET": "cp437", **clock.env()}) as d:
        limit = 60 - clock.second_shown()
        answer_colour(d)
        d.wait_for("Press (ENTER) to Continue")
        clock.step(9 * 60)
        d.type("\r")
        d.wait_for(MENU_MARK)
        wait_quiet(d)
        take_ticket(d)
        clock.step(-86400)
        take_ticket(d)
        assert EXPIRED not in d.caller.text(), "ended at a step of the wall clock\n" + d.describe()
        d.wait_for(EXPIRED, timeout=limit + SLACK)
        ran = time.monotonic() - d.started
        assert d.wait_exit() == 0
    assert limit - 1 <= ran <= limit + SLACK, "the call ran %.1f s of its %d" % (ran, limit)


def test_the_keyboard_time_out_comes_a_real_minute_after_the_last_key_whatever_the_wall_clock_does(tmp_path):
    (tmp_path / "door").mkdir()
    door_dir = DoorDir(tmp_path / "door")
    door_dir.write_door_sys(minutes_left=45)
    door_dir.write_config("door.sys")
    clock = starting_at(tmp_path, 10, 0, 5)
    with Door(door_dir, [PROBE, "raffle.cfg"], clock="", env={"PROBE_TIMEOUT": "60", **clock.env()}) as d:
        d.wait_for_bytes(b"Say something: \x1b[0m")
        asked = time.monotonic()
        clock.step(9 * 60)
        # The status line's clock, drawn at the next 30-second mark, is the one thing the
        # step changes: the door has read the stepped wall clock.
        d.wait_until(lambda: d.console.row(25)[74:79] in clock.minutes_shown(), "the stepped clock on the status line",
                     timeout=35)
        clock.step(-86400)
        d.wait_for("Keyboard timeout after 1.0 minutes . . .", timeout=70)
        ended = time.monotonic() - asked
        assert 60 <= ended < 62 + 1.0, "the time-out %.1f s after the prompt" % ended
        assert d.wait_exit() == 0
