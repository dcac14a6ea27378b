"""How a BBS starts the door, run for real: the configuration path taken whole (blanks
too), --drop-file naming the call's drop file over line 1, every %NAME% of line 1, the
door directory found beside the configuration file when the BBS starts the door
elsewhere; the exit status (0 for every end of a visit, 1 for a fatal end) and the fatal
end's line in the system log."""

import os
import re
import subprocess

import pytest

from drawdesk_harness import DRAWDESK
from harness import RAFFLE, Door, crlf, door_sys_lines
from system_log import SystemLog
from visit_harness import TODAY, Round, answer_colour, enter, quit_visit, record, take_ticket, ticket_lines


def round_in(path):
    path.mkdir(parents=True)
    return Round(path)


def one_ticket(d):
    """A whole visit: the menu, one ticket, Q; the ticket's code."""
    enter(d)
    code = take_ticket(d)
    quit_visit(d)
    return code


def saved(door, name, code):
    assert door.file("sold.dat") == ticket_lines([(name, code)])
    assert door.file("players.dat") == record(name, TODAY, 1, 1)


def dorinfo(first, last):
    return crlf(["Night Owl", "Jane", "Doe", "COM1", "38400 BAUD,N,8,1", "0", first, last, "Springfield", "1", "110",
                 "45", "-1"])


def test_drop_file_named_on_the_command_line_wins_over_line_1(tmp_path):
    door = Round(tmp_path)
    (door.path / "node 3").mkdir()
    door.write_door_sys("node 3/DOOR.SYS", name="MARY ROE", node=3)
    config = door.write_config("/nowhere/door.sys", name="raffle.cfg")
    with Door(door, [RAFFLE, config, "--drop-file", door.path / "node 3/DOOR.SYS"]) as d:
        code = one_ticket(d)
    saved(door, "MARY ROE", code)
    # Written back where it was read.
    assert door.drop_lines("node 3/DOOR.SYS")[18] != "" and not (door.path / "DOOR.SYS").exists()


@pytest.mark.parametrize("relative", [False, True], ids=["absolute", "relative"])
def test_paths_with_blanks_are_taken_whole(tmp_path, relative):
    door = round_in(tmp_path / "my bbs")
    node = door.path / "node 1"
    node.mkdir()
    door.write_door_sys("node 1/door.sys", name="JOHN DOE")
    drop = "node 1/door.sys" if relative else str(node / "door.sys")
    config = door.write_config(drop, name="node 1/raffle.cfg")
    with Door(door, [RAFFLE, "node 1/raffle.cfg" if relative else config]) as d:
        code = one_ticket(d)
    saved(door, "JOHN DOE", code)
    assert door.drop_lines("node 1/door.sys")[0] == "COM1:"


def test_every_reference_of_line_1_is_replaced(tmp_path):
    door = Round(tmp_path)
    (door.path / "node2").mkdir()
    door.write("node2/DORINFO2.DEF", dorinfo("ANN", "LEE"))
    door.write_config("node%PCBNODE%/dorinfo%pcbnode%.def")
    with Door(door, [RAFFLE, "raffle.cfg"], env={"PCBNODE": "2"}) as d:
        code = one_ticket(d)
    saved(door, "ANN LEE", code)
    # Node 2, as the file's name says.
    assert door.log_entries()[0][3] == 2


def test_the_door_works_in_the_configuration_files_folder(tmp_path):
    """Started in a folder of the BBS's own (no sysop.cfg there), the door takes the folder
    of the configuration file for its door directory; line 1's relative path is that
    directory's, --drop-file's is where the BBS started it."""
    door = round_in(tmp_path / "door")
    elsewhere = tmp_path / "bbs"
    (elsewhere / "temp").mkdir(parents=True)
    door.write_config("/nowhere/door.sys")
    (elsewhere / "temp/door.sys").write_bytes(crlf(door_sys_lines(name="JOHN DOE")))
    with Door(elsewhere, [RAFFLE, door.path / "raffle.cfg", "--drop-file", "temp/door.sys"]) as d:
        code = one_ticket(d)
    saved(door, "JOHN DOE", code)
    assert not (elsewhere / "sold.dat").exists() and not (elsewhere / "raffle.log").exists()
    # A fatal end there is logged in the door directory too.
    door.write_config("node1/door.sys")
    with Door(elsewhere, [RAFFLE, door.path / "raffle.cfg"]) as d:
        assert d.wait_exit() == 1
    assert (door.path / "LINTEL.ERR").read_bytes().startswith(b"Lintel: ERROR #  53  in Line 30 ")
    assert not (elsewhere / "LINTEL.ERR").exists()


def test_a_folder_with_its_own_round_is_the_door_directory(tmp_path):
    """Where the current folder has a sysop.cfg, it stays the door directory."""
    here = round_in(tmp_path / "here")
    there = round_in(tmp_path / "there")
    here.caller("JOHN DOE")
    there.write_config("node1/door.sys")
    with Door(here, [RAFFLE, there.path / "raffle.cfg"]) as d:
        code = one_ticket(d)
    saved(here, "JOHN DOE", code)
    assert there.file("sold.dat") == b""


def test_empty_drop_file_option_is_a_fatal_end(tmp_path):
    door = Round(tmp_path)
    door.caller()
    with Door(door, [RAFFLE, "node1/raffle.cfg", "--drop-file"]) as d:
        d.wait_for("No drop file has been specified!", side="console")
        assert d.wait_exit() == 1
    assert d.stderr_path.read_text() == "raffle: --drop-file names no file\n"
    assert d.caller.raw == b""


# -- exit status and the system log ----------------------------------------------------------

