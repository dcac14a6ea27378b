"""The door waiting for a key on the real (shifted) clock: it sleeps between the moments
its line watch has work, and still does that work in its own second: the status line at
each 30-second mark, the end of the caller's time found by it, the line's refresh in every
second of an idle window, and the keyboard time-out. The door is build/bin/door_probe."""

import os
import termios
import time
from pathlib import Path

import pytest

from harness import PROBE, Door


def prepared(door_dir, **door_sys):
    door_dir.write_door_sys(**door_sys)
    door_dir.write_config("door.sys")
    return door_dir


def wakeups(pid):
    """How often the process has gone to sleep and been woken (its voluntary switches)."""
    for line in Path("/proc/%d/status" % pid).read_text().splitlines():
        if line.startswith("voluntary_ctxt_switches:"):
            return int(line.split()[1])
    raise AssertionError("no voluntary_ctxt_switches for %d" % pid)


def idle_for(door, seconds):
    """Reads both screens for `seconds` with nobody typing."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        door.pump(min(0.1, max(0.0, end - time.monotonic())))


def test_the_mark_that_uses_up_the_time_ends_the_call_after_a_quiet_wait(door_dir):
    # Two minutes left: the status line at 10:01:00 counts a minute in the door and finds
    # one left, which is the end.
    prepared(door_dir, minutes_left=2)
    with Door(door_dir, [PROBE, "raffle.cfg"], clock="2031-06-14 10:00:56") as door:
        door.wait_for_bytes(b"Say something: \x1b[0m")
        door.wait_until(lambda: "10:00" in door.console.row(25), "the status line")
        # The time the status line shows after every few bytes of the console: the door's
        # end may clear the row soon after the mark drew it, in the same read.
        shown = []
        feed = door.console.feed

        def watched(data):
            for at in range(0, len(data), 8):
                feed(data[at:at + 8])
                shown.append(door.console.row(25)[74:79])

        door.console.feed = watched
        # Nothing is due before 10:01:00: the door sleeps through the quiet part.
        before = wakeups(door.proc.pid)
        idle_for(door, 1.5)
        assert wakeups(door.proc.pid) - before <= 2
        door.wait_for("Sorry, but your time has expired!", timeout=10)
        # The console is read on its own pty and may be a few bytes behind the caller's.
        door.wait_until(lambda: "10:01" in shown, "the mark's status line")
        # A door that missed the mark would find the end only at the next one, 30 s on.
        assert time.monotonic() - door.started < 4 + 15.0, "found at the mark, not a wait later"
        assert door.wait_exit() == 0


@pytest.mark.clock_wait
def test_refresh_in_the_idle_window_and_keyboard_time_out_in_their_seconds(door_dir):
    prepared(door_dir, minutes_left=45)
    with Door(door_dir, [PROBE, "raffle.cfg"], env={"PROBE_TIMEOUT": "60"}) as door:
        door.wait_for_bytes(b"Say something: \x1b[0m")
        asked = time.monotonic()
        line = door.slaves[0]
        # Something on the machine puts the line back in cooked mode: the door's refresh
        # in the idle window (50-55 s) undoes it, once in each of its seconds.
        restored = []
        for second in (49.3, 51.3, 53.3):
            idle_for(door, second - (time.monotonic() - asked))
            cooked = termios.tcgetattr(line)
            cooked[3] |= termios.ICANON | termios.ECHO
            termios.tcsetattr(line, termios.TCSANOW, cooked)
            # A refresh in every second of the window: one within a second (and a little).
            end = time.monotonic() + 1.3
            while termios.tcgetattr(line)[3] & (termios.ICANON | termios.ECHO) and time.monotonic() < end:
                door.pump(0.02)
            restored.append(not termios.tcgetattr(line)[3] & (termios.ICANON | termios.ECHO))
        assert restored == [True, True, True]
        # Idle past the 60 seconds allowed: the time-out, then the farewell's 3 seconds.
        door.wait_for("Keyboard timeout after 1.0 minutes . . .", timeout=20)
        ended = time.monotonic() - asked
        assert 60 <= ended < 62 + 1.0, "the time-out %.1f s after the prompt" % ended
        assert door.wait_exit() == 0
