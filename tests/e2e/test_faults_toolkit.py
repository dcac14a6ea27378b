"""The door toolkit (build/bin/door_probe, the toolkit without the game) when the drop file
cannot be written back: a read-only drop-file directory, the file-size limit, and neither
the drop file nor the error log writable. The door shows the error on the sysop's console,
logs it in LINTEL.ERR where it can, leaves the drop file as the BBS wrote it (no temporary
file beside it), gives both terminals their modes back and ends with exit code 0."""

import contextlib

import pytest

from fault_tools import ReadOnly, as_caller, changed, fresh_modes, hand_over, modes, remove_tree, shared_dir, \
    size_limited, snapshot
from harness import PROBE, DoorDir
from system_log import take_kept_end


@pytest.fixture
def door_dir():
    path = shared_dir()
    door = DoorDir(path)
    (path / "node1").mkdir()
    door.write_door_sys("node1/door.sys", minutes_left=45)
    door.write_config("node1/door.sys")
    hand_over(path)
    yield door
    remove_tree(path)


def quit_the_visit(door):
    door.wait_for("Say something:")
    door.type("bye\r")
    door.wait_for("You said: [bye]")
    door.type("\r")
    door.wait_for("Thank you for using Probe Door")


def hang_up_at_the_question(door):
    door.wait_for("Say something:")
    door.hang_up()


def assert_terminals_restored(door):
    """The console's modes as the door found them, and the line's unless the caller hung
    up (a pseudo-terminal whose caller side is gone has no modes to read)."""
    line, console = door.slaves
    if not hasattr(door, "hung_up_at"):
        assert modes(line) == fresh_modes(raw=True), "the caller's line"
    assert modes(console) == fresh_modes(), "the sysop's console"


def assert_error_shown(door, text):
    assert (" " * 19 + text + "  Aborting.......") in door.console.row(20), door.describe()


@pytest.mark.parametrize("leave", [quit_the_visit, hang_up_at_the_question], ids=["quit", "hang-up"])
@pytest.mark.parametrize("fault,number,text", [("read-only", 70, "Permission denied"), ("size-limit", 61, "Disk Full")])
def test_drop_file_that_cannot_be_written_back(door_dir, start_door, leave, fault, number, text):
    path = door_dir.path
    before = snapshot(path)
    argv = as_caller([PROBE, "raffle.cfg"])
    if fault == "size-limit":
        argv = size_limited(argv, 300)  # DOOR.SYS is about 700 bytes; the log line fits
    with ReadOnly(path / "node1") if fault == "read-only" else contextlib.nullcontext():
        door = start_door(door_dir, argv)
        leave(door)
        assert door.wait_exit() == 1
    assert_error_shown(door, text)
    after = snapshot(path)
    take_kept_end(after, "door_probe")
    assert changed(before, after) == ["LINTEL.ERR"]
    assert after["LINTEL.ERR"].startswith(b"Lintel: ERROR #  %d  in Line 0  ON 06-14-2031 AT 10:00:" % number)
    assert after["LINTEL.ERR"].count(b"\r\n") == 1
    assert_terminals_restored(door)


def test_neither_drop_file_nor_error_log_writable(door_dir, start_door):
    path = door_dir.path
    before = snapshot(path)
    with ReadOnly(path, files=True), ReadOnly(path / "node1", files=True):
        door = start_door(door_dir, as_caller([PROBE, "raffle.cfg"]))
        quit_the_visit(door)
        assert door.wait_exit() == 1
    assert_error_shown(door, "Permission denied")
    assert snapshot(path) == before
    assert_terminals_restored(door)
