"""The raffle door's fatal ends, run for real: once the console has been given back, the
sysop finds one line on standard error saying what failed, on which file, why, the error
number and whether LINTEL.ERR has it; LINTEL.ERR gets its line only for the failures it
logs, and no round file is touched. Where standard error is the caller's connection (/FD,
or the caller's own terminal) nothing is written there."""

import re

import pytest

from fault_tools import ReadOnly, as_caller, hand_over, remove_tree, shared_dir, snapshot
from harness import RAFFLE, Door
from system_log import take_kept_end
from test_sysop_keys import pcboard
from visit_harness import Round

LOGGED = "; logged in LINTEL.ERR\n"


def missing_config(door):
    return ["nothere.cfg"]


def config_typed_in_mixed_case(door):
    return ["Node7/Raffle.CFG"]


def short_config(door):
    door.write("short.cfg", ["node1/door.sys", "Night Owl"])
    return ["short.cfg"]


def no_config_named(door):
    return []


def unknown_drop_file(door):
    (door.path / "node1").mkdir()
    door.write_config("node1/exitinfo.bbs", name="node1/raffle.cfg")
    return ["node1/raffle.cfg"]


def missing_drop_file(door):
    (door.path / "node1").mkdir()
    door.write_config("node1/door.sys", name="node1/raffle.cfg")
    return ["node1/raffle.cfg"]


def short_pcboard_sys(door):
    (door.path / "node1").mkdir()
    door.write("node1/pcboard.sys", b"-1-1 0-1" + b" " * 40)
    door.write_config("node1/pcboard.sys", name="node1/raffle.cfg")
    return ["node1/raffle.cfg"]


def missing_pcboard_dat(door):
    (door.path / "node1").mkdir()
    record = bytearray(b" " * 128)
    record[18:23] = b"38400"
    door.write("node1/pcboard.sys", bytes(record))
    door.write_config("node1/pcboard.sys", name="node1/raffle.cfg")
    return ["node1/raffle.cfg"]


def user_record_missing(door):
    pcboard(door)
    record = bytearray((door.path / "PCBOARD.SYS").read_bytes())
    record[23:25] = (999).to_bytes(2, "little")
    (door.path / "PCBOARD.SYS").write_bytes(bytes(record))
    return ["raffle.cfg"]


def a_call(door):
    return [door.caller()]


def round_file_missing(door):
    (door.path / "sysop.cfg").unlink()
    return [door.caller()]


def display_file_missing(door):
    (door.path / "main1.asc").unlink()
    return [door.caller()]


# (the step that breaks the door, extra environment, the line on standard error ({dir}:
# the door directory), what LINTEL.ERR holds: (error number, location) or None for nothing)
CASES = [
    (missing_config, {},
     "raffle: cannot read the door configuration file nothere.cfg: File not found (error 53)" + LOGGED, (53, 10)),
    (config_typed_in_mixed_case, {},
     "raffle: cannot read the door configuration file Node7/Raffle.CFG: File not found (error 53)" + LOGGED,
     (53, 10)),
    (short_config, {},
     "raffle: cannot read the door configuration file short.cfg: it has 2 lines, 4 are needed (error 62)" + LOGGED,
     (62, 10)),
    (no_config_named, {},
     "raffle: no door configuration file was named (--help shows how to start the door)\n", None),
    (unknown_drop_file, {},
     "raffle: cannot use the drop file node1/exitinfo.bbs: line 1 of node1/raffle.cfg names no kind of drop file"
     " the door reads (error 64)" + LOGGED, (64, 10)),
    (missing_drop_file, {},
     "raffle: cannot read the drop file node1/door.sys: File not found (error 53)" + LOGGED, (53, 30)),
    (short_pcboard_sys, {},
     "raffle: cannot read the drop file node1/pcboard.sys: Input Past End (error 62)" + LOGGED, (62, 50)),
    (missing_pcboard_dat, {},
     "raffle: cannot read the BBS file node1/pcboard.dat: File not found (error 53)" + LOGGED, (53, 51)),
    (user_record_missing, {},
     "raffle: cannot read the BBS file {dir}/USERS: it holds no record 999 for the caller (error 63)" + LOGGED,
     (63, 52)),
    (a_call, {"LINTEL_COM1": "/dev/no-such-modem"},
     "raffle: cannot open COM1 (/dev/no-such-modem): No such file or directory (error 53)" + LOGGED, (53, 0)),
    (a_call, {"LINTEL_CHARSET": "latin1"},
     'raffle: LINTEL_CHARSET is "latin1": it must be utf8 (or utf-8) or cp437, or unset to ask the caller\'s'
     " terminal (error 13)" + LOGGED, (13, 0)),
    (round_file_missing, {},
     "raffle: the raffle cannot open: sysop.cfg: the file is missing (error 53)" + LOGGED, (53, 0)),
    (display_file_missing, {},
     "raffle: the raffle cannot open: display file main1.asc is missing from the door directory (error 53)"
     + LOGGED, (53, 0)),
]


