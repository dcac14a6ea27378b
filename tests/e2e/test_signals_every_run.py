"""SIGTERM and SIGHUP end every kind of run the way they end a call with a line: a local
test visit (with a console, or headless), a call that its drop file makes local, and a call
whose line is closed (port 0). A local run whose console's terminal goes away ends the same
way, rather than waiting for the keyboard time-out with nobody there. Each time: exit code
0 within a few seconds, nothing of the round written (no save had begun), the drop file
written back where there is one, and the console's terminal given its modes back."""

import os
import signal
import subprocess
import time
from pathlib import Path

import pytest

from fault_tools import fresh_modes, modes
from harness import CLOCK, RAFFLE, Door
from process_wait import in_poll
from test_sysop_keys import pcboard
from visit_harness import MENU_MARK, Round

SOON = 3.0  # seconds from the signal or the console's loss to the door's end


def local_at_the_name_prompt(door):
    d = Door(door, [RAFFLE, "LOCAL"])
    d.wait_for("Logon Name (Real Name):", side="console")
    return d


def local_at_the_main_menu(door):
    d = Door(door, [RAFFLE, "LOCAL"])
    d.wait_for("Logon Name (Real Name):", side="console")
    d.sysop_types("Sam Tester\r")
    d.wait_for("Select [C]olor or [M]ono", side="console")
    d.sysop_types("c")
    d.wait_for("Press (ENTER) to Continue", side="console")
    d.sysop_types("\r")
    d.wait_for(MENU_MARK, side="console")
    return d


def drop_file_makes_it_local(door):
    (door.path / "node1").mkdir()
    door.write_door_sys("node1/door.sys", com="COM0:")
    door.write_config("node1/door.sys", name="node1/raffle.cfg")
    d = Door(door, [RAFFLE, door.path / "node1/raffle.cfg"])
    d.wait_for("Select [C]olor or [M]ono", side="console")
    return d


def line_closed(door):
    """A PCBoard call on port 0: the line is there but closed (nothing passes)."""
    pcboard(door)
    record = bytearray((door.path / "PCBOARD.SYS").read_bytes())
    record[125] = ord("0")
    (door.path / "PCBOARD.SYS").write_bytes(bytes(record))
    d = Door(door, [RAFFLE, "raffle.cfg"])
    d.wait_for("Select [C]olor or [M]ono", side="console")
    return d


RUNS = [local_at_the_name_prompt, local_at_the_main_menu, drop_file_makes_it_local, line_closed]
LOCAL_RUNS = RUNS[:3]


def close_console(d):
    """The sysop's terminal goes away: its master side is closed."""
    os.close(d.console_master)
    d.console_master = None


def ended_whole(door, d, before, since):
    assert d.wait_exit(timeout=SOON + 5) == 0
    assert d.ended_at - since < SOON
    assert door.snapshot() == before
    if (door.path / "node1/door.sys").exists():
        assert door.drop_lines("node1/door.sys")[16] == "12-21-93", "written back in the door's own form"
    if d.console_master is not None:
        assert modes(d.slaves[1]) == fresh_modes(), "the sysop's console"
    assert d.stderr_path.read_bytes() == b""


@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGHUP], ids=["TERM", "HUP"])
@pytest.mark.parametrize("reach", RUNS, ids=[r.__name__ for r in RUNS])
def test_signal_ends_the_run(tmp_path, reach, sig):
    door = Round(tmp_path)
    before = door.snapshot()
    with reach(door) as d:
        sent_at = time.monotonic()
        d.proc.send_signal(sig)
        ended_whole(door, d, before, sent_at)
    assert d.caller.raw == b"", "nothing reached a line"


@pytest.mark.parametrize("reach", LOCAL_RUNS, ids=[r.__name__ for r in LOCAL_RUNS])
def test_lost_console_ends_a_local_run(tmp_path, reach):
    door = Round(tmp_path)
    before = door.snapshot()
    with reach(door) as d:
        lost_at = time.monotonic()
        close_console(d)
        ended_whole(door, d, before, lost_at)


def test_signal_ends_a_call_on_a_closed_line_whose_console_is_gone(tmp_path):
    door = Round(tmp_path)
    before = door.snapshot()
    with line_closed(door) as d:
        close_console(d)
        d.wait_until(lambda: in_poll(d.proc.pid), "the door back in its wait")
        sent_at = time.monotonic()
        d.proc.send_signal(signal.SIGTERM)
        ended_whole(door, d, before, sent_at)


# -- headless: no console, no line -------------------------------------------------------------

def catches_term(pid):
    """The door has its own handler for SIGTERM (the signal would otherwise kill it)."""
    for line in Path("/proc/%d/status" % pid).read_text().splitlines():
        if line.startswith("SigCgt:"):
            return bool(int(line.split()[1], 16) & (1 << (signal.SIGTERM - 1)))
    return False


@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGHUP], ids=["TERM", "HUP"])
@pytest.mark.parametrize("stdin", ["empty", "open-pipe"])
def test_signal_ends_a_headless_local_run(tmp_path, sig, stdin):
    """No terminal at all: standard input at its end (the door goes on to the colour
    question), or a pipe that stays open (the door waits for the name to play under)."""
    door = Round(tmp_path)
    before = door.snapshot()
    env = dict(os.environ, LINTEL_CLOCK_START=CLOCK)
    env.pop("LINTEL_CONSOLE", None)
    proc = subprocess.Popen([str(RAFFLE), "LOCAL"], cwd=door.path, env=env,
                            stdin=subprocess.DEVNULL if stdin == "empty" else subprocess.PIPE,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
    try:
        end = time.monotonic() + 10
        while not (catches_term(proc.pid) and in_poll(proc.pid)):
            assert proc.poll() is None and time.monotonic() < end, "the door waiting"
            time.sleep(0.02)
        sent_at = time.monotonic()
        proc.send_signal(sig)
        assert proc.wait(timeout=SOON + 5) == 0
        assert time.monotonic() - sent_at < SOON
        assert proc.stderr.read() == b""
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        if proc.stdin:
            proc.stdin.close()
        proc.stderr.close()
    assert door.snapshot() == before
    assert door.file("raffle.log") == b""