def hang_up_at_the_menu(d):
    enter(d)
    d.hang_up()


VISIT_ENDS = [("quit", lambda d: one_ticket(d)), ("hang-up", hang_up_at_the_menu)]


@pytest.mark.parametrize("name,leave", VISIT_ENDS, ids=[v[0] for v in VISIT_ENDS])
def test_every_end_of_a_visit_is_status_0_and_logs_nothing(tmp_path, name, leave):
    door = Round(tmp_path)
    with SystemLog(tmp_path) as log:
        with Door(door, log.wrap([RAFFLE, door.caller()])) as d:
            leave(d)
            assert d.wait_exit() == 0
        assert log.lines() == []


def local_call(door):
    door.write("door32.sys", crlf(["0", "0", "38400", "WWIV 5.9", "1", "JOHN DOE", "JD", "100", "45", "1", "1"]))
    return [door.write_config("door32.sys")]


FATAL = [
    ("missing-config", lambda door: ["nothere.cfg", "/FD"],
     "cannot read the door configuration file nothere.cfg: File not found (error 53); logged in LINTEL.ERR"),
    ("no-known-name", lambda door: [door.write_config("/tmp/bbse/nodeX/exitinfo.bbs")],
     "cannot use the drop file /tmp/bbse/nodeX/exitinfo.bbs: line 1 of {dir}/raffle.cfg names no kind of drop"
     " file the door reads (error 64); logged in LINTEL.ERR"),
    ("missing-drop-file", lambda door: [door.write_config("/tmp/bbse/nodeX/DOOR.SYS"), "/FD"],
     "cannot read the drop file /tmp/bbse/nodeX/DOOR.SYS: File not found (error 53); logged in LINTEL.ERR"),
    # A local call (comm type 0, no socket passed) where the sysop has no terminal.
    ("local-call-headless", lambda door: local_call(door),
     "cannot play the call of door32.sys: the drop file makes it a local call, and the sysop has no terminal"
     " to play it on (error 68); logged in LINTEL.ERR"),
]


@pytest.mark.parametrize("listening", [True, False], ids=["system-log", "no-system-log"])
@pytest.mark.parametrize("name,args,told", FATAL, ids=[f[0] for f in FATAL])
def test_every_fatal_end_is_status_1_and_in_the_system_log(tmp_path, name, args, told, listening):
    """Under /FD too, where standard error is the caller's and says nothing. With no system
    log (no /dev/log: a container, a minimal system) and the BBS discarding standard error,
    raffle-errors.log in the door directory keeps the line; LINTEL.ERR keeps its own."""
    door = round_in(tmp_path / "door")
    argv = args(door)
    told = told.replace("{dir}", str(door.path))
    with SystemLog(tmp_path, listening=listening) as log:
        mode = "fd" if "/FD" in argv else "uart"
        with Door(door, log.wrap([RAFFLE, *argv]), mode=mode, console=name != "local-call-headless") as d:
            assert d.wait_exit() == 1
        lines = log.lines()
    assert [(re.sub(r"\[\d+\]$", "[PID]", tag), text) for tag, text in lines] == \
        ([("raffle[PID]", told)] if listening else [])
    kept = door.path / "raffle-errors.log"
    if listening:
        assert not kept.exists(), "the system log has it"
    else:
        assert re.fullmatch(r"06-14-2031 10:00:\d\d raffle: %s\r\n" % re.escape(told), kept.read_bytes().decode())
    error_log = (door.path / "LINTEL.ERR").read_bytes().decode()
    assert re.fullmatch(r"Lintel: ERROR # +\d+ +in Line +\d+ +ON 06-14-2031 AT 10:00:\d\d\r\n", error_log), error_log
    if mode == "fd":
        assert d.stderr_path.read_bytes() == b"" and b"raffle:" not in d.caller.raw


def test_a_visit_ended_by_a_bad_round_file_is_status_1_and_in_the_system_log(tmp_path):
    """The caller is told the raffle cannot open; the sysop's line names the file and why."""
    door = round_in(tmp_path / "door")
    door.write("tickleft.dat", b"lots\r\n")
    with SystemLog(tmp_path) as log:
        with Door(door, log.wrap([RAFFLE, door.caller()])) as d:
            answer_colour(d)
            d.wait_for("The SysOp has been told.")
            assert d.wait_exit() == 1
        lines = log.lines()
    told = 'the raffle cannot open: tickleft.dat line 1: tickets left "lots" is not a number (error 13)' \
           "; logged in LINTEL.ERR"
    assert [(re.sub(r"\[\d+\]$", "[PID]", tag), text) for tag, text in lines] == [("raffle[PID]", told)]
    assert d.stderr_path.read_text() == "raffle: " + told + "\n"


def test_drawdesks_fatal_end_is_in_the_system_log_too(tmp_path):
    """The utility's end on a file it cannot use: status 1, its line on standard error and
    in the system log under its own name."""
    (tmp_path / "door").mkdir()
    with SystemLog(tmp_path) as log:
        r = subprocess.run(log.wrap([DRAWDESK, "status"]), cwd=tmp_path / "door", capture_output=True, timeout=30)
        lines = log.lines()
    told = "sysop.cfg: the file is missing, so %s is no door directory; nothing was changed (raffle-setup %s" \
           " makes one)" % (tmp_path / "door", tmp_path / "door")
    assert (r.returncode, r.stderr.decode()) == (1, "drawdesk: " + told + "\n")
    assert [(re.sub(r"\[\d+\]$", "[PID]", tag), text) for tag, text in lines] == [("drawdesk[PID]", told)]