def error_log_holds(door, logged):
    path = door.path / "LINTEL.ERR"
    if logged is None:
        assert not path.exists()
        return
    text = path.read_bytes().decode()
    number, location = logged
    assert re.fullmatch(r"Lintel: ERROR #  %d  in Line %d  ON 06-14-2031 AT 10:00:\d\d\r\n" % (number, location),
                        text), text


@pytest.mark.parametrize("breaks,env,told,logged", CASES,
                         ids=[c[0].__name__ + "".join("-" + k for k in c[1]) for c in CASES])
def test_fatal_end_tells_the_sysop_on_standard_error(tmp_path, breaks, env, told, logged):
    door = Round(tmp_path)
    args = breaks(door)
    round_before = door.snapshot()
    with Door(door, [RAFFLE, *args], env=env) as d:
        # A round that cannot open ends the visit as a visit (the caller told, the drop file
        # written back), and as every other end here with status 1: it was no visit.
        assert d.wait_exit() == 1
        assert d.stderr_path.read_text() == told.replace("{dir}", str(door.path))
        assert b"raffle:" not in d.caller.raw
    assert door.snapshot() == round_before
    error_log_holds(door, logged)


def test_a_log_that_cannot_be_written_is_not_claimed(start_door):
    path = shared_dir()
    try:
        door = Round(path)
        hand_over(path)
        with ReadOnly(path):
            d = start_door(door, as_caller([RAFFLE, "nothere.cfg"]))
            assert d.wait_exit() == 1
        assert d.stderr_path.read_text() == \
            "raffle: cannot read the door configuration file nothere.cfg: File not found (error 53)\n"
        assert not (path / "LINTEL.ERR").exists()
    finally:
        remove_tree(path)


def test_the_write_back_that_fails_is_told(start_door):
    path = shared_dir()
    try:
        door = Round(path)
        (path / "node1").mkdir()
        door.write_door_sys("node1/door.sys")
        door.write("node1/raffle.cfg", ["node1/door.sys", "Night Owl", "Jane", "Doe"])
        (path / "sysop.cfg").unlink()
        hand_over(path)
        before = snapshot(path)
        with ReadOnly(path / "node1"):
            d = start_door(door, as_caller([RAFFLE, "node1/raffle.cfg"]))
            d.wait_for("The SysOp has been told.")
            assert d.wait_exit() == 1
        # The first failure is the one told: the round could not open; the write-back's own
        # failure is logged too.
        assert d.stderr_path.read_text() == \
            "raffle: the raffle cannot open: sysop.cfg: the file is missing (error 53)" + LOGGED
        after = snapshot(path)
        assert after.pop("LINTEL.ERR").count(b"\r\n") == 2
        kept = take_kept_end(after, "raffle")
        assert kept is None or kept.endswith(b"raffle: the raffle cannot open: sysop.cfg: the file is missing"
                                             b" (error 53); logged in LINTEL.ERR\r\n")
        assert after == before
    finally:
        remove_tree(path)


# Where standard error is the caller's: /FD, or the caller's terminal itself (before the
# line is open, the terminal LINTEL_COM1 names; after, the line the door opened).
QUIET = [
    ("fd", ["nothere.cfg", "/FD"], False),
    ("uart", ["nothere.cfg"], True),
    ("uart", None, True),
]


@pytest.mark.parametrize("mode,args,to_line", QUIET, ids=["fd", "line-named-before-start", "line-opened"])
def test_nothing_is_written_where_standard_error_is_the_caller(tmp_path, mode, args, to_line):
    door = Round(tmp_path)
    visit = args is None  # a call whose round cannot open: the visit's end, status 1 too
    if visit:
        (door.path / "sysop.cfg").unlink()
        args = [door.caller()]
    with Door(door, [RAFFLE, *args], mode=mode, stderr_to_line=to_line) as d:
        assert d.wait_exit() == 1
        assert b"raffle:" not in d.caller.raw and b"LINTEL.ERR" not in d.caller.raw
        assert d.stderr_path.read_bytes() == b""
    assert (door.path / "LINTEL.ERR").read_text().startswith("Lintel: ERROR #  53  in Line")
